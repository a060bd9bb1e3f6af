#pragma once
// Immutable decoded pictures, shared by pointer. Pixels keep the layout they were made
// with; the format says how to read them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/graphics/Geometry.h"

namespace kit {

// The platform's numbering.
enum class ImageOrientation {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    UpMirrored = 4,
    DownMirrored = 5,
    LeftMirrored = 6,
    RightMirrored = 7,
};

enum class AlphaInfo {
    None,                // 24-bit RGB
    PremultipliedLast,   // RGBA, colour premultiplied
    PremultipliedFirst,  // ARGB, colour premultiplied
    Last,                // RGBA straight
    First,               // ARGB straight
    NoneSkipLast,        // RGBX
    NoneSkipFirst,       // XRGB
    Only,                // 8-bit alpha mask
};

enum class ByteOrder {
    Default,   // components in memory in the order the alpha info names them
    Little32,  // 32-bit words stored little-endian (ARGB first -> B G R A in memory)
    Big32,     // same as Default for 8-bit components
};

struct PixelFormat {
    int bitsPerComponent = 8;
    int bitsPerPixel = 32;
    AlphaInfo alpha = AlphaInfo::PremultipliedLast;
    ByteOrder order = ByteOrder::Default;
    size_t bytesPerRow = 0;
    bool grey = false;  // one colour component (8-bit grey, or grey + alpha)
    bool operator==(const PixelFormat&) const = default;
};

class Image;
using ImagePtr = std::shared_ptr<const Image>;

struct GifFrame {
    ImagePtr image;
    double delay = 0;  // seconds
};

class Image {
public:
    // Checked: nullptr when sizes are not positive, exceed the pixel cap, or the bytes are
    // too few for height * bytesPerRow.
    static ImagePtr create(int pixelWidth, int pixelHeight, const PixelFormat& format, std::vector<uint8_t> bytes,
                           double scale = 1.0, ImageOrientation orientation = ImageOrientation::Up);
    // Same checks, but the pixels are written in place: `fill` gets fresh storage of
    // bytesPerRow * pixelHeight bytes, not cleared, and must write every byte of it. For
    // pixels made in one pass, which need no cleared buffer first.
    static ImagePtr createFilled(int pixelWidth, int pixelHeight, const PixelFormat& format,
                                 const std::function<void(uint8_t* bytes)>& fill, double scale = 1.0,
                                 ImageOrientation orientation = ImageOrientation::Up);
    // RGBA premultiplied-last, 4 bytes a pixel, rows packed.
    static ImagePtr createRGBA(int pixelWidth, int pixelHeight, std::vector<uint8_t> bytes, double scale = 1.0);

    // JPEG, PNG or GIF (first frame); nullptr and a log line for anything else.
    static ImagePtr decode(std::string_view data, double scale = 1.0);
    static ImagePtr fromFile(const std::string& path, double scale = 1.0);
    // Every frame of a GIF with its delay; empty for data that is not a GIF, a GIF none of
    // whose frames covers its whole screen, or frames above kMaxGifPixels in all.
    static std::vector<GifFrame> decodeGif(std::string_view data);
    // From the bundle, exactly by file name; cached, thread-safe.
    static ImagePtr named(const std::string& name);

    std::optional<std::string> jpegData(double quality) const;  // quality 0..1
    std::optional<std::string> pngData() const;

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    double scale() const { return scale_; }
    ImageOrientation orientation() const { return orientation_; }
    // In points, as the orientation shows it (Left/Right swap width and height).
    Size size() const;
    const PixelFormat& format() const { return format_; }
    const uint8_t* bytes() const { return bytes_.get(); }
    size_t byteCount() const { return byteCount_; }
    size_t bytesPerRow() const { return format_.bytesPerRow; }

    // Same pixels, other scale or orientation label.
    ImagePtr withScaleAndOrientation(double scale, ImageOrientation orientation) const;
    // Same pixels shown at exactly width x height points along the stored axes: a picture
    // averaged down to fewer pixels keeps the size in points it had, though no one scale gives
    // both sides exactly. A later relabel scales it with the scale. Nullptr for a size that is
    // not positive and finite.
    ImagePtr withStoredPoints(double width, double height) const;
    // RGBA premultiplied-last copy of the pixels (as stored, orientation not applied).
    std::vector<uint8_t> rgbaPremultipliedBytes() const;

    static constexpr uint64_t kMaxPixels = 64ull * 1024 * 1024;
    // Every GIF frame comes out at the screen's size; all of them together hold at most this
    // many pixels (128 MiB of RGBA; 200 frames of 400 x 400). The app's animations are far below.
    static constexpr uint64_t kMaxGifPixels = 32ull * 1024 * 1024;

    Image(int w, int h, PixelFormat f, std::vector<uint8_t> bytes, double scale, ImageOrientation o);
    Image(int w, int h, PixelFormat f, std::shared_ptr<const uint8_t> bytes, size_t byteCount, double scale,
          ImageOrientation o);

private:
    int width_;
    int height_;
    PixelFormat format_;
    std::shared_ptr<const uint8_t> bytes_;  // shared by relabelled copies
    size_t byteCount_;
    double scale_;
    ImageOrientation orientation_;
    Size storedPoints_;  // empty: the pixels over the scale
};

// Maps the stored bitmap's pixel space (origin top-left, y down, w x h pixels) onto the
// picture as its orientation shows it (the standard EXIF matrices).
AffineTransform orientationTransform(ImageOrientation orientation, double w, double h);

}  // namespace kit
