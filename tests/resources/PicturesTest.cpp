// The looks' bundle pictures: each exists under its exact name, is the kind of file its
// extension says, decodes whole at its size, and is neutral where its blend needs it.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "tests/resources/BundleFiles.h"

using razoz::test::bundlePath;

namespace {

// Decoded RGBA pixels; width 0 when the file does not decode.
struct Decoded {
    // A picture that fails to decode keeps width and height 0 and an empty rgba, which every test
    // below reads as "no picture".
    int width = 0, height = 0;
    bool alpha = false;
    std::vector<uint8_t> rgba;

    // No bounds check: callers must keep x below width and y below height. Pixel (1, 2) of a
    // 640-wide picture starts at byte (2 * 640 + 1) * 4 = 5124.
    const uint8_t* at(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }
};

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

Decoded decodeJpeg(const std::string& data) {
    Decoded out;
    std::vector<uint8_t> row;
    jpeg_decompress_struct cinfo{};
    JpegError error{};
    cinfo.err = jpeg_std_error(&error.manager);
    // libjpeg calls this on a fatal error; jumping back to the setjmp below stops it from ending
    // the process, and the decode returns an empty Decoded.
    error.manager.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
    // A corrupt-data warning counts as a failure too.
    error.manager.emit_message = [](j_common_ptr c, int level) {
        if (level < 0) std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1);
    };
    // setjmp returns nonzero only when a handler above jumps here, so this branch is the one
    // failure path for every libjpeg call below.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return {};
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Asking for RGB output makes a grayscale JPEG expand to three channels too, which the
    // three-byte row buffer relies on.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
    row.resize(static_cast<size_t>(out.width) * 3);
    // Rows are read one at a time into the RGB buffer and widened to RGBA with alpha 255, so a
    // JPEG never reports alpha.
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = static_cast<int>(cinfo.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        for (int x = 0; x < out.width; ++x) {
            uint8_t* p = out.rgba.data() + (static_cast<size_t>(y) * out.width + x) * 4;
            std::copy_n(row.data() + x * 3, 3, p);
            p[3] = 255;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

Decoded decodePng(const std::string& data) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // A header libpng cannot read gives an empty Decoded before any pixel buffer is allocated.
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return {};
    Decoded out;
    // Read from the file's own format before the next line replaces it; after that the format
    // always carries the alpha flag.
    out.alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    // PNG_IMAGE_SIZE is computed after the format is set to RGBA, so the buffer holds four bytes
    // per pixel: 640 x 640 gives 1638400 bytes.
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 lets libpng use the packed stride; the null background and colormap suit
    // an RGBA output with no palette.
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    return out;
}

Decoded load(const std::string& name) {
    auto data = razoz::test::readWhole(bundlePath(name));
    if (!data) return {};
    // The leading bytes must match the kind the extension names, so a JPEG saved under a .png name
    // fails the size check rather than decoding.
    const bool png = data->size() >= 8 && data->compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0;
    const bool jpeg = data->size() >= 3 && data->compare(0, 3, "\xff\xd8\xff", 3) == 0;
    // With no dot, rfind gives npos and npos + 1 wraps to 0, so the whole name becomes the
    // extension and falls through to an empty result.
    const std::string ext = name.substr(name.rfind('.') + 1);
    if (ext == "png") return png ? decodePng(*data) : Decoded{};
    // Only "jpg" and "JPG" are accepted; a mixed-case extension such as "Jpg" yields an empty
    // picture.
    if (ext == "jpg" || ext == "JPG") return jpeg ? decodeJpeg(*data) : Decoded{};
    return {};
}

struct Expected {
    const char* name;
    bool alpha;
};

// Every picture is 640 x 640; the own-size masks (pure_white, simple_elegant1/2) need it.
const Expected kPictures[] = {
    {"m1977.jpg", false},         {"cnm.JPG", false},           {"fire.png", true},
    {"fire2.png", true},          {"fire3.png", true},          {"fire4.png", true},
    {"redsun_screen.jpg", false}, {"redsun_screen.png", false}, {"redsun_overly.jpg", false},
    {"redsun_overly.png", false}, {"grandbleu_tb.jpg", false},  {"grandbleu_tb.png", false},
    {"grandbleu_m.jpg", false},   {"grandbleu_m.png", false},   {"vivo_mask.jpg", false},
    {"pro_mask.png", false},      {"pure_white.jpg", false},    {"simple_elegant1.jpg", false},
    {"simple_elegant2.jpg", false}, {"tru_mask1.jpg", false},   {"tru_mask2.jpg", false},
    {"darkg_mask.jpg", false},    {"lomo_mask.png", true},      {"pink_mask1.jpg", false},
    {"pink_mask2.jpg", false},    {"split_mask1.jpg", false},   {"split_mask2.jpg", false},
};

TEST(Pictures, EachDecodesAtItsSizeFromAFileOfItsKind) {
    for (const Expected& e : kPictures) {
        SCOPED_TRACE(e.name);
        const Decoded picture = load(e.name);
        // ASSERT inside the loop ends the whole test at the first picture of the wrong width; the
        // height and alpha checks are EXPECTs and let the loop go on.
        ASSERT_EQ(picture.width, 640);
        EXPECT_EQ(picture.height, 640);
        EXPECT_EQ(picture.alpha, e.alpha);
    }
}

// The brightest channel of the darkest of the four corners.
int darkestCorner(const Decoded& p) {
    int darkest = 255;
    // The corners sit 8 pixels in: on 640 x 640 they are x and y of 8 and 631.
    for (auto [x, y] : {std::pair{8, 8}, {p.width - 9, 8}, {8, p.height - 9}, {p.width - 9, p.height - 9}}) {
        const uint8_t* px = p.at(x, y);
        // The brightest channel measures how far a corner is from black. For corners (10, 20, 30)
        // and (200, 0, 0) the maxima are 30 and 200, so the result is 30.
        darkest = std::min<int>(darkest, std::max({px[0], px[1], px[2]}));
    }
    return darkest;
}

TEST(Pictures, ScreenAndDodgeLayersLeavePartOfThePhotoAlone) {
    for (const char* name : {"redsun_screen.jpg", "simple_elegant1.jpg", "tru_mask1.jpg", "pink_mask2.jpg",
                             "split_mask1.jpg", "split_mask2.jpg"}) {
        SCOPED_TRACE(name);
        const Decoded picture = load(name);
        ASSERT_GT(picture.width, 0);
        // At least one corner must be near black, because screen or dodge with black leaves the
        // photo underneath unchanged there.
        EXPECT_LE(darkestCorner(picture), 24);
    }
}

TEST(Pictures, MultiplyLayersAreWhiteOverTheMiddle) {
    for (const char* name : {"pro_mask.png", "pink_mask1.jpg"}) {
        SCOPED_TRACE(name);
        const Decoded picture = load(name);
        ASSERT_GT(picture.width, 0);
        const uint8_t* middle = picture.at(picture.width / 2, picture.height / 2);
        // The smallest channel must be near white in the middle, because multiplying by white
        // leaves the photo unchanged there.
        EXPECT_GE(std::min({middle[0], middle[1], middle[2]}), 240);
    }
}

TEST(Pictures, TheLomoMaskCoversOnlyTheCorners) {
    // Laid over the photo in normal mode at full opacity.
    const Decoded mask = load("lomo_mask.png");
    ASSERT_GT(mask.width, 0);
    // Alpha 0 at the centre and a quarter of the way down shows the photo through; the opaque
    // corners darken it.
    EXPECT_EQ(mask.at(mask.width / 2, mask.height / 2)[3], 0);
    EXPECT_EQ(mask.at(mask.width / 2, mask.height / 4)[3], 0);
    EXPECT_GT(mask.at(0, 0)[3], 150);
    EXPECT_GT(mask.at(mask.width - 1, mask.height - 1)[3], 150);
}

TEST(Pictures, FeverTexturesHaveClearAndOpaqueParts) {
    // The fever layer shows the texture's alpha; a flat alpha would make it a plain tint.
    for (const char* name : {"fire.png", "fire2.png", "fire3.png", "fire4.png"}) {
        SCOPED_TRACE(name);
        const Decoded texture = load(name);
        ASSERT_GT(texture.width, 0);
        int clear = 0, opaque = 0;
        // Starting at index 3 and stepping by 4 visits only the alpha bytes.
        for (size_t i = 3; i < texture.rgba.size(); i += 4) {
            clear += texture.rgba[i] <= 16;
            opaque += texture.rgba[i] >= 240;
        }
        const int pixels = texture.width * texture.height;
        // Each share must exceed a twentieth of the pixels: 409600 / 20 = 20480 on a 640 x 640
        // texture.
        EXPECT_GT(clear, pixels / 20);
        EXPECT_GT(opaque, pixels / 20);
    }
}

TEST(Pictures, JpegAndPngFormsHoldTheSamePicture) {
    for (const char* stem : {"redsun_screen", "redsun_overly", "grandbleu_tb", "grandbleu_m"}) {
        SCOPED_TRACE(stem);
        const Decoded jpeg = load(std::string(stem) + ".jpg");
        const Decoded png = load(std::string(stem) + ".png");
        // The sizes must agree before the byte-by-byte loop indexes both buffers with one index.
        ASSERT_EQ(jpeg.rgba.size(), png.rgba.size());
        ASSERT_FALSE(jpeg.rgba.empty());
        double total = 0;
        for (size_t i = 0; i < jpeg.rgba.size(); ++i) total += std::abs(int(jpeg.rgba[i]) - int(png.rgba[i]));
        // The mean absolute difference is taken over every byte, alpha included. Both forms give
        // 255 there, so those bytes add nothing to the total while still counting in the divisor.
        EXPECT_LT(total / jpeg.rgba.size(), 3.0);
    }
}

TEST(Pictures, ADamagedFileIsRefusedByTheCheck) {
    // The decoders above must fail on a cut file, or the size checks would prove nothing.
    auto data = razoz::test::readWhole(bundlePath("m1977.jpg"));
    ASSERT_TRUE(data.has_value());
    // Half the file is passed straight to the decoder, skipping load's kind check, and the test
    // requires width 0 instead of a partly filled picture.
    EXPECT_EQ(decodeJpeg(data->substr(0, data->size() / 2)).width, 0);
    auto png = razoz::test::readWhole(bundlePath("fire.png"));
    ASSERT_TRUE(png.has_value());
    // For PNG the failure has to come from png_image_begin_read or png_image_finish_read, since
    // decodePng has no other exit that returns an empty picture.
    EXPECT_EQ(decodePng(png->substr(0, png->size() / 2)).width, 0);
}

}  // namespace
