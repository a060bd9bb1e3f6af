#include "kit/graphics/OutsidePicture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/AreaResample.h"
#include "kit/graphics/Codecs.h"
#include "kit/graphics/Exif.h"
#include "kit/graphics/PixelConvert.h"

namespace kit {

namespace {

// What decoding the picture within maxPixels holds, from its header; nothing, and the reason,
// when the header is broken or the picture is refused whatever the memory.
std::optional<codecs::DecodeCost> costFromHeader(const PictureHeader& h, std::string_view data, uint64_t maxPixels,
                                                 std::string& why) {
    const uint64_t pixels = uint64_t(h.width) * h.height;
    const std::string size = std::to_string(h.width) + "x" + std::to_string(h.height);
    switch (h.format) {
        case PictureFormat::Jpeg:
            return codecs::jpegDecodeCost(data, maxPixels, &why);
        case PictureFormat::Png:
            // A PNG is inflated whole however much it is reduced.
            if (pixels > kOutsidePngPixels) {
                why = "PNG of " + size + " pixels is larger than any picture shown from outside";
                return std::nullopt;
            }
            return codecs::pngDecodeCost(data, maxPixels, &why);
        case PictureFormat::Gif:
            // Only the first frame; a screen larger than the budget is refused before any pixel.
            if (pixels > maxPixels) {
                why = "GIF screen of " + size + " pixels exceeds the budget";
                return std::nullopt;
            }
            return codecs::gifDecodeCost(data, 1, &why);
    }
    return std::nullopt;
}

// The same with a log line when there is none.
std::optional<codecs::DecodeCost> outsideCost(std::string_view data, uint64_t maxPixels) {
    std::string why = "no picture header";
    const auto h = readPictureHeader(data);
    auto cost = h ? costFromHeader(*h, data, maxPixels, why) : std::nullopt;
    if (!cost) Log::warning("Image: picture not decoded: " + why);
    return cost;
}

// How a picture shown in `shown` screen pixels is decoded: within `pixels` (the least budget
// whose decode still covers the shown size), then reduced exactly to width x height; `fullWidth`
// x `fullHeight` is what the budget alone gives, which its size in points keeps.
struct ShownPlan {
    uint64_t pixels = 0;
    uint32_t width = 0, height = 0;
    uint32_t fullWidth = 0, fullHeight = 0;
};

std::optional<ShownPlan> planShown(std::string_view data, uint64_t maxPixels, Size shown) {
    if (!(shown.width >= 1 && shown.height >= 1) || !std::isfinite(shown.width) || !std::isfinite(shown.height))
        return std::nullopt;
    const auto h = readPictureHeader(data);
    if (!h || h->format == PictureFormat::Gif) return std::nullopt;
    std::string why;
    const auto decodedSize = [&](uint64_t pixels) -> std::optional<std::pair<uint32_t, uint32_t>> {
        if (h->format == PictureFormat::Jpeg) {
            const auto out = codecs::jpegOutputSize(h->width, h->height, pixels);
            return std::pair(out.width, out.height);
        }
        const auto cost = costFromHeader(*h, data, pixels, why);
        if (!cost) return std::nullopt;
        return std::pair(cost->width, cost->height);
    };
    const auto full = decodedSize(maxPixels);
    if (!full || full->first == 0 || full->second == 0) return std::nullopt;
    // The shown size is upright: a JPEG standing on its side is stored with the sides swapped.
    double tw = shown.width, th = shown.height;
    if (h->format == PictureFormat::Jpeg) {
        const auto props = exif::read(data);
        if (props && props->orientation >= 5 && props->orientation <= 8) std::swap(tw, th);
    }
    // Covering the shown size (a cell fills its frame), the picture's shape kept.
    const double k = std::max(tw / full->first, th / full->second);
    if (!(k < 1)) return std::nullopt;
    ShownPlan plan;
    plan.width = std::max<uint32_t>(1, uint32_t(std::ceil(full->first * k)));
    plan.height = std::max<uint32_t>(1, uint32_t(std::ceil(full->second * k)));
    plan.fullWidth = full->first;
    plan.fullHeight = full->second;
    uint64_t lo = uint64_t(plan.width) * plan.height, hi = maxPixels;
    while (lo < hi) {
        const uint64_t mid = lo + (hi - lo) / 2;
        const auto size = decodedSize(mid);
        if (size && size->first >= plan.width && size->second >= plan.height) hi = mid;
        else lo = mid + 1;
    }
    plan.pixels = lo;
    return plan;
}

// The stored pixels averaged down to exactly width x height; nullptr where that path does not
// apply (the caller keeps the picture as decoded).
ImagePtr reducedExactly(ImagePtr image, uint32_t width, uint32_t height) {
    // Averaging weighs colour by its alpha: straight alpha (every PNG) is premultiplied first.
    if (const auto layout = pixels::layoutOf(image->format()); layout && layout->hasAlpha && !layout->premultiplied) {
        image = Image::createRGBA(image->pixelWidth(), image->pixelHeight(), image->rgbaPremultipliedBytes());
        if (!image) return nullptr;
    }
    PixelFormat out;
    out.alpha = AlphaInfo::PremultipliedFirst;
    out.order = ByteOrder::Little32;
    out.bytesPerRow = size_t(width) * 4;
    bool drawn = false;
    ImagePtr reduced = Image::createFilled(int(width), int(height), out, [&](uint8_t* dst) {
        drawn = resample::areaAverage(*image, {}, Rect(0, 0, width, height), int(width), int(height),
                                      resample::Edges::Covered, dst, out.bytesPerRow);
        if (!drawn) std::memset(dst, 0, out.bytesPerRow * height);
    });
    return drawn ? reduced : nullptr;
}

}  // namespace

std::optional<PictureHeader> readPictureHeader(std::string_view data) {
    if (codecs::looksLikeJpeg(data)) return codecs::jpegHeader(data);
    if (codecs::looksLikePng(data)) return codecs::pngHeader(data);
    if (codecs::looksLikeGif(data)) return codecs::gifHeader(data);
    return std::nullopt;
}

std::optional<Size> headerShownSize(std::string_view data) {
    const auto header = readPictureHeader(data);
    if (!header || header->width == 0 || header->height == 0) return std::nullopt;
    Size size(header->width, header->height);
    if (header->format == PictureFormat::Jpeg) {
        const auto exif = exif::read(data);
        if (exif && exif->orientation >= 5 && exif->orientation <= 8) std::swap(size.width, size.height);
    }
    return size;
}

bool isOutsidePicture(std::string_view data) {
    const auto h = readPictureHeader(data);
    if (!h || !codecs::sizeAllowed(h->width, h->height)) return false;
    // A GIF's frames are not walked: its screen decides.
    if (h->format == PictureFormat::Gif) return uint64_t(h->width) * h->height <= kOutsidePicturePixels;
    // A JPEG's header is read by the library (no scan): a multi-scan picture's coefficients count.
    std::string why;
    const auto cost = costFromHeader(*h, data, kOutsideIconPixels, why);
    return cost && cost->total() <= kOutsidePictureWorkingBytes;
}

namespace {

std::string mebibytes(uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB"; }

bool refusedAsTooLarge(uint64_t need) {
    if (need <= kOutsidePictureWorkingBytes) return false;
    Log::warning("Image: picture refused: decoding it takes " + mebibytes(need) + ", more than the " +
                 mebibytes(kOutsidePictureWorkingBytes) + " a picture may hold");
    return true;
}

std::atomic<bool> gMainThreadAllowed{false};


// Frames are the screen's size: as many as the pixel budget holds and, with the canvas and
// its copy beside them, the working budget. None, with a log line, when not even one fits.
uint64_t gifFramesWithin(const PictureHeader& h, uint64_t maxPixels) {
    const uint64_t frames = codecs::gifFramesWithin(h.width, h.height, maxPixels, kOutsidePictureWorkingBytes);
    if (frames == 0)
        Log::warning("Image: GIF screen of " + std::to_string(h.width) + "x" + std::to_string(h.height) +
                     " pixels exceeds the budget");
    return frames;
}

}  // namespace

namespace codecs {

namespace {
std::atomic<void (*)()> gMainThreadHandler{nullptr};
}


void setMainThreadDecodeHandler(void (*handler)()) { gMainThreadHandler.store(handler); }
void (*mainThreadDecodeHandler())() { return gMainThreadHandler.load(); }
void allowMainThreadDecodes(bool allowed) { gMainThreadAllowed.store(allowed); }

// Outside decodes are slow and unbounded in time from the main thread's view: asked for there,
// it is a programming error, refused so that the tests and the log show it.
bool refusedOnMainThread(const char* what) {
    if (!RunLoop::isMainThread() || gMainThreadAllowed.load()) return false;
    Log::error(std::string("Image: ") + what + " called on the main thread; ask the picture door instead");
    if (auto handler = mainThreadDecodeHandler()) handler();
    return true;
}

}  // namespace codecs

std::optional<uint64_t> outsidePictureWorkingBytes(std::string_view data, uint64_t maxPixels, double scale, Size shown) {
    const auto format = codecs::formatToDecode(data, scale);
    if (!format) return std::nullopt;
    maxPixels = std::clamp<uint64_t>(maxPixels, 1, Image::kMaxPixels);
    uint64_t reduced = 0;  // the exact reduction's picture, beside the decoded one
    const auto plan = planShown(data, maxPixels, shown);
    if (plan) {
        maxPixels = plan->pixels;
        reduced = uint64_t(plan->width) * plan->height * 4;
    }
    const auto cost = outsideCost(data, maxPixels);
    if (!cost || refusedAsTooLarge(cost->total())) return std::nullopt;
    // A PNG's straight alpha is premultiplied into a copy before it is averaged down.
    if (plan && *format == PictureFormat::Png) reduced += uint64_t(cost->width) * cost->height * 4;
    return cost->total() + reduced;
}

std::optional<uint64_t> outsideGifWorkingBytes(std::string_view data, uint64_t maxPixels) {
    const auto h = readPictureHeader(data);
    if (!h || h->format != PictureFormat::Gif) return std::nullopt;
    const uint64_t frames = gifFramesWithin(*h, maxPixels);
    if (frames == 0) return std::nullopt;
    std::string why;
    const auto cost = codecs::gifDecodeCost(data, size_t(frames), &why);
    if (!cost) {
        Log::warning("Image: GIF not decoded: " + why);
        return std::nullopt;
    }
    if (refusedAsTooLarge(cost->total())) return std::nullopt;
    return cost->total();
}

ImagePtr decodeOutsidePicture(std::string_view data, uint64_t maxPixels, double scale, Size shown) {
    if (codecs::refusedOnMainThread("decodeOutsidePicture")) return nullptr;
    const auto format = codecs::formatToDecode(data, scale);
    if (!format) return nullptr;
    maxPixels = std::clamp<uint64_t>(maxPixels, 1, Image::kMaxPixels);
    if (const auto plan = planShown(data, maxPixels, shown)) {
        ImagePtr image = decodeOutsidePicture(data, plan->pixels, scale);
        if (!image || codecs::decodeStopRequested()) return nullptr;
        // The reduction keeps the stored axes; the label that turns them upright goes with it.
        const ImageOrientation orientation = image->orientation();
        if (uint32_t(image->pixelWidth()) > plan->width || uint32_t(image->pixelHeight()) > plan->height)
            if (ImagePtr reduced = reducedExactly(image, plan->width, plan->height)) image = std::move(reduced);
        // Fewer pixels, the same size in points: what is measured from it stays as it was.
        image = image->withScaleAndOrientation(scale * image->pixelWidth() / plan->fullWidth, orientation);
        return image ? image->withStoredPoints(plan->fullWidth / scale, plan->fullHeight / scale) : nullptr;
    }
    const auto cost = outsideCost(data, maxPixels);
    if (!cost || refusedAsTooLarge(cost->total())) return nullptr;
    switch (*format) {
        case PictureFormat::Jpeg:
            // The estimate of the library's part, with room for its small pools to round up.
            return codecs::decodeJpeg(data, scale, maxPixels, cost->decoderBytes + (1 << 20),
                                      /*refuseDamaged=*/true);
        case PictureFormat::Png:
            return codecs::decodePng(data, scale, maxPixels);
        case PictureFormat::Gif:
            return codecs::decodeFirstGifFrame(data, scale);
    }
    return nullptr;
}

std::optional<std::string> readOutsidePictureFile(const std::string& path) {
    // Downloads are a few megabytes at most: a larger file is no picture of ours to read whole.
    if (auto bytes = files::size(path); bytes && *bytes > kOutsidePictureFileBytes) {
        Log::warning("Image: " + path + " is too large to be a picture (" + std::to_string(*bytes) + " bytes)");
        return std::nullopt;
    }
    auto data = files::read(path);
    if (!data) Log::warning("Image: cannot read " + path);
    return data;
}

ImagePtr decodeOutsidePictureFile(const std::string& path, uint64_t maxPixels, double scale) {
    if (codecs::refusedOnMainThread("decodeOutsidePictureFile")) return nullptr;
    auto data = readOutsidePictureFile(path);
    return data ? decodeOutsidePicture(*data, maxPixels, scale) : nullptr;
}

std::vector<GifFrame> decodeOutsideGif(std::string_view data, uint64_t maxPixels) {
    if (codecs::refusedOnMainThread("decodeOutsideGif")) return {};
    // One walk of the records, in the decoder: it checks them and the cost before any frame.
    const auto h = readPictureHeader(data);
    if (!h || h->format != PictureFormat::Gif) return {};
    const uint64_t frames = gifFramesWithin(*h, maxPixels);
    if (frames == 0) return {};
    return codecs::decodeGif(data, size_t(frames), kOutsidePictureWorkingBytes);
}

}  // namespace kit
