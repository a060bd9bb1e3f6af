/*
 * Exercises Image and its codecs end to end: which sizes and byte counts Image::create accepts,
 * how each pixel layout converts to premultiplied RGBA, PNG and JPEG round trips, Exif
 * orientation, GIF frame composition and disposal, and the refusal of bad or oversized input. The
 * helpers build every input in memory. stripes makes a straight-alpha test picture,
 * withExifOrientation splices an APP1 block after a JPEG's start marker, and twoFrameGif and
 * disposalGif drive giflib's encoder through GifWriter's callback. Tests on the quiet-log fixture
 * clear its captured lines before a decode and then check whether a refusal was logged.
 */
#include <gtest/gtest.h>

#include <gif_lib.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "kit/foundation/Log.h"
#include "kit/graphics/Codecs.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/OutsidePicture.h"
#include "tests/graphics/PictureChecks.h"
#include "tests/graphics/PictureMakers.h"
#include "tests/support/FlatGif.h"

using namespace kit;
using razoz::test::flatGif;
using razoz::test::GifRect;
using razoz::test::pixelAt;

namespace {

// Straight RGBA picture: a red left half, a blue right half, green bottom row.
ImagePtr stripes(int w, int h, uint8_t alpha = 255) {
    // Rows are tightly packed at four bytes a pixel. The bottom row is tested first, so it is
    // green across both halves.
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 4];
            if (y == h - 1) { p[0] = 0; p[1] = 255; p[2] = 0; }
            else if (x < w / 2) { p[0] = 255; p[1] = 0; p[2] = 0; }
            else { p[0] = 0; p[1] = 0; p[2] = 255; }
            // Colour is stored unscaled by alpha, which is what AlphaInfo::Last describes, as the
            // byte-order test below shows.
            p[3] = alpha;
        }
    PixelFormat f;
    f.alpha = AlphaInfo::Last;
    return Image::create(w, h, f, std::move(px));
}

// An APP1 Exif block (big-endian TIFF) carrying only the orientation tag, or no tag at all
// for a negative orientation, put first in the JPEG.
// fill: how many 0xFF fill bytes stand before the block's marker, as JPEG allows.
std::string withExifOrientation(const std::string& jpeg, int orientation, int fill = 0) {
    // Big-endian TIFF header: byte order, the magic number 42, and an offset of 8 to the first
    // directory, which follows at once.
    std::string tiff = std::string("MM\0\x2a\0\0\0\x08", 8);
    if (orientation < 0) {
        tiff += std::string("\0\0", 2);                                   // no entries
    } else {
        tiff += std::string("\0\x01", 2);                                 // one entry
        // Tag 0x0112 is the Exif orientation; type 3 is SHORT and the count is 1.
        tiff += std::string("\x01\x12\0\x03\0\0\0\x01", 8);               // orientation, SHORT, 1
        // A SHORT fills the four-byte value field left-justified and big-endian, so the
        // orientation is the second byte, followed by two bytes of padding.
        tiff += std::string(1, '\0') + char(orientation) + std::string(2, '\0');
    }
    tiff += std::string(4, '\0');                                         // no next IFD
    std::string body = std::string("Exif\0\0", 6) + tiff;
    // The segment length counts its own two length bytes and the body, but not the marker.
    const size_t len = body.size() + 2;
    std::string app1 = std::string("\xFF\xE1", 2) + char(len >> 8) + char(len & 0xFF) + body;
    // The block goes right after the two-byte start-of-image marker, with the fill bytes ahead of
    // its own marker. Each further call therefore puts its block in front of those added earlier.
    return jpeg.substr(0, 2) + std::string(size_t(fill), '\xFF') + app1 + jpeg.substr(2);
}

struct GifWriter {
    std::string out;
    // giflib's output callback. UserData holds the GifWriter given to EGifOpen, so every chunk the
    // encoder emits is appended to out; returning len reports all of it written.
    static int write(GifFileType* gif, const GifByteType* data, int len) {
        static_cast<GifWriter*>(gif->UserData)->out.append(reinterpret_cast<const char*>(data), len);
        return len;
    }
};

