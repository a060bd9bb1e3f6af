#include "kit/graphics/OutsidePicture.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>

#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Codecs.h"

namespace kit {

namespace {

uint32_t be16(std::string_view d, size_t at) { return uint32_t(uint8_t(d[at])) << 8 | uint8_t(d[at + 1]); }
uint32_t be32(std::string_view d, size_t at) { return be16(d, at) << 16 | be16(d, at + 2); }

// The frame header's size, walking the markers before it; nothing when it is not there.
std::optional<PictureHeader> jpegHeader(std::string_view d) {
    size_t at = 2;
    while (at + 4 <= d.size()) {
        if (uint8_t(d[at]) != 0xFF) return std::nullopt;
        const uint8_t marker = uint8_t(d[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end or scan before any frame
        const uint32_t length = be16(d, at + 2);
        if (length < 2) return std::nullopt;
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > d.size() || length < 7) return std::nullopt;
            PictureHeader h{PictureFormat::Jpeg, be16(d, at + 7), be16(d, at + 5)};
            if (h.width == 0 || h.height == 0) return std::nullopt;
            return h;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

// What decoding the picture within maxPixels holds, from its header; nothing, and a log line,
// when the header is broken or the picture is refused whatever the memory.
std::optional<codecs::DecodeCost> outsideCost(PictureFormat format, std::string_view data, uint64_t maxPixels) {
    std::string why;
    std::optional<codecs::DecodeCost> cost;
    switch (format) {
        case PictureFormat::Jpeg:
            cost = codecs::jpegDecodeCost(data, maxPixels, &why);
            break;
        case PictureFormat::Png: {
            // A PNG is inflated whole however much it is reduced.
            const auto h = readPictureHeader(data);
            if (h && uint64_t(h->width) * h->height > kOutsidePngPixels) {
                why = "PNG of " + std::to_string(h->width) + "x" + std::to_string(h->height) +
                      " pixels is larger than any picture shown from outside";
                break;
            }
            cost = codecs::pngDecodeCost(data, maxPixels, &why);
            break;
        }
        case PictureFormat::Gif: {
            // Only the first frame; a screen larger than the budget is refused before any pixel.
            const auto h = readPictureHeader(data);
            if (h && uint64_t(h->width) * h->height > maxPixels) {
                why = "GIF screen of " + std::to_string(h->width) + "x" + std::to_string(h->height) +
                      " pixels exceeds the budget";
                break;
            }
            cost = codecs::gifDecodeCost(data, 1, &why);
            break;
        }
    }
    if (!cost) Log::warning("Image: picture not decoded: " + why);
    return cost;
}

}  // namespace


std::optional<PictureHeader> readPictureHeader(std::string_view data) {
    if (codecs::looksLikeJpeg(data)) return jpegHeader(data);
    if (codecs::looksLikePng(data)) {
        // The header chunk comes first: width and height, big-endian, at bytes 16 to 23.
        if (data.size() < 24 || data.substr(12, 4) != "IHDR") return std::nullopt;
        PictureHeader h{PictureFormat::Png, be32(data, 16), be32(data, 20)};
        if (h.width == 0 || h.height == 0 || h.width > 0x7fffffffu || h.height > 0x7fffffffu) return std::nullopt;
        return h;
    }
    if (codecs::looksLikeGif(data)) {
        if (data.size() < 10) return std::nullopt;
        PictureHeader h{PictureFormat::Gif, uint32_t(uint8_t(data[6]) | uint8_t(data[7]) << 8),
                        uint32_t(uint8_t(data[8]) | uint8_t(data[9]) << 8)};
        if (h.width == 0 || h.height == 0) return std::nullopt;
        return h;
    }
    return std::nullopt;
}

bool isOutsidePicture(std::string_view data) {
    const auto h = readPictureHeader(data);
    if (!h || !codecs::sizeAllowed(h->width, h->height)) return false;
    const uint64_t pixels = uint64_t(h->width) * h->height;
    std::optional<codecs::DecodeCost> cost;
    switch (h->format) {
        case PictureFormat::Gif:
            return pixels <= kOutsidePicturePixels;
        case PictureFormat::Png:
            if (pixels > kOutsidePngPixels) return false;
            cost = codecs::pngDecodeCost(data, kOutsideIconPixels);
            break;
        case PictureFormat::Jpeg:
            // The library reads the header (no scan): a multi-scan picture's coefficients count.
            cost = codecs::jpegDecodeCost(data, kOutsideIconPixels);
            break;
    }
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

// Outside decodes are slow and unbounded in time from the main thread's view: asked for there,
// it is a programming error, refused so that the tests and the log show it.
bool refusedOnMainThread(const char* what) {
    if (!RunLoop::isMainThread() || gMainThreadAllowed.load()) return false;
    Log::error(std::string("Image: ") + what + " called on the main thread; ask the picture door instead");
    if (auto handler = codecs::mainThreadDecodeHandler()) handler();
    return true;
}

// Frames are the screen's size: as many as the pixel budget holds and, with the canvas and
// its copy beside them, the working budget.
uint64_t gifFramesWithin(const PictureHeader& h, uint64_t maxPixels) {
    const uint64_t screen = uint64_t(h.width) * h.height;
    const uint64_t byWorking = kOutsidePictureWorkingBytes / (screen * 4);
    return std::min(maxPixels / screen, byWorking > 2 ? byWorking - 2 : 0);
}

}  // namespace

namespace {
thread_local const std::atomic<bool>* tStop = nullptr;
}

DecodeStopScope::DecodeStopScope(const std::atomic<bool>& stop) : previous_(tStop) { tStop = &stop; }
DecodeStopScope::~DecodeStopScope() { tStop = previous_; }

namespace codecs {

namespace {
std::atomic<void (*)()> gMainThreadHandler{nullptr};
}

bool decodeStopRequested() { return tStop && tStop->load(std::memory_order_relaxed); }

void setMainThreadDecodeHandler(void (*handler)()) { gMainThreadHandler.store(handler); }
void (*mainThreadDecodeHandler())() { return gMainThreadHandler.load(); }
void allowMainThreadDecodes(bool allowed) { gMainThreadAllowed.store(allowed); }

}  // namespace codecs

std::optional<uint64_t> outsidePictureWorkingBytes(std::string_view data, uint64_t maxPixels, double scale) {
    const auto format = codecs::formatToDecode(data, scale);
    if (!format) return std::nullopt;
    maxPixels = std::clamp<uint64_t>(maxPixels, 1, Image::kMaxPixels);
    const auto cost = outsideCost(*format, data, maxPixels);
    if (!cost || refusedAsTooLarge(cost->total())) return std::nullopt;
    return cost->total();
}

std::optional<uint64_t> outsideGifWorkingBytes(std::string_view data, uint64_t maxPixels) {
    const auto h = readPictureHeader(data);
    if (!h || h->format != PictureFormat::Gif) return std::nullopt;
    const uint64_t frames = gifFramesWithin(*h, maxPixels);
    if (frames == 0) {
        Log::warning("Image: GIF screen of " + std::to_string(h->width) + "x" + std::to_string(h->height) +
                     " pixels exceeds the budget");
        return std::nullopt;
    }
    std::string why;
    const auto cost = codecs::gifDecodeCost(data, size_t(frames), &why);
    if (!cost) {
        Log::warning("Image: GIF not decoded: " + why);
        return std::nullopt;
    }
    if (refusedAsTooLarge(cost->total())) return std::nullopt;
    return cost->total();
}

ImagePtr decodeOutsidePicture(std::string_view data, uint64_t maxPixels, double scale) {
    if (refusedOnMainThread("decodeOutsidePicture")) return nullptr;
    const auto format = codecs::formatToDecode(data, scale);
    if (!format) return nullptr;
    maxPixels = std::clamp<uint64_t>(maxPixels, 1, Image::kMaxPixels);
    const auto cost = outsideCost(*format, data, maxPixels);
    if (!cost || refusedAsTooLarge(cost->total())) return nullptr;
    switch (*format) {
        case PictureFormat::Jpeg:
            // The estimate of the library's part, with room for its small pools to round up.
            return codecs::decodeJpeg(data, scale, maxPixels, cost->decoderBytes + (1 << 20));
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
    if (refusedOnMainThread("decodeOutsidePictureFile")) return nullptr;
    auto data = readOutsidePictureFile(path);
    return data ? decodeOutsidePicture(*data, maxPixels, scale) : nullptr;
}

std::vector<GifFrame> decodeOutsideGif(std::string_view data, uint64_t maxPixels) {
    if (refusedOnMainThread("decodeOutsideGif")) return {};
    const auto h = readPictureHeader(data);
    if (!h || h->format != PictureFormat::Gif || !outsideGifWorkingBytes(data, maxPixels)) return {};
    return codecs::decodeGif(data, size_t(gifFramesWithin(*h, maxPixels)));
}

}  // namespace kit
