/*
 * Checks that JpegExif reads and writes EXIF orientation and GPS on JPEG data produced by the kit
 * encoder. GPS values round-trip through a written file, and the compressed picture after the
 * first start-of-scan marker stays unchanged. A hand-built big-endian EXIF segment, inserted after
 * the JFIF segment, checks that writing replaces it rather than adding a second one. Damaged or
 * foreign input must be refused, or read as carrying no properties. The degree, minute and second
 * split of a coordinate is also checked.
 */
#include <gtest/gtest.h>

#include "Classes/base/JpegExif.h"
#include "kit/graphics/Image.h"

using namespace std::string_literals;

namespace {

// Encodes a flat grey picture at quality 0.82, dereferencing the optional result directly.
std::string jpeg(int w = 6, int h = 4) {
    return *kit::Image::createRGBA(w, h, std::vector<uint8_t>(size_t(w) * h * 4, 120))->jpegData(0.82);
}

// A big-endian EXIF block with orientation 6 and no GPS, as cameras write it.
std::string bigEndianExif() {
    std::string tiff = "MM\x00\x2A\x00\x00\x00\x08"s     // header, IFD0 at 8
                       "\x00\x01"s                       // one entry
                       "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"s  // orientation 6
                       "\x00\x00\x00\x00"s;
    std::string body = "Exif\0\0"s + tiff;
    // The segment length counts its own two bytes plus the body, but not the marker, and is
    // written high byte first.
    const size_t len = body.size() + 2;
    return "\xFF\xE1"s + char(len >> 8) + char(len & 0xff) + body;
}

}  // namespace

TEST(JpegExifTest, GpsRoundTripsThroughTheJpeg) {
    struct {
        double lat, lon, alt;
        const char *latRef, *lonRef;
        int altRef;
    } cases[] = {
        {31.2304, 121.4737, 12.5, "N", "E", 0},
        {-33.8688, 151.2093, 0, "S", "E", 0},
        {40.7128, -74.006, -3.25, "N", "W", 1},
        {-0.000001, -179.999999, 8848.86, "S", "W", 0},
    };
    // Coordinates are signed. The written data holds magnitudes with N/S and E/W references, and
    // the altitude reference is 1 only for the negative altitude.
    const std::string plain = jpeg();
    for (const auto& c : cases) {
        ExifProperties props;
        props.orientation = 6;
        props.gps = ExifGps::fromSigned(c.lat, c.lon, c.alt);
        auto tagged = JpegExif::write(plain, props);
        ASSERT_TRUE(tagged) << c.lat;
        auto back = JpegExif::read(*tagged);
        ASSERT_TRUE(back && back->gps) << c.lat;
        EXPECT_EQ(back->orientation, 6);
        EXPECT_EQ(back->gps->latitudeRef, c.latRef);
        EXPECT_EQ(back->gps->longitudeRef, c.lonRef);
        EXPECT_EQ(back->gps->altitudeRef, c.altRef);
        // The stored latitude is a magnitude; the sign comes back through signedLatitude and the
        // reference.
        EXPECT_GE(back->gps->latitude, 0);
        EXPECT_NEAR(back->gps->signedLatitude(), c.lat, 1e-6);
        EXPECT_NEAR(back->gps->signedLongitude(), c.lon, 1e-6);
        EXPECT_NEAR(back->gps->altitude, std::fabs(c.alt), 1e-3);
        // Still a picture, with the same pixels.
        auto decoded = kit::Image::decode(*tagged);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->pixelWidth(), 6);
        // Everything from the first start-of-scan marker onward is identical, so the compressed
        // picture itself is untouched.
        EXPECT_EQ(tagged->substr(tagged->find("\xFF\xDA"s)), plain.substr(plain.find("\xFF\xDA"s)));
    }
}

TEST(JpegExifTest, ReplacesAnExistingBlockAndKeepsJfifFirst) {
    const std::string plain = jpeg();
    ASSERT_EQ(plain.substr(2, 2), "\xFF\xE0"s);  // the encoder writes JFIF
    // End of the JFIF segment: its big-endian length sits at offsets 4 and 5 and is counted from
    // offset 4.
    const size_t app0End = 4 + (size_t(uint8_t(plain[4])) << 8 | uint8_t(plain[5]));
    const std::string withCamera = plain.substr(0, app0End) + bigEndianExif() + plain.substr(app0End);
    auto read = JpegExif::read(withCamera);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->orientation, 6);
    EXPECT_FALSE(read->gps);

    ExifProperties props = *read;
    props.gps = ExifGps::fromSigned(1.5, 2.5, 0);
    auto tagged = JpegExif::write(withCamera, props);
    ASSERT_TRUE(tagged);
    EXPECT_EQ(tagged->substr(2, 2), "\xFF\xE0"s);
    // After writing, JFIF still comes first and the EXIF segment starts right after it, where the
    // camera's segment was.
    EXPECT_EQ(tagged->substr(app0End, 2), "\xFF\xE1"s);
    // One EXIF block only.
    EXPECT_EQ(tagged->find("Exif\0\0"s), tagged->rfind("Exif\0\0"s));
    auto back = JpegExif::read(*tagged);
    ASSERT_TRUE(back && back->gps);
    EXPECT_EQ(back->orientation, 6);
    EXPECT_NEAR(back->gps->longitude, 2.5, 1e-9);
}

TEST(JpegExifTest, DamagedInputIsRefusedNotTrusted) {
    EXPECT_FALSE(JpegExif::read(""));
    EXPECT_FALSE(JpegExif::read("GIF89a"));
    // A JFIF segment cut off inside its length field is refused.
    EXPECT_FALSE(JpegExif::write("\xFF\xD8\xFF\xE0\x00"s, {}));
    const std::string plain = jpeg();
    // A segment length running past the end.
    std::string cut = plain.substr(0, 4) + "\xFF\xFF"s + plain.substr(6, 10);
    EXPECT_FALSE(JpegExif::write(cut, {}));
    // An EXIF block whose offsets point outside it reads as having no properties.
    std::string bad = bigEndianExif();
    bad[10 + 10 + 4] = '\x7F';  // the orientation entry's count: its value no longer fits
    std::string tiffOffsetOut = bigEndianExif();
    tiffOffsetOut[4 + 6 + 7] = '\x7F';  // IFD0 offset far away
    for (const auto& block : {bad, tiffOffsetOut}) {
        // Each block is inserted right after the start-of-image marker. Reading still succeeds,
        // but yields no orientation and no GPS.
        auto r = JpegExif::read(plain.substr(0, 2) + block + plain.substr(2));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->orientation, 0);
        EXPECT_FALSE(r->gps);
    }
}

TEST(JpegExifTest, DegreesMinutesSeconds) {
    // The sign is dropped, and the half degree becomes 30 minutes.
    auto dms = JpegExif::toDms(-113.5);
    EXPECT_EQ(dms.degrees, 113);
    EXPECT_EQ(dms.minutes, 30);
    EXPECT_NEAR(dms.seconds, 0, 1e-9);
    // 0.2304 * 60 = 13.824 minutes, and 0.824 * 60 = 49.44 seconds.
    dms = JpegExif::toDms(31.2304);
    EXPECT_EQ(dms.degrees, 31);
    EXPECT_EQ(dms.minutes, 13);
    EXPECT_NEAR(dms.seconds, 49.44, 1e-6);
}