// A 4 x 2 GIF: frame 1 all red (delay 0.1 s), frame 2 paints only the left half blue with
// a transparent right half (delay 0.25 s), so the red shows through there.
std::string twoFrameGif() {
    GifWriter writer;
    int error = 0;
    GifFileType* gif = EGifOpen(&writer, GifWriter::write, &error);
    GifColorType colours[4] = {{255, 0, 0}, {0, 0, 255}, {0, 0, 0}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifSetGifVersion(gif, true);
    // A 4 x 2 screen with colour resolution 2 and background index 0, using the shared four-entry
    // map.
    EGifPutScreenDesc(gif, 4, 2, 2, 0, map);
    auto putFrame = [&](int delay, int transparent, std::vector<GifByteType> rows) {
        // Disposal "do not" leaves each frame on the screen for the next one. Delays are in
        // hundredths of a second, so 10 and 25 become 0.1 s and 0.25 s.
        GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, delay, transparent};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        // Every frame covers the whole 4 x 2 screen, without interlace and without a local colour
        // map.
        EGifPutImageDesc(gif, 0, 0, 4, 2, false, nullptr);
        for (int y = 0; y < 2; ++y) EGifPutLine(gif, rows.data() + y * 4, 4);
    };
    putFrame(10, NO_TRANSPARENT_COLOR, {0, 0, 0, 0, 0, 0, 0, 0});
    // Index 2 is both the transparent index and the right half of each row, so those pixels keep
    // frame one's red.
    putFrame(25, 2, {1, 1, 2, 2, 1, 1, 2, 2});
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return writer.out;
}

// A 4 x 8 GIF: an interlaced first frame (even rows red, odd rows blue), a green 2 x 2 patch
// at the top-left disposed to the background, a green pixel at (3, 7) disposed to the
// previous picture, and a last one-pixel transparent frame.
std::string disposalGif() {
    GifWriter writer;
    int error = 0;
    GifFileType* gif = EGifOpen(&writer, GifWriter::write, &error);
    GifColorType colours[4] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}, {0, 0, 0}};
    ColorMapObject* map = GifMakeMapObject(4, colours);
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, 4, 8, 2, 0, map);
    auto control = [&](int disposal) {
        // Each control block here has delay 5 and makes index 3, the black entry, transparent;
        // only the disposal varies.
        GraphicsControlBlock gcb{disposal, false, 5, 3};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    };
    control(DISPOSE_DO_NOT);
    // With interlace on, lines must be written in GIF's pass order, which the loop below follows.
    EGifPutImageDesc(gif, 0, 0, 4, 8, true, nullptr);
    for (int y : {0, 4, 2, 6, 1, 3, 5, 7}) {  // interlaced passes
        // Each row's index is its parity, 0 (red) on even rows and 1 (blue) on odd ones. A decoder
        // that ignored the interlace would put the colours on the wrong rows.
        std::vector<GifByteType> row(4, GifByteType(y % 2));
        EGifPutLine(gif, row.data(), 4);
    }
    // Background disposal clears the 2 x 2 green patch once the next frame arrives.
    control(DISPOSE_BACKGROUND);
    EGifPutImageDesc(gif, 0, 0, 2, 2, false, nullptr);
    std::vector<GifByteType> green(4, 2);
    EGifPutLine(gif, green.data(), 2);
    EGifPutLine(gif, green.data() + 2, 2);
    // Previous disposal restores what lay under (3, 7), the blue of an odd row, before the last
    // frame is drawn.
    control(DISPOSE_PREVIOUS);
    EGifPutImageDesc(gif, 3, 7, 1, 1, false, nullptr);
    EGifPutLine(gif, green.data(), 1);
    control(DISPOSE_DO_NOT);
    EGifPutImageDesc(gif, 0, 0, 1, 1, false, nullptr);
    // Index 3 is transparent, so the last frame paints nothing itself and only reveals the
    // previous frame's disposal.
    GifByteType clear = 3;
    EGifPutLine(gif, &clear, 1);
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return writer.out;
}

using ImageCodec = razoz::test::QuietLog;

}  // namespace

TEST(Image, CreateChecksSizesAndBytes) {
    PixelFormat f;
    // Two by two in the default format takes 16 bytes at four per pixel; one byte short is
    // refused.
    EXPECT_TRUE(Image::create(2, 2, f, std::vector<uint8_t>(16)));
    EXPECT_FALSE(Image::create(2, 2, f, std::vector<uint8_t>(15)));
    EXPECT_FALSE(Image::create(0, 2, f, {}));
    EXPECT_FALSE(Image::create(-1, 2, f, {}));
    EXPECT_FALSE(Image::create(70000, 70000, f, {}));  // over the pixel cap, before any allocation
    f.bytesPerRow = 4;  // shorter than a row
    EXPECT_FALSE(Image::create(2, 2, f, std::vector<uint8_t>(16)));
    f.bytesPerRow = 12;  // padded rows; the last row need not be padded
    // Two padded rows would take 24 bytes, but 12 + 8 = 20 suffices because the last row needs
    // only its 8 pixel bytes.
    auto padded = Image::create(2, 2, f, std::vector<uint8_t>(20));
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->bytesPerRow(), 12u);
}

