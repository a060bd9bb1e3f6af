#pragma once
// Pictures from outside (replies and their disk copies), decoded for showing within a pixel
// budget, so that a small file declaring a huge picture never becomes one. The user's own
// photos and the editor's work go through Image::decode and keep their sizes.
//
// Decoding one also holds the decoder's own working memory (a progressive JPEG keeps every
// coefficient of the whole picture, an interlaced PNG reduced the sums of its passes): that is
// estimated from the header and held to a budget too. These functions decode on the calling
// thread, which must not be the main thread: screens ask kit/net's picture door
// (OutsidePictures.h), which schedules decodes on its own threads within one shared budget.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/graphics/Image.h"

namespace kit {

// Budgets, a few times the screen's 640 x 1136 pixels at most: photos, posters and banners
// (2048 x 2048, 16 MiB decoded), and avatars, icons and thumbnails (1024 x 1024, 4 MiB).
inline constexpr uint64_t kOutsidePicturePixels = 4ull * 1024 * 1024;
inline constexpr uint64_t kOutsideIconPixels = 1024ull * 1024;
// A PNG is inflated whole however much it is reduced, so one declaring more pixels than a
// large photo (4096 x 4096) is refused before any row: a few kilobytes can declare 8000 x 8000.
inline constexpr uint64_t kOutsidePngPixels = 16ull * 1024 * 1024;

// What decoding one outside picture may hold, the picture it makes included: a 12 Mpx phone
// photo fits, progressive and without chroma subsampling too (72 MB of coefficients and its
// 3 Mpx reduction); a progressive 8192 x 8192 JPEG without subsampling (400 MB of coefficients)
// is refused from its header.
inline constexpr uint64_t kOutsidePictureWorkingBytes = 96ull << 20;
// What all outside decodes in flight hold together, however many threads decode: two pictures
// at the bound above, or many small ones (the door keeps to it).
inline constexpr uint64_t kOutsideDecodingBytes = 192ull << 20;

// While one lives on a thread, the outside decodes that thread runs check the flag as they go
// and give nothing soon after it becomes true. Nested scopes: the innermost holds.
class DecodeStopScope {
public:
    explicit DecodeStopScope(const std::atomic<bool>& stop);
    ~DecodeStopScope();
    DecodeStopScope(const DecodeStopScope&) = delete;
    DecodeStopScope& operator=(const DecodeStopScope&) = delete;

private:
    const std::atomic<bool>* previous_;
};

enum class PictureFormat { Jpeg, Png, Gif };

// What a picture's header says, read without decoding any pixel.
struct PictureHeader {
    PictureFormat format = PictureFormat::Jpeg;
    uint32_t width = 0;  // as stored (a JPEG's EXIF turn not applied); a GIF's logical screen
    uint32_t height = 0;
};

// The header of a JPEG, PNG or GIF, read as its decoder reads it: nothing for anything else,
// a broken header or a kind of picture the decoder does not take (a lossless or hierarchical
// JPEG).
std::optional<PictureHeader> readPictureHeader(std::string_view data);

// The size a picture shows at from its header alone, a JPEG's EXIF turn applied (5 to 8 stand
// it on its side). The bytes may be only the file's first part: nothing when the header is not
// within them, or the picture has no area.
std::optional<Size> headerShownSize(std::string_view data);

// True when the data is a picture that decodeOutsidePicture would take from its header at the
// icon budget: the check that a reply is a picture, without decoding it.
bool isOutsidePicture(std::string_view data);

// A JPEG or PNG of more than maxPixels is reduced while it decodes to the largest size within
// the budget, at the given scale: it measures that much less in points too, so that nothing
// drawn from it (a crop, a canvas of its size) is of the declared size either. A GIF gives its
// first frame and is refused when its screen is larger. A picture whose decoder would need more
// working memory than kOutsidePictureWorkingBytes is refused from its header. Within the budget
// a picture decodes exactly as Image::decode gives it.
//
// Shown in `shown` pixels of the screen (a cell's frame at the screen's scale), a JPEG or PNG
// comes with no more pixels than cover that: reduced while it decodes as far as the format
// allows, then averaged down exactly. Its size in points stays what it is without `shown`, so
// that what is measured from it does not change; only fewer pixels are drawn.
ImagePtr decodeOutsidePicture(std::string_view data, uint64_t maxPixels, double scale = 1.0, Size shown = {});
// What decodeOutsidePicture (decodeOutsideGif) of the data would hold, from its header alone;
// nothing, and a log line, when it would refuse the picture.
std::optional<uint64_t> outsidePictureWorkingBytes(std::string_view data, uint64_t maxPixels, double scale = 1.0,
                                                   Size shown = {});
std::optional<uint64_t> outsideGifWorkingBytes(std::string_view data, uint64_t maxPixels);

// The same for a file that came from outside (a disk-cache copy, a downloaded material). A file
// larger than kOutsidePictureFileBytes is refused unread.
inline constexpr uint64_t kOutsidePictureFileBytes = 64ull << 20;
ImagePtr decodeOutsidePictureFile(const std::string& path, uint64_t maxPixels, double scale = 1.0);
// The bytes of such a file (nothing, and a log line, when too large or unreadable).
std::optional<std::string> readOutsidePictureFile(const std::string& path);

// The frames of an outside GIF for playing: the first ones, as many as fit within maxPixels
// of frames in all (each frame is its screen's size) and the working budget; empty when not
// even the first fits.
std::vector<GifFrame> decodeOutsideGif(std::string_view data, uint64_t maxPixels);

}  // namespace kit
