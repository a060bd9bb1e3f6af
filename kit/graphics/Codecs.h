#pragma once
// Codec entry points behind Image (internal to the graphics library).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/graphics/Image.h"
#include "kit/graphics/OutsidePicture.h"

namespace kit::codecs {

bool looksLikeJpeg(std::string_view data);
bool looksLikePng(std::string_view data);
bool looksLikeGif(std::string_view data);

// The one header reader of each format, as its decoder reads it (readPictureHeader): a JPEG's
// through libjpeg's own marker reader, so that a frame type it refuses is refused here too.
std::optional<PictureHeader> jpegHeader(std::string_view data);
std::optional<PictureHeader> pngHeader(std::string_view data);
std::optional<PictureHeader> gifHeader(std::string_view data);

// True when the calling thread's innermost DecodeStopScope asks its decodes to stop. Every
// codec looks at it as it goes (a JPEG per scan and per row, a PNG per row and per read, a GIF
// per record and per row) and fails as for broken data, with a log line.
bool decodeStopRequested();

// The decoding work done by the calling thread so far, for tests and the fuzz target to pin
// the work of a decode by counts.
struct DecodeWork {
    uint64_t jpegScans = 0;   // scans begun
    uint64_t pngRows = 0;     // rows inflated (of every pass)
    uint64_t gifRecords = 0;  // records walked (extensions and frames), in any pass
    uint64_t gifPixels = 0;   // pixels decoded
};
DecodeWork& decodeWork();

// A JPEG of more scans is refused when its scan after this one begins: a few dozen is the most
// an encoder writes, and each scan of a progressive picture walks all of its blocks again.
inline constexpr int kMaxJpegScans = 256;

// A GIF is walked for at most this many records (frames and extensions); of an animation of
// more frames, no more than this are played. Each frame decoded is a picture of its own.
inline constexpr uint64_t kMaxGifRecords = 8192;
inline constexpr uint64_t kMaxGifFrames = 4096;

// The opening every decode shares: the format of data that is a JPEG, PNG or GIF; nothing and
// a log line for empty data or anything else. A scale that is not a positive finite number
// becomes 1.
std::optional<PictureFormat> formatToDecode(std::string_view data, double& scale);

// What decoding a picture holds at its peak, known from the header before any scan or row:
// the pictures it makes and the decoder's own memory beside them (row buffers, a multi-scan
// JPEG's coefficients, the sums of an interlaced PNG being reduced, a GIF's canvas).
struct DecodeCost {
    uint32_t width = 0;  // of the picture made (a GIF's screen)
    uint32_t height = 0;
    uint64_t pictureBytes = 0;      // every picture made (all of a GIF's frames)
    uint64_t decoderBytes = 0;
    uint64_t coefficientBytes = 0;  // of decoderBytes: a multi-scan JPEG's whole-picture coefficients
    uint64_t total() const { return pictureBytes + decoderBytes; }
};

// The cost of decoding within maxPixels (as decodeJpeg, decodePng and decodeGif do); nothing,
// with the reason in `why`, for a broken header or a picture the decoder refuses at any budget.
std::optional<DecodeCost> jpegDecodeCost(std::string_view data, uint64_t maxPixels, std::string* why = nullptr);
std::optional<DecodeCost> pngDecodeCost(std::string_view data, uint64_t maxPixels, std::string* why = nullptr);
// The first maxFrames frames (the records are read, no pixel is decoded).
std::optional<DecodeCost> gifDecodeCost(std::string_view data, size_t maxFrames, std::string* why = nullptr);
// The cost of `frames` frames of a GIF screen of width x height, the one arithmetic of it.
DecodeCost gifCost(uint32_t width, uint32_t height, uint64_t frames);
// The most frames of such a screen that fit both maxPixels of frames and `working` bytes of
// cost (as gifCost counts them); 0 when not even one does.
uint64_t gifFramesWithin(uint32_t width, uint32_t height, uint64_t maxPixels, uint64_t working);

// The size a JPEG of width x height decodes to within maxPixels: the library scales by the
// largest M/8 (M = 1..8) that fits; what even 1/8 leaves above it is averaged down by the
// smallest whole factor.
struct JpegOutputSize {
    int eighths = 8;
    int factor = 1;
    uint32_t width = 0;
    uint32_t height = 0;
};
JpegOutputSize jpegOutputSize(uint32_t width, uint32_t height, uint64_t maxPixels);

// nullptr (and a log line) on any failure; never a partly decoded picture. A picture of more
// than maxPixels is reduced while it decodes to the largest size within it (at the given
// scale, so it also measures that much less in points).
// libraryMemory, when not 0, is what libjpeg may hold besides the picture: it fails rather than
// go past it (a multi-scan picture's coefficients are checked before they are allocated).
// Data that is missing or corrupt refuses the picture, and so does a scan past kMaxJpegScans.
// refuseDamaged, for pictures from outside, also refuses one at the first warning of a bogus
// progression or of a bad code: such a picture is REFUSED, never shown as decoded so far, and
// the scans of a hostile progression each walking every block again end there.
ImagePtr decodeJpeg(std::string_view data, double scale, uint64_t maxPixels = Image::kMaxPixels,
                    uint64_t libraryMemory = 0, bool refuseDamaged = false);
// 16-bit samples and gamma come out as libpng's simplified reader gives them, reduced or not.
// The text and EXIF chunks, and suggested palettes, are skipped unread: nothing uses them.
ImagePtr decodePng(std::string_view data, double scale, uint64_t maxPixels = Image::kMaxPixels);
// At most maxFrames frames (and kMaxGifFrames), the first ones; only those count against the
// animation limits.
// A GIF whose decode would hold more than maxWorkingBytes (gifCost) is refused before any
// frame is made, from the same walk that checks it.
std::vector<GifFrame> decodeGif(std::string_view data, size_t maxFrames = SIZE_MAX,
                                uint64_t maxWorkingBytes = UINT64_MAX);
// The first frame alone, labelled with the scale.
ImagePtr decodeFirstGifFrame(std::string_view data, double scale);

// The smallest whole factor that brings width x height within maxPixels (1 when it fits).
int reductionFactor(long long width, long long height, uint64_t maxPixels);

// Averages straight RGBA by a whole factor on both axes into out (packed rows of
// (width + factor - 1) / factor pixels): every output pixel is the mean of the block under it,
// colours weighted by their alpha.
// RowReducer takes rows top first, one at a time, and holds one output row of sums.
class RowReducer {
public:
    RowReducer(int width, int height, int factor, uint8_t* out);
    void addRow(const uint8_t* rgba);

private:
    void flush();
    int width_, height_, factor_, outWidth_;
    int y_ = 0, rowsInBlock_ = 0;
    uint8_t* out_;
    std::vector<uint64_t> sums_;  // per output pixel: red, green, blue (times alpha), alpha
};

// PixelReducer takes pixels in any order (an interlaced picture's passes) and holds the sums of
// every output pixel until finish(): 16 bytes each, for factors up to kMaxFactor.
class PixelReducer {
public:
    static constexpr int kMaxFactor = 256;  // a block's sums of colour times alpha fit 32 bits
    static constexpr uint64_t kBytesPerPixel = 16;
    PixelReducer(int width, int height, int factor);
    // rgba: count pixels of a row y, at x0, x0 + step, ...
    void addPixels(int y, int x0, int step, const uint8_t* rgba, int count);
    void finish(uint8_t* out) const;

private:
    int width_, height_, factor_, outWidth_, outHeight_;
    std::vector<uint32_t> sums_;
};

// RGBA rows of stride bytes (the fourth byte ignored); quality 0..100.
std::optional<std::string> encodeJpeg(const uint8_t* rgba, int width, int height, size_t stride, int quality);
// RGBA straight rows, packed.
std::optional<std::string> encodePng(const uint8_t* rgba, int width, int height);

// True when width x height is positive and within the pixel cap.
bool sizeAllowed(long long width, long long height);

// ---- Outside decodes belong off the main thread (OutsidePicture.h).

// Called (after the log line) when an outside decode is asked for on the main thread; the
// tests make it a failure. nullptr for none.
void setMainThreadDecodeHandler(void (*handler)());
void (*mainThreadDecodeHandler())();
// For the codecs' own tests, which decode on the main thread on purpose.
void allowMainThreadDecodes(bool allowed);
// True, after the log line and the handler, when called on the main thread where outside
// decodes are not allowed: the caller gives nothing.
bool refusedOnMainThread(const char* what);

}  // namespace kit::codecs