TEST(Image, SizeIsInPointsAndFollowsTheOrientation) {
    // 40 x 20 pixels at scale 2 are 20 x 10 points. Orientations turned a quarter swap width and
    // height, while the mirrored up and down ones keep them.
    auto img = Image::createRGBA(40, 20, std::vector<uint8_t>(40 * 20 * 4), 2.0);
    EXPECT_EQ(img->size(), (Size{20, 10}));
    EXPECT_EQ(img->withScaleAndOrientation(2.0, ImageOrientation::Right)->size(), (Size{10, 20}));
    EXPECT_EQ(img->withScaleAndOrientation(1.0, ImageOrientation::LeftMirrored)->size(), (Size{20, 40}));
    EXPECT_EQ(img->withScaleAndOrientation(1.0, ImageOrientation::DownMirrored)->size(), (Size{40, 20}));
}

TEST(Image, RgbaPremultipliedReadsEveryByteOrder) {
    // One half-transparent orange pixel, premultiplied (100, 50, 0, 128), in each layout.
    struct Case {
        AlphaInfo alpha;
        ByteOrder order;
        std::vector<uint8_t> bytes;
    };
    // The straight cases hold (200, 100, 0) with alpha 128, and premultiplying by 128/255 turns
    // 200 into 100 and 100 into 50. Little32 reverses each four-byte word, so PremultipliedFirst,
    // which is A R G B by default, is stored B G R A.
    const Case cases[] = {
        {AlphaInfo::PremultipliedLast, ByteOrder::Default, {100, 50, 0, 128}},
        {AlphaInfo::PremultipliedFirst, ByteOrder::Default, {128, 100, 50, 0}},
        {AlphaInfo::PremultipliedFirst, ByteOrder::Little32, {0, 50, 100, 128}},
        {AlphaInfo::PremultipliedLast, ByteOrder::Little32, {128, 0, 50, 100}},
        {AlphaInfo::Last, ByteOrder::Default, {200, 100, 0, 128}},
        {AlphaInfo::First, ByteOrder::Big32, {128, 200, 100, 0}},
    };
    for (const Case& c : cases) {
        PixelFormat f;
        f.alpha = c.alpha;
        f.order = c.order;
        auto img = Image::create(1, 1, f, c.bytes);
        ASSERT_TRUE(img);
        EXPECT_EQ(img->rgbaPremultipliedBytes(), (std::vector<uint8_t>{100, 50, 0, 128}))
            << int(c.alpha) << "/" << int(c.order);
    }
    PixelFormat skip;
    skip.alpha = AlphaInfo::NoneSkipFirst;
    // NoneSkipFirst ignores the first byte, 7 here, and reads opaque colour from the other three.
    EXPECT_EQ(Image::create(1, 1, skip, {7, 1, 2, 3})->rgbaPremultipliedBytes(), (std::vector<uint8_t>{1, 2, 3, 255}));
    PixelFormat grey;
    grey.grey = true;
    grey.alpha = AlphaInfo::None;
    grey.bitsPerPixel = 8;
    // One 8-bit grey sample is spread to all three channels, with full alpha.
    EXPECT_EQ(Image::create(1, 1, grey, {90})->rgbaPremultipliedBytes(), (std::vector<uint8_t>{90, 90, 90, 255}));
}

TEST_F(ImageCodec, PngRoundTripKeepsEveryByte) {
    // Alpha 128 makes the round trip go through premultiplied values, compared on both sides.
    auto img = stripes(7, 5, 128);
    auto png = img->pngData();
    ASSERT_TRUE(png);
    auto back = Image::decode(*png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 7);
    EXPECT_EQ(back->pixelHeight(), 5);
    EXPECT_EQ(back->rgbaPremultipliedBytes(), img->rgbaPremultipliedBytes());
}

