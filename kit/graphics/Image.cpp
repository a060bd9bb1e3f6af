/*
 * Sets the size limits and the block-averaging reducers the codecs use to shrink large pictures,
 * and builds immutable Image values, each passing one shared check of size, pixel format, scale
 * and orientation. Decoding sniffs the data's signature and hands it to the JPEG, PNG or GIF
 * codec. Bundle pictures are found by plain name, an "@2x" file preferred, and kept in a
 * mutex-guarded cache. Copies with a new scale, orientation or point size share the original pixel
 * bytes.
 */
#include "kit/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/Codecs.h"
#include "kit/graphics/PixelConvert.h"

namespace kit {

namespace codecs {
// Both sides are held to int range first, so their product cannot overflow 64 bits; the area must
// then be at most Image::kMaxPixels.
bool sizeAllowed(long long width, long long height) {
    if (width <= 0 || height <= 0) return false;
    if (width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max()) return false;
    return static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) <= Image::kMaxPixels;
}

// Starts from an estimate and steps up to the smallest factor whose rounded-up reduced size fits.
// For 4000x3000 and one million pixels the ratio is 12, the estimate 3, giving 1334x1000, too
// many; 4 gives 1000x750 and is returned. A zero maxPixels counts as 1, so nothing divides by
// zero.
int reductionFactor(long long width, long long height, uint64_t maxPixels) {
    if (width <= 0 || height <= 0) return 1;
    maxPixels = std::max<uint64_t>(maxPixels, 1);
    // No smaller factor fits: the area shrinks by its square at most, and a side by it.
    const double area = double(width) * double(height) / double(maxPixels);
    int factor = std::max({1, int(std::sqrt(area)), int((std::max(width, height) - 1) / int64_t(maxPixels))});
    while (uint64_t((width + factor - 1) / factor) * uint64_t((height + factor - 1) / factor) > maxPixels) ++factor;
    return factor;
}

namespace {

// The mean of a block of `count` pixels from its sums: colours weighted by their alpha.
template <typename Sum>
void averageBlock(const Sum* s, uint64_t count, uint8_t* p) {
    // Colour sums are weighted by alpha, so dividing by the alpha sum gives straight colour and a
    // fully clear block comes out black; each division rounds by adding half. One opaque red pixel
    // and one clear one give red 255 and alpha (255 + 1) / 2 = 128. count must not be zero.
    for (int c = 0; c < 3; ++c) p[c] = s[3] ? uint8_t((uint64_t(s[c]) + s[3] / 2) / s[3]) : 0;
    p[3] = uint8_t((uint64_t(s[3]) + count / 2) / count);
}

// Takes straight RGBA: each colour is multiplied by its alpha, at most 255 × 255 = 65025 a pixel,
// so a clear pixel adds no colour.
template <typename Sum>
void addPixel(Sum* s, const uint8_t* rgba) {
    const unsigned a = rgba[3];
    s[0] += rgba[0] * a;
    s[1] += rgba[1] * a;
    s[2] += rgba[2] * a;
    s[3] += a;
}

}  // namespace

// sums_ holds four sums for each pixel of one output row; outWidth_ rounds up, so the last column
// block may be narrower than the factor.
RowReducer::RowReducer(int width, int height, int factor, uint8_t* out)
    : width_(width), height_(height), factor_(std::max(factor, 1)), outWidth_((width + factor_ - 1) / factor_),
      out_(out), sums_(size_t(outWidth_) * 4, 0) {}

// Rows past the height are ignored. A band is flushed at factor_ rows or at the last row, so a
// short final band is averaged over the rows it has. out_ needs room for outWidth_ pixels per
// band.
void RowReducer::addRow(const uint8_t* rgba) {
    if (y_ >= height_) return;
    for (int x = 0; x < width_; ++x, rgba += 4) addPixel(&sums_[size_t(x / factor_) * 4], rgba);
    ++y_;
    if (++rowsInBlock_ == factor_ || y_ == height_) flush();
}

void RowReducer::flush() {
    for (int ox = 0; ox < outWidth_; ++ox) {
        uint64_t* s = &sums_[size_t(ox) * 4];
        // Only the pixels summed: with width 10 and factor 4 the third block has 10 - 8 = 2
        // columns, times the band's rows.
        const uint64_t count = uint64_t(std::min(factor_, width_ - ox * factor_)) * uint64_t(rowsInBlock_);
        averageBlock(s, count, out_ + size_t(ox) * 4);
        s[0] = s[1] = s[2] = s[3] = 0;
    }
    out_ += size_t(outWidth_) * 4;
    rowsInBlock_ = 0;
}

// Unlike RowReducer it keeps 32-bit sums for the whole output grid, so rows may arrive in any
// order until finish; the factor is clamped to 1..kMaxFactor.
PixelReducer::PixelReducer(int width, int height, int factor)
    : width_(width), height_(height), factor_(std::clamp(factor, 1, kMaxFactor)),
      outWidth_((width + factor_ - 1) / factor_), outHeight_((height + factor_ - 1) / factor_),
      sums_(size_t(outWidth_) * size_t(outHeight_) * 4, 0) {}

// Adds count consecutive pixels of rgba to columns x0, x0 + step and on; rows outside the picture
// are ignored and the run stops at the right edge.
void PixelReducer::addPixels(int y, int x0, int step, const uint8_t* rgba, int count) {
    if (y < 0 || y >= height_) return;
    uint32_t* row = &sums_[size_t(y / factor_) * size_t(outWidth_) * 4];
    for (int i = 0, x = x0; i < count && x < width_; ++i, x += step, rgba += 4)
        addPixel(&row[size_t(x / factor_) * 4], rgba);
}

// Writes outWidth_ × outHeight_ RGBA pixels, dividing each edge block by the pixels it really
// covers.
void PixelReducer::finish(uint8_t* out) const {
    for (int oy = 0; oy < outHeight_; ++oy) {
        const uint64_t rows = uint64_t(std::min(factor_, height_ - oy * factor_));
        for (int ox = 0; ox < outWidth_; ++ox, out += 4) {
            const uint64_t count = uint64_t(std::min(factor_, width_ - ox * factor_)) * rows;
            averageBlock(&sums_[(size_t(oy) * size_t(outWidth_) + size_t(ox)) * 4], count, out);
        }
    }
}

// The scale is corrected in place: zero, negative, NaN or infinite becomes 1.
std::optional<PictureFormat> formatToDecode(std::string_view data, double& scale) {
    if (data.empty()) {
        Log::warning("Image: no data to decode");
        return std::nullopt;
    }
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0;
    if (looksLikeJpeg(data)) return PictureFormat::Jpeg;
    if (looksLikePng(data)) return PictureFormat::Png;
    if (looksLikeGif(data)) return PictureFormat::Gif;
    Log::warning("Image: data is not a JPEG, PNG or GIF picture");
    return std::nullopt;
}
}  // namespace codecs

