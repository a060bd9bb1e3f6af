#include "kit/graphics/OutsidePicture.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>

#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/Codecs.h"

namespace kit {

namespace {

// ---- One budget for every outside decode in flight.

struct Decoded {
    ImagePtr image;
    std::vector<GifFrame> frames;
};

enum class Kind { Picture, Frames };

// A decode in flight; callers asking for the same bytes meanwhile wait for its result.
struct InFlight {
    std::string_view data;  // the first caller's, alive until this is done
    uint64_t maxPixels;
    double scale;
    Kind kind;
    bool done = false;
    Decoded result;

    bool same(std::string_view d, uint64_t pixels, double s, Kind k) const {
        return kind == k && maxPixels == pixels && scale == s && data.size() == d.size() &&
               std::memcmp(data.data(), d.data(), d.size()) == 0;
    }
};

struct Budget {
    std::mutex mutex;  // guards everything below
    std::condition_variable changed;
    uint64_t limit = kOutsideDecodingBytes;
    // Decodes start in the order they came, so a large one is not passed by small ones for good.
    uint64_t nextTicket = 0;
    uint64_t serving = 0;
    std::vector<std::shared_ptr<InFlight>> inFlight;
    codecs::OutsideDecodeCounts counts;
    std::function<void()> hook;

    void update() { changed.notify_all(); }
};

// Never destroyed: pool threads may still decode while the process exits.
Budget& budget() {
    static Budget* b = new Budget;
    return *b;
}

std::string mebibytes(uint64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB"; }

// Decodes once `need` bytes fit beside the decodes in flight, or hands over the result of the
// same decode already in flight. Every wait is for work already running on some thread (a
// decode holding room, or one next in line for it), so waiting cannot deadlock the pool.
Decoded decodeWithinBudget(std::string_view data, uint64_t maxPixels, double scale, Kind kind, uint64_t need,
                           const std::function<Decoded()>& decode) {
    Budget& b = budget();
    std::unique_lock lock(b.mutex);
    for (const auto& e : b.inFlight) {
        if (!e->same(data, maxPixels, scale, kind)) continue;
        const std::shared_ptr<InFlight> entry = e;
        ++b.counts.shared;
        ++b.counts.waiting;
        b.update();
        b.changed.wait(lock, [&] { return entry->done; });
        --b.counts.waiting;
        b.update();
        return entry->result;
    }
    // Refused up front when it could never fit, so that nothing waits for good.
    if (need > std::min(kOutsidePictureWorkingBytes, b.limit)) {
        lock.unlock();
        Log::warning("Image: picture refused: decoding it takes " + mebibytes(need) + ", more than the " +
                     mebibytes(std::min(kOutsidePictureWorkingBytes, b.limit)) + " a picture may hold");
        return {};
    }
    auto entry = std::make_shared<InFlight>(InFlight{data, maxPixels, scale, kind, false, {}});
    b.inFlight.push_back(entry);
    const uint64_t ticket = b.nextTicket++;
    const auto fits = [&] { return ticket == b.serving && b.counts.bytesInFlight + need <= b.limit; };
    if (!fits()) {
        ++b.counts.waitedForRoom;
        ++b.counts.waiting;
        b.update();
        b.changed.wait(lock, fits);
        --b.counts.waiting;
    }
    ++b.serving;
    ++b.counts.started;
    b.counts.bytesInFlight += need;
    b.counts.peakBytesInFlight = std::max(b.counts.peakBytesInFlight, b.counts.bytesInFlight);
    const std::function<void()> hook = b.hook;
    b.update();  // the next in line may fit beside this one
    lock.unlock();

    // Whatever way the decode ends, its room is given back and its callers get its result.
    struct Finish {
        Budget& b;
        InFlight& entry;
        uint64_t need;
        ~Finish() {
            std::lock_guard guard(b.mutex);
            b.counts.bytesInFlight -= need;
            entry.done = true;
            std::erase_if(b.inFlight, [&](const auto& e) { return e.get() == &entry; });
            b.update();
        }
    } finish{b, *entry, need};
    if (hook) hook();
    Decoded result = decode();
    entry->result = result;  // read by the waiting callers only once done is set, under the lock
    return result;
}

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

}  // namespace

namespace codecs {

OutsideDecodeCounts outsideDecodeCounts() {
    Budget& b = budget();
    std::lock_guard lock(b.mutex);
    return b.counts;
}

void resetOutsideDecodeCounts() {
    Budget& b = budget();
    std::lock_guard lock(b.mutex);
    b.counts.started = b.counts.shared = b.counts.waitedForRoom = 0;
    b.counts.peakBytesInFlight = b.counts.bytesInFlight;
}

uint64_t setOutsideDecodingBudget(uint64_t bytes) {
    Budget& b = budget();
    std::lock_guard lock(b.mutex);
    const uint64_t before = b.limit;
    b.limit = bytes;
    b.update();
    return before;
}

void setOutsideDecodeHook(std::function<void()> hook) {
    Budget& b = budget();
    std::lock_guard lock(b.mutex);
    b.hook = std::move(hook);
}

void waitForOutsideDecodeCounts(const std::function<bool(const OutsideDecodeCounts&)>& until) {
    Budget& b = budget();
    std::unique_lock lock(b.mutex);
    b.changed.wait(lock, [&] { return until(b.counts); });
}

}  // namespace codecs

std::optional<PictureHeader> readPictureHeader(std::string_view data) {
    if (codecs::looksLikeJpeg(data)) return codecs::jpegHeader(data);
    if (codecs::looksLikePng(data)) return codecs::pngHeader(data);
    if (codecs::looksLikeGif(data)) return codecs::gifHeader(data);
    return std::nullopt;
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

ImagePtr decodeOutsidePicture(std::string_view data, uint64_t maxPixels, double scale) {
    const auto format = codecs::formatToDecode(data, scale);
    if (!format) return nullptr;
    maxPixels = std::clamp<uint64_t>(maxPixels, 1, Image::kMaxPixels);
    const auto cost = outsideCost(data, maxPixels);
    if (!cost) return nullptr;
    const auto decode = [&] {
        Decoded d;
        switch (*format) {
            case PictureFormat::Jpeg:
                // The estimate of the library's part, with room for its small pools to round up.
                d.image = codecs::decodeJpeg(data, scale, maxPixels, cost->decoderBytes + (1 << 20),
                                             /*refuseDamaged=*/true);
                break;
            case PictureFormat::Png:
                d.image = codecs::decodePng(data, scale, maxPixels);
                break;
            case PictureFormat::Gif:
                d.image = codecs::decodeFirstGifFrame(data, scale);
                break;
        }
        return d;
    };
    return decodeWithinBudget(data, maxPixels, scale, Kind::Picture, cost->total(), decode).image;
}

ImagePtr decodeOutsidePictureFile(const std::string& path, uint64_t maxPixels, double scale) {
    // Downloads are a few megabytes at most: a larger file is no picture of ours to read whole.
    if (auto bytes = files::size(path); bytes && *bytes > kOutsidePictureFileBytes) {
        Log::warning("Image: " + path + " is too large to be a picture (" + std::to_string(*bytes) + " bytes)");
        return nullptr;
    }
    auto data = files::read(path);
    if (!data) {
        Log::warning("Image: cannot read " + path);
        return nullptr;
    }
    return decodeOutsidePicture(*data, maxPixels, scale);
}

std::vector<GifFrame> decodeOutsideGif(std::string_view data, uint64_t maxPixels) {
    const auto h = readPictureHeader(data);
    if (!h || h->format != PictureFormat::Gif) return {};
    // Frames are the screen's size: as many as the pixel budget holds and, with the canvas
    // and its copy beside them, the working budget.
    const uint64_t frames = codecs::gifFramesWithin(h->width, h->height, maxPixels, kOutsidePictureWorkingBytes);
    if (frames == 0) {
        Log::warning("Image: GIF screen of " + std::to_string(h->width) + "x" + std::to_string(h->height) +
                     " pixels exceeds the budget");
        return {};
    }
    std::string why;
    const auto cost = codecs::gifDecodeCost(data, size_t(frames), &why);
    if (!cost) {
        Log::warning("Image: GIF not decoded: " + why);
        return {};
    }
    return decodeWithinBudget(data, maxPixels, 1.0, Kind::Frames, cost->total(), [&] {
               return Decoded{nullptr, codecs::decodeGif(data, size_t(frames))};
           }).frames;
}

}  // namespace kit