TEST_F(ImageCodec, PngsOfEveryFormatDecodeAsLibpngsSimplifiedReaderGivesThem) {
    // PNGs are read row by row with the transforms of libpng's own simplified reader: every
    // colour type, depth, transparency and gamma gives its very bytes, written plainly and
    // interlaced. (The simplified reader itself errs on some 16-bit interlaced pictures: its
    // bytes for the plain file are the ones to match.)
    struct Case {
        const char* name;
        razoz::test::PngLayout layout;
    };
    // A palette of 256 distinct entries and a ramp of alphas. Each palette case takes the first
    // 2^depth entries and alphas for half of them; PNG leaves the entries past the alpha list
    // opaque.
    std::vector<uint8_t> palette, alphas;
    for (int i = 0; i < 256; ++i) {
        palette.insert(palette.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
        alphas.push_back(uint8_t(i * 3));
    }
    const auto layout = [](int type, int depth, std::optional<double> gamma = {}) {
        return razoz::test::PngLayout{13, 11, type, depth, false, gamma};
    };
    const auto withPalette = [&](razoz::test::PngLayout l, bool transparent) {
        const size_t colours = size_t(1) << l.bitDepth;
        l.palette.assign(palette.begin(), palette.begin() + std::ptrdiff_t(colours * 3));
        if (transparent) l.transparency.assign(alphas.begin(), alphas.begin() + std::ptrdiff_t(colours / 2));
        return l;
    };
    const auto withTransparent = [](razoz::test::PngLayout l, std::vector<uint8_t> colour) {
        l.transparency = std::move(colour);
        return l;
    };
    std::vector<Case> cases;
    for (int depth : {1, 2, 4, 8, 16}) cases.push_back({"grey", layout(PNG_COLOR_TYPE_GRAY, depth)});
    for (int depth : {1, 2, 4, 8}) {
        cases.push_back({"palette", withPalette(layout(PNG_COLOR_TYPE_PALETTE, depth), false)});
        cases.push_back({"palette with alphas", withPalette(layout(PNG_COLOR_TYPE_PALETTE, depth), true)});
    }
    for (int depth : {8, 16}) {
        cases.push_back({"grey and alpha", layout(PNG_COLOR_TYPE_GRAY_ALPHA, depth)});
        cases.push_back({"RGB", layout(PNG_COLOR_TYPE_RGB, depth)});
        cases.push_back({"RGBA", layout(PNG_COLOR_TYPE_RGBA, depth)});
        cases.push_back({"RGB with gamma 1.0", layout(PNG_COLOR_TYPE_RGB, depth, 1.0)});
        cases.push_back({"grey and alpha with gamma 0.8", layout(PNG_COLOR_TYPE_GRAY_ALPHA, depth, 0.8)});
        cases.push_back({"RGBA with gamma 1/2.2", layout(PNG_COLOR_TYPE_RGBA, depth, 1 / 2.2)});
        // A tRNS colour is one 16-bit sample for grey and three for RGB, each two big-endian bytes
        // whatever the bit depth.
        cases.push_back({"grey, one transparent", withTransparent(layout(PNG_COLOR_TYPE_GRAY, depth), {0, 0x40})});
        cases.push_back({"RGB, one transparent", withTransparent(layout(PNG_COLOR_TYPE_RGB, depth), {0, 7, 0, 248, 0, 56})});
    }
    cases.push_back({"grey of 2 bits with gamma 1.0", layout(PNG_COLOR_TYPE_GRAY, 2, 1.0)});
    for (const Case& c : cases) {
        razoz::test::PngLayout l = c.layout;
        SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(l.bitDepth) + " bits");
        const int channels = l.colorType == PNG_COLOR_TYPE_RGBA ? 4 : l.colorType == PNG_COLOR_TYPE_RGB ? 3
                             : l.colorType == PNG_COLOR_TYPE_GRAY_ALPHA                               ? 2
                                                                                                       : 1;
        // Bits are rounded up to whole bytes: 13 grey pixels at 1 bit take 2 bytes, and 13 RGBA
        // pixels at 16 bits take 104.
        const size_t rowBytes = (size_t(l.width) * channels * l.bitDepth + 7) / 8;
        const auto rows = [&](int y) {
            std::vector<uint8_t> row(rowBytes);
            // Deterministic bytes that differ along a row and between rows, so every filter type
            // and many sample values occur. With a palette of 2^depth entries, every index these
            // bytes make is in range.
            for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(i * 37 + size_t(y) * 91 + (i * size_t(y)) % 7);
            return row;
        };
        const std::string plain = razoz::test::writePng(l, rows);
        l.interlaced = true;
        const std::string interlaced = razoz::test::writePng(l, rows);
        // The reference comes from libpng's simplified API applied to the plain file only. Zeroing
        // the struct and setting version are what that API expects before a begin-read.
        png_image reference;
        std::memset(&reference, 0, sizeof reference);
        reference.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_memory(&reference, plain.data(), plain.size())) << reference.message;
        reference.format = PNG_FORMAT_RGBA;
        // With PNG_FORMAT_RGBA, PNG_IMAGE_SIZE is width x height x 4 bytes at 8 bits per channel.
        std::vector<uint8_t> want(PNG_IMAGE_SIZE(reference));
        ASSERT_TRUE(png_image_finish_read(&reference, nullptr, want.data(), 0, nullptr)) << reference.message;
        for (const std::string* png : {&plain, &interlaced}) {
            const ImagePtr image = Image::decode(*png);
            ASSERT_TRUE(image);
            ASSERT_EQ(image->pixelWidth(), l.width);
            ASSERT_EQ(image->pixelHeight(), l.height);
            // The comparison reads the first want.size() bytes, so it holds only if the decoded
            // image stores unpadded straight RGBA rows, as libpng gives them.
            EXPECT_EQ(std::vector<uint8_t>(image->bytes(), image->bytes() + want.size()), want) << (png == &interlaced);
        }
    }
}