// byteCount_ is read before the body moves the vector into shared ownership; the aliasing pointer
// keeps that vector alive while any copy of bytes_ exists.
Image::Image(int w, int h, PixelFormat f, std::vector<uint8_t> bytes, double scale, ImageOrientation o)
    : width_(w), height_(h), format_(f), byteCount_(bytes.size()), scale_(scale), orientation_(o) {
    auto owner = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    bytes_ = std::shared_ptr<const uint8_t>(owner, owner->data());
}

Image::Image(int w, int h, PixelFormat f, std::shared_ptr<const uint8_t> bytes, size_t byteCount, double scale,
             ImageOrientation o)
    : width_(w), height_(h), format_(f), bytes_(std::move(bytes)), byteCount_(byteCount), scale_(scale), orientation_(o) {}

namespace {

// The checks every made picture passes: its format completed (rows packed when no row
// length is given), the bytes it needs and the scale to use. Nothing when it is refused.
struct Checked {
    PixelFormat format;
    size_t needed;
    double scale;
};

std::optional<Checked> checked(int pixelWidth, int pixelHeight, const PixelFormat& format, double scale,
                               ImageOrientation orientation) {
    if (!codecs::sizeAllowed(pixelWidth, pixelHeight)) {
        Log::warning("Image: refused size " + std::to_string(pixelWidth) + "x" + std::to_string(pixelHeight));
        return std::nullopt;
    }
    auto layout = pixels::layoutOf(format);
    if (!layout) {
        Log::warning("Image: unsupported pixel format");
        return std::nullopt;
    }
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0;
    const int o = static_cast<int>(orientation);
    if (o < 0 || o > 7) {
        Log::warning("Image: invalid orientation " + std::to_string(o));
        return std::nullopt;
    }
    PixelFormat f = format;
    const size_t minRow = size_t(pixelWidth) * layout->bytesPerPixel;
    if (f.bytesPerRow == 0) f.bytesPerRow = minRow;
    if (f.bytesPerRow < minRow) {
        Log::warning("Image: bytes per row too small");
        return std::nullopt;
    }
    // The last row needs only its pixels, not its full stride: width 10 at 4 bytes a pixel,
    // 48-byte rows, height 3 needs 48 × 2 + 40 = 136 bytes.
    return Checked{f, f.bytesPerRow * size_t(pixelHeight - 1) + minRow, scale};
}

}  // namespace

