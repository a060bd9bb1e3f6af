#pragma once
// The EXIF block (APP1) of a JPEG: reads and writes the orientation and the GPS position.
// Small and self-contained; the pixels are never touched.
#include <optional>
#include <string>
#include <string_view>

namespace kit {

struct ExifGps {
    // Absolute values; the references carry the hemisphere.
    double latitude = 0;
    std::string latitudeRef = "N";  // "N" or "S"
    double longitude = 0;
    std::string longitudeRef = "E";  // "E" or "W"
    double altitude = 0;
    int altitudeRef = 0;  // 0 above sea level, 1 below

    // From signed degrees and metres.
    static ExifGps fromSigned(double latitude, double longitude, double altitude);
    double signedLatitude() const { return latitudeRef == "S" ? -latitude : latitude; }
    double signedLongitude() const { return longitudeRef == "W" ? -longitude : longitude; }
};

struct ExifProperties {
    int orientation = 0;  // 1..8, 0 when absent
    std::optional<ExifGps> gps;
};

namespace exif {

// Nothing when the data is not a JPEG; a JPEG without a readable EXIF block gives empty
// properties. The data may be a file's first part: a block wholly within it is read.
std::optional<ExifProperties> read(std::string_view jpeg);
// The same JPEG with its EXIF block replaced by one holding the properties (placed after
// any JFIF header). Nothing when the data is not a well-formed JPEG.
std::optional<std::string> write(std::string_view jpeg, const ExifProperties& properties);

// Whole degrees, whole minutes and the seconds left of an angle's absolute value.
struct Dms {
    double degrees, minutes, seconds;
};
Dms toDms(double angle);

}  // namespace exif
}  // namespace kit