TEST_F(ImageCodec, PngOfAPhotoSizedNoisyPictureGivesBackEveryStraightByte) {
    // Noise in every channel, alpha included, over many rows: each row is filtered against the
    // one above and the stream spans many deflate blocks.
    const int w = 301, h = 257;
    std::vector<uint8_t> straight(size_t(w) * h * 4);
    // A fixed-seed linear congruential generator makes the same noise on every run; the top byte
    // is used because the low bits of such a generator repeat quickly.
    uint32_t state = 12345;
    for (auto& b : straight) {
        state = state * 1664525u + 1013904223u;
        b = uint8_t(state >> 24);
    }
    const auto png = codecs::encodePng(straight.data(), w, h);
    ASSERT_TRUE(png);
    // The encoder's output is read back through libpng rather than Image::decode, so it is checked
    // against a decoder outside this code.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png->data(), png->size()));
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> back(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
    EXPECT_EQ(int(image.width), w);
    EXPECT_EQ(int(image.height), h);
    EXPECT_TRUE(back == straight);
    // A zero width gives no PNG.
    EXPECT_FALSE(codecs::encodePng(straight.data(), 0, h));
}

TEST_F(ImageCodec, JpegRoundTripKeepsSizeAndColoursClose) {
    auto img = stripes(32, 16);
    auto jpeg = img->jpegData(0.9);
    ASSERT_TRUE(jpeg);
    // The scale passed to decode is recorded on the image and leaves its pixel size unchanged.
    auto back = Image::decode(*jpeg, 2.0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 32);
    EXPECT_EQ(back->pixelHeight(), 16);
    EXPECT_EQ(back->scale(), 2.0);
    EXPECT_EQ(back->orientation(), ImageOrientation::Up);
    // Sample points sit well inside the red and blue halves, away from their boundary and the
    // green row, where JPEG's chroma smoothing matters least.
    auto left = pixelAt(back, 4, 4), right = pixelAt(back, 28, 4);
    EXPECT_GT(left[0], 230);
    EXPECT_LT(left[2], 30);
    EXPECT_GT(right[2], 230);
    EXPECT_EQ(left[3], 255);
    // A lower quality makes a smaller file.
    EXPECT_LT(stripes(64, 64)->jpegData(0.1)->size(), stripes(64, 64)->jpegData(1.0)->size());
}

TEST_F(ImageCodec, JpegExifOrientationIsRead) {
    // Exif blocks are spliced into an already encoded JPEG, so the pixels stay 8 x 4 and only the
    // reported orientation changes.
    const std::string jpeg = *stripes(8, 4)->jpegData(0.8);
    const std::pair<int, ImageOrientation> cases[] = {
        {1, ImageOrientation::Up},           {2, ImageOrientation::UpMirrored},
        {3, ImageOrientation::Down},         {4, ImageOrientation::DownMirrored},
        {5, ImageOrientation::LeftMirrored}, {6, ImageOrientation::Right},
        {7, ImageOrientation::RightMirrored}, {8, ImageOrientation::Left},
        {9, ImageOrientation::Up},  // out of range: ignored
    };
    for (auto [exif, expected] : cases) {
        auto img = Image::decode(withExifOrientation(jpeg, exif));
        ASSERT_TRUE(img) << exif;
        EXPECT_EQ(img->orientation(), expected) << exif;
        EXPECT_EQ(img->pixelWidth(), 8);
    }
    // Orientation 6 is a quarter turn, so the 8 x 4 pixels show as 4 x 8 points.
    EXPECT_EQ(Image::decode(withExifOrientation(jpeg, 6))->size(), (Size{4, 8}));
}

TEST_F(ImageCodec, HeaderAndDecoderReadTheSameTurnFromSeveralExifBlocks) {
    const std::string jpeg = *stripes(8, 4)->jpegData(0.8);
    // kEmpty writes a block with no entries; kBadTurn writes orientation 0, outside 1..8.
    constexpr int kEmpty = -1, kBadTurn = 0;
    struct Case {
        std::vector<int> blocks;  // in file order
        Size upright;
        int fill = 0;             // fill bytes before each block's marker
    } cases[] = {
        {{}, {8, 4}},
        {{kEmpty, 6}, {4, 8}},    // an editor's empty block before the camera's
        {{6, kEmpty}, {4, 8}},
        {{kBadTurn, 8}, {4, 8}},  // a turn out of range carries none
        {{1, 6}, {8, 4}},         // the first turn stands
        {{kEmpty, kEmpty}, {8, 4}},
        {{6}, {4, 8}, 3},         // fill bytes before the marker hide nothing
        {{kEmpty, 6}, {4, 8}, 1},
    };
    for (const auto& c : cases) {
        std::string data = jpeg;
        // The loop walks backwards because each call inserts at the front, which leaves the blocks
        // in file order.
        for (auto it = c.blocks.rbegin(); it != c.blocks.rend(); ++it) data = withExifOrientation(data, *it, c.fill);
        SCOPED_TRACE(::testing::PrintToString(c.blocks) + " fill " + std::to_string(c.fill));
        // headerShownSize reads only the header, and it must agree with the full decode for every
        // arrangement of blocks.
        EXPECT_EQ(headerShownSize(data), std::optional<Size>(c.upright));
        const auto decoded = Image::decode(data);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->size(), c.upright);
        // Asked at a shown size, the decode plans its reduction by the same turn.
        const auto shown = decodeOutsidePicture(data, kOutsidePicturePixels, 1, Size{c.upright.width / 2, c.upright.height / 2});
        ASSERT_TRUE(shown);
        // Half the upright size is asked for, yet the result reports the full upright point size,
        // so the turn applied matches the header's.
        EXPECT_EQ(shown->size(), c.upright);
    }
}