ImagePtr Image::create(int pixelWidth, int pixelHeight, const PixelFormat& format, std::vector<uint8_t> bytes,
                       double scale, ImageOrientation orientation) {
    const auto c = checked(pixelWidth, pixelHeight, format, scale, orientation);
    if (!c) return nullptr;
    if (bytes.size() < c->needed) {
        Log::warning("Image: too few bytes for its size");
        return nullptr;
    }
    return std::make_shared<const Image>(pixelWidth, pixelHeight, c->format, std::move(bytes), c->scale, orientation);
}

// The buffer handed to fill holds bytesPerRow × height bytes and starts uninitialised, so fill
// must write every byte to be read.
ImagePtr Image::createFilled(int pixelWidth, int pixelHeight, const PixelFormat& format,
                             const std::function<void(uint8_t*)>& fill, double scale, ImageOrientation orientation) {
    const auto c = checked(pixelWidth, pixelHeight, format, scale, orientation);
    if (!c || !fill) return nullptr;
    const size_t count = c->format.bytesPerRow * size_t(pixelHeight);
    std::shared_ptr<uint8_t[]> storage = std::make_shared_for_overwrite<uint8_t[]>(count);
    uint8_t* const bytes = storage.get();
    fill(bytes);
    return std::make_shared<const Image>(pixelWidth, pixelHeight, c->format,
                                         std::shared_ptr<const uint8_t>(std::move(storage), bytes), count, c->scale,
                                         orientation);
}

// A non-positive width leaves the row length 0, and the size check then refuses it.
ImagePtr Image::createRGBA(int pixelWidth, int pixelHeight, std::vector<uint8_t> bytes, double scale) {
    PixelFormat f;
    f.alpha = AlphaInfo::PremultipliedLast;
    f.bytesPerRow = pixelWidth > 0 ? size_t(pixelWidth) * 4 : 0;
    return create(pixelWidth, pixelHeight, f, std::move(bytes), scale);
}

ImagePtr Image::decode(std::string_view data, double scale) {
    const auto format = codecs::formatToDecode(data, scale);
    if (!format) return nullptr;
    switch (*format) {
        case PictureFormat::Jpeg: return codecs::decodeJpeg(data, scale);
        case PictureFormat::Png: return codecs::decodePng(data, scale);
        case PictureFormat::Gif: return codecs::decodeFirstGifFrame(data, scale);
    }
    return nullptr;
}

ImagePtr Image::fromFile(const std::string& path, double scale) {
    auto data = files::read(path);
    if (!data) {
        Log::warning("Image: cannot read " + path);
        return nullptr;
    }
    return decode(*data, scale);
}

std::vector<GifFrame> Image::decodeGif(std::string_view data) {
    // Non-GIF data gives no frames and logs nothing.
    if (!codecs::looksLikeGif(data)) return {};
    return codecs::decodeGif(data);
}

namespace {

// Decoded bundle pictures by path; failures are not kept, so a later file is found.
struct NamedCache {
    std::mutex mutex;  // guards entries
    std::map<std::string, ImagePtr> entries;
};

NamedCache& namedCache() {
    static NamedCache cache;
    return cache;
}

// The bundle file of a picture drawn at twice its point size: "name@2x.ext" beside "name.ext".
// The name was checked plain; the suffix is ours, so the joined path stays inside the bundle.
std::optional<std::string> doubleScalePath(const std::string& name) {
    const size_t dot = name.rfind('.');
    // A leading dot leaves no stem and no dot leaves no extension; either way there is no 2x form.
    if (dot == 0 || dot == std::string::npos) return std::nullopt;
    const std::string file = name.substr(0, dot) + "@2x" + name.substr(dot);
    std::string path = files::join(Bundle::main().bundlePath(), file);
    if (!files::exists(path) || files::isDirectory(path)) return std::nullopt;
    return path;
}

}  // namespace

ImagePtr Image::named(const std::string& name) {
    if (!files::isSafeName(name)) {
        Log::warning("Image: not a plain bundle name: " + name);
        return nullptr;
    }
    // As on the phone, the 2x form wins and measures half its pixels in points.
    double scale = 2.0;
    auto path = doubleScalePath(name);
    if (!path) {
        scale = 1.0;
        path = Bundle::main().pathForResource(name, "");
    }
    if (!path) {
        Log::warning("Image: no bundle picture named " + name);
        return nullptr;
    }
    NamedCache& cache = namedCache();
    {
        std::lock_guard lock(cache.mutex);
        // The key is the resolved path, so a name's 1x and 2x files would be separate entries.
        if (auto it = cache.entries.find(*path); it != cache.entries.end()) return it->second;
    }
    // Decode outside the lock so that threads asking for other names are not held up; two
    // threads decoding the same picture keep the first result.
    ImagePtr image = fromFile(*path, scale);
    if (!image) return nullptr;
    std::lock_guard lock(cache.mutex);
    // emplace keeps an entry another thread stored meanwhile, and that picture is returned.
    auto [it, inserted] = cache.entries.emplace(*path, image);
    return it->second;
}

