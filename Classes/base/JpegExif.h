#pragma once
// The EXIF block of a JPEG as the app's utilities know it; the reading and writing live in
// kit's graphics (kit::exif), so the camera stand-in can tag its shots too.
#include <optional>
#include <string>
#include <string_view>

#include "kit/graphics/Exif.h"

using ExifGps = kit::ExifGps;
using ExifProperties = kit::ExifProperties;

class JpegExif {
public:
    JpegExif() = delete;

    // Nothing when the data is not a JPEG; a JPEG without a readable EXIF block gives empty
    // properties.
    static std::optional<ExifProperties> read(std::string_view jpeg) { return kit::exif::read(jpeg); }
    // The same JPEG with its EXIF block replaced by one holding the properties (placed after
    // any JFIF header). Nothing when the data is not a well-formed JPEG.
    static std::optional<std::string> write(std::string_view jpeg, const ExifProperties& properties) {
        return kit::exif::write(jpeg, properties);
    }

    using Dms = kit::exif::Dms;
    // Whole degrees, whole minutes and the seconds left of an angle's absolute value.
    static Dms toDms(double angle) { return kit::exif::toDms(angle); }
};