TEST_F(ImageCodec, GifFramesAreComposedWithTheirDelays) {
    auto frames = Image::decodeGif(twoFrameGif());
    ASSERT_EQ(frames.size(), 2u);
    // Delays come back in seconds, from 10 and 25 hundredths.
    EXPECT_DOUBLE_EQ(frames[0].delay, 0.10);
    EXPECT_DOUBLE_EQ(frames[1].delay, 0.25);
    EXPECT_EQ(pixelAt(frames[0].image, 3, 1), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(frames[1].image, 0, 0), (std::vector<uint8_t>{0, 0, 255, 255}));
    // The transparent right half of frame two shows frame one's red, so each frame is the composed
    // screen rather than the raw frame.
    EXPECT_EQ(pixelAt(frames[1].image, 3, 1), (std::vector<uint8_t>{255, 0, 0, 255}));
    // decode() gives the first frame.
    EXPECT_EQ(pixelAt(Image::decode(twoFrameGif()), 0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
    // A PNG is not a GIF, so no frames come back.
    EXPECT_TRUE(Image::decodeGif(*stripes(2, 2)->pngData()).empty());
}

TEST_F(ImageCodec, GifInterlaceAndDisposal) {
    auto frames = Image::decodeGif(disposalGif());
    ASSERT_EQ(frames.size(), 4u);
    const std::vector<uint8_t> red{255, 0, 0, 255}, blue{0, 0, 255, 255}, green{0, 255, 0, 255}, clear{0, 0, 0, 0};
    // Column 2 down all eight rows checks that the interlaced frame was placed row by row: red on
    // even rows, blue on odd.
    for (int y = 0; y < 8; ++y) EXPECT_EQ(pixelAt(frames[0].image, 2, y), y % 2 ? blue : red) << y;
    EXPECT_EQ(pixelAt(frames[1].image, 1, 1), green);
    EXPECT_EQ(pixelAt(frames[1].image, 2, 1), blue);
    EXPECT_EQ(pixelAt(frames[2].image, 1, 1), clear);  // the patch went back to the background
    EXPECT_EQ(pixelAt(frames[2].image, 3, 7), green);
    EXPECT_EQ(pixelAt(frames[3].image, 3, 7), blue);   // back to what was there before
    // The last frame's single transparent pixel leaves (0, 0) showing the cleared background,
    // while rows outside the old patch keep the first frame's colours.
    EXPECT_EQ(pixelAt(frames[3].image, 0, 0), clear);
    EXPECT_EQ(pixelAt(frames[3].image, 0, 2), red);
}

TEST_F(ImageCodec, GifScreensNoFrameFillsAreRefused) {
    // Header, a 7424 x 7453 screen with a two-colour table, then the trailer: no frame.
    const std::string noFrames = std::string("GIF89a\x00\x1d\x1d\x1d\x80\x00\x00", 13) +
                                 std::string("\xff\x00\x00\x00\x00\xff", 6) + ";";
    // Three one-pixel frames at the same spot leave almost all of a 3000 x 3000 screen uncovered.
    std::vector<GifRect> dots(3, GifRect{5, 5, 1, 1});
    // In every case no single frame covers the whole screen, not even the two halves that cover it
    // only together; each is refused with a log line.
    const std::pair<const char*, std::string> cases[] = {
        {"no frames", noFrames},
        {"one pixel on a large screen", flatGif(7424, 7453, {{0, 0, 1, 1}})},
        {"dots on a large screen", flatGif(3000, 3000, dots)},
        {"frames that only together cover", flatGif(8, 8, {{0, 0, 8, 4}, {0, 4, 8, 4}})},
    };
    for (const auto& [name, data] : cases) {
        lines.clear();
        EXPECT_TRUE(Image::decodeGif(data).empty()) << name;
        EXPECT_FALSE(lines.empty()) << name;
    }
}

TEST_F(ImageCodec, GifFramesMayStartSmallOrReachPastTheScreen) {
    const std::vector<uint8_t> red{255, 0, 0, 255}, clear{0, 0, 0, 0};
    // A small first frame, then one that covers the screen from outside it.
    const auto frames = Image::decodeGif(flatGif(6, 4, {{1, 1, 2, 2}, {0, 0, 7, 5}}));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].image->pixelWidth(), 6);
    EXPECT_EQ(frames[0].image->pixelHeight(), 4);
    EXPECT_EQ(pixelAt(frames[0].image, 1, 1), red);
    // (4, 3) lies outside the first frame's 2 x 2 rect at (1, 1), so it is transparent in the
    // first composed picture.
    EXPECT_EQ(pixelAt(frames[0].image, 4, 3), clear);
    EXPECT_EQ(pixelAt(frames[1].image, 5, 3), red);
}