std::optional<std::string> Image::jpegData(double quality) const {
    if (!(quality >= 0)) quality = 0;
    if (quality > 1) quality = 1;
    // After clamping to 0..1, NaN included, quality is rounded to a percentage: 0.855 gives 86.
    const int q = static_cast<int>(std::lround(quality * 100));
    // Rows already red, green, blue first (a decoded JPEG, an RGBA context) go as they are.
    const bool direct = format_.bitsPerComponent == 8 && format_.bitsPerPixel == 32 && !format_.grey &&
                        format_.order != ByteOrder::Little32 &&
                        (format_.alpha == AlphaInfo::PremultipliedLast || format_.alpha == AlphaInfo::NoneSkipLast);
    if (direct) return codecs::encodeJpeg(bytes(), width_, height_, format_.bytesPerRow, q);
    // No alpha in JPEG: transparent parts come out over black, as premultiplied colour reads.
    auto rgba = rgbaPremultipliedBytes();
    if (rgba.empty()) return std::nullopt;
    return codecs::encodeJpeg(rgba.data(), width_, height_, size_t(width_) * 4, q);
}

std::optional<std::string> Image::pngData() const {
    // PNG keeps alpha, so rows are converted to straight RGBA whatever their stored format.
    auto rgba = pixels::toRGBAStraight(bytes(), width_, height_, format_);
    if (rgba.empty()) return std::nullopt;
    return codecs::encodePng(rgba.data(), width_, height_);
}

Size Image::size() const {
    // Points are pixels over scale unless a stored size was set; quarter turns swap the sides.
    // 200x100 pixels at scale 2, turned Left, measures 50x100 points.
    double w = width_ / scale_, h = height_ / scale_;
    if (storedPoints_.width > 0) w = storedPoints_.width, h = storedPoints_.height;
    switch (orientation_) {
        case ImageOrientation::Left:
        case ImageOrientation::Right:
        case ImageOrientation::LeftMirrored:
        case ImageOrientation::RightMirrored:
            return {h, w};
        default:
            return {w, h};
    }
}

ImagePtr Image::withScaleAndOrientation(double scale, ImageOrientation orientation) const {
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0;
    const int o = static_cast<int>(orientation);
    if (o < 0 || o > 7) {
        Log::warning("Image: invalid orientation " + std::to_string(o));
        return nullptr;
    }
    // The pixels are immutable, so the new label shares them.
    auto copy = std::make_shared<Image>(*this);
    // Stored points keep their pixel extent: 100 points at scale 2 become 200 at scale 1; an unset
    // size of 0 stays 0.
    copy->storedPoints_.width *= scale_ / scale;
    copy->storedPoints_.height *= scale_ / scale;
    copy->scale_ = scale;
    copy->orientation_ = orientation;
    return copy;
}

ImagePtr Image::withStoredPoints(double width, double height) const {
    if (!(width > 0 && height > 0) || !std::isfinite(width) || !std::isfinite(height)) return nullptr;
    auto copy = std::make_shared<Image>(*this);
    copy->storedPoints_ = {width, height};
    return copy;
}

std::vector<uint8_t> Image::rgbaPremultipliedBytes() const {
    return pixels::toRGBAPremultiplied(bytes(), width_, height_, format_);
}

// Fields are a, b, c, d, tx, ty; each translation brings the turned or flipped picture back onto
// positive coordinates, so Down maps the corner (0, 0) to (w, h). Out-of-range values give the
// identity.
AffineTransform orientationTransform(ImageOrientation o, double w, double h) {
    switch (o) {
        case ImageOrientation::Up: return {1, 0, 0, 1, 0, 0};
        case ImageOrientation::Down: return {-1, 0, 0, -1, w, h};
        case ImageOrientation::Left: return {0, -1, 1, 0, 0, w};
        case ImageOrientation::Right: return {0, 1, -1, 0, h, 0};
        case ImageOrientation::UpMirrored: return {-1, 0, 0, 1, w, 0};
        case ImageOrientation::DownMirrored: return {1, 0, 0, -1, 0, h};
        case ImageOrientation::LeftMirrored: return {0, 1, 1, 0, 0, 0};
        case ImageOrientation::RightMirrored: return {0, -1, -1, 0, h, w};
    }
    return {};
}

}  // namespace kit