TEST_F(ImageCodec, GifFramesTogetherStayWithinTheAnimationLimit) {
    // Each frame comes out at the screen's size, here just under 2 Mi pixels: sixteen such
    // frames fit the limit, seventeen do not, however small the later frames are.
    const int side = 1448;
    // 1448 squared is 2,096,704 pixels. These assertions check that sixteen such frames fit
    // kMaxGifPixels and seventeen do not, rather than assume it.
    ASSERT_LE(16ull * side * side, Image::kMaxGifPixels);
    ASSERT_GT(17ull * side * side, Image::kMaxGifPixels);
    std::vector<GifRect> frames{{0, 0, side, side}};
    // Sixteen one-pixel frames after the full one make 17 frames, each counted at the screen's
    // size.
    for (int i = 1; i < 17; ++i) frames.push_back({0, 0, 1, 1});
    lines.clear();
    EXPECT_TRUE(Image::decodeGif(flatGif(side, side, frames)).empty());
    EXPECT_FALSE(lines.empty());
}

TEST_F(ImageCodec, GifControlBlocksOfAnotherLengthAreIgnored) {
    // A graphics-control block holds four bytes. Longer ones, whatever their first bytes say
    // (here: restore the previous picture, 655.35 s, index 0 transparent), leave the frame
    // with the defaults.
    for (int length : {5, 15, 16}) {
        SCOPED_TRACE(length);
        GifWriter writer;
        int error = 0;
        GifFileType* gif = EGifOpen(&writer, GifWriter::write, &error);
        GifColorType colours[2] = {{255, 0, 0}, {0, 0, 255}};
        ColorMapObject* map = GifMakeMapObject(2, colours);
        EGifSetGifVersion(gif, true);
        EGifPutScreenDesc(gif, 2, 1, 1, 0, map);
        std::vector<GifByteType> block(size_t(length), 0);
        // The packed byte holds the disposal in bits 2-4 and the transparency flag in bit 0; bytes
        // 1 and 2 give a delay of 0xFFFF hundredths.
        block[0] = (DISPOSE_PREVIOUS << 2) | 1;
        block[1] = block[2] = 0xFF;
        // The length passed here is the one written ahead of the block, so the file carries a
        // control block of 5, 15 or 16 bytes.
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, length, block.data());
        EGifPutImageDesc(gif, 0, 0, 2, 1, false, nullptr);
        GifByteType row[2] = {0, 1};
        EGifPutLine(gif, row, 2);
        EGifCloseFile(gif, &error);
        GifFreeMapObject(map);

        const auto frames = Image::decodeGif(writer.out);
        ASSERT_EQ(frames.size(), 1u);
        // Defaults mean no delay, and index 0 shows as opaque red rather than transparent.
        EXPECT_EQ(frames[0].delay, 0);
        EXPECT_EQ(pixelAt(frames[0].image, 0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
    }
}

TEST_F(ImageCodec, BadDataGivesNothingAndALogLine) {
    const std::string png = *stripes(40, 40)->pngData();
    const std::string jpeg = *stripes(40, 40)->jpegData(0.8);
    const std::string gif = twoFrameGif();
    // Each case must give no image and leave a log line. The truncations cut valid files at half
    // their length or at a fixed offset inside the headers.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"text", "hello, this is not a picture"},
        {"png signature only", png.substr(0, 8)},
        {"png truncated", png.substr(0, png.size() / 2)},
        {"jpeg header only", jpeg.substr(0, 20)},
        {"jpeg truncated", jpeg.substr(0, jpeg.size() / 2)},
        {"gif truncated in its first frame", gif.substr(0, 45)},
        // A chunk before the pixels declaring 1.5 GB: refused before libpng allocates for it.
        {"png chunk past the end", png.substr(0, 33) + std::string("\x5c\x20\x00\x03sPLT****", 12)},
    };
    for (const auto& [name, data] : cases) {
        lines.clear();
        EXPECT_FALSE(Image::decode(data)) << name;
        EXPECT_FALSE(lines.empty()) << name;
    }
    // With the last 8 bytes cut off, decodeGif returns nothing rather than the frames decoded
    // before the cut.
    EXPECT_TRUE(Image::decodeGif(gif.substr(0, gif.size() - 8)).empty());
}

TEST_F(ImageCodec, AbsurdDeclaredSizesAreRefusedBeforeDecoding) {
    // A PNG header claiming 100000 x 100000 pixels.
    std::string png = *stripes(1, 1)->pngData();
    auto putU32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) png[at + i] = char(v >> (24 - 8 * i));
    };
    putU32(16, 100000);
    putU32(20, 100000);
    EXPECT_FALSE(Image::decode(png));
    // A GIF screen of 65535 x 65535.
    std::string gif = twoFrameGif();
    // Bytes 6 to 9 hold the little-endian screen width and height, so all 0xFF means 65535 x
    // 65535.
    gif[6] = gif[7] = gif[8] = gif[9] = char(0xFF);
    EXPECT_TRUE(Image::decodeGif(gif).empty());
    // A JPEG frame header of 60000 x 60000.
    std::string jpeg = *stripes(8, 8)->jpegData(0.8);
    // After the SOF0 marker come the length at +2, the precision at +4, then the height at +5 and
    // the width at +7, each two big-endian bytes.
    size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    jpeg[sof + 5] = char(0xEA); jpeg[sof + 6] = char(0x60);
    jpeg[sof + 7] = char(0xEA); jpeg[sof + 8] = char(0x60);
    EXPECT_FALSE(Image::decode(jpeg));
}
