/*
 * Runs picture decodes on the worker pool and merges duplicate requests. start records each
 * caller's callback under a key in the shared State, posts the work only for the first caller of
 * that key, and on the reply hands the one image to every caller waiting under it. The three
 * decode entry points differ only in the work they build; each reads its source on the worker and
 * applies the optional shape there. The free functions read just a picture's header to give the
 * size it shows at.
 */
#include "Classes/restaurant/model/PictureDecodes.h"

#include <fstream>
#include <map>
#include <utility>
#include <vector>

#include "kit/foundation/Files.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/Exif.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/DiskCache.h"

struct PictureDecodes::State {
    // Keys on their way and who waits for each; touched on the asking thread only.
    std::map<std::string, std::vector<Done>> waiting;
};

PictureDecodes::PictureDecodes() : state_(std::make_shared<State>()) {}
PictureDecodes::~PictureDecodes() = default;

bool PictureDecodes::start(const std::string& key, Done done, std::function<kit::ImagePtr()> work) {
    // try_emplace reports fresh only when no decode of this key is waiting, and either way the
    // caller's done joins the list. For example, a second row asking for "k" is queued behind the
    // first, gets false, and is answered by the first decode.
    auto [it, fresh] = state_->waiting.try_emplace(key);
    it->second.push_back(std::move(done));
    if (!fresh) return false;
    const bool posted =
        kit::WorkerPool::shared().postTaskAndReply(state_, std::move(work), [key](State& state, kit::ImagePtr image) {
            auto waiting = state.waiting.find(key);
            if (waiting == state.waiting.end()) return;
            // Taken out first: an asker may ask again from its answer.
            std::vector<Done> askers = std::move(waiting->second);
            state.waiting.erase(waiting);
            for (auto& asker : askers) asker(image);
        });
    if (!posted) state_->waiting.erase(key);  // the pool is shutting down: nobody will hear
    return posted;
}

namespace {

kit::ImagePtr shaped(kit::ImagePtr image, const PictureDecodes::Shape& shape) {
    // The shape runs only on a picture that decoded, and only when one was given.
    return image && shape ? shape(image) : image;
}

}  // namespace

bool PictureDecodes::decodeCached(const std::string& key, uint64_t maxPixels, Done done, Shape shape,
                                  const std::string& variant) {
    // Variant "small" with key "abc" waits under "small abc", while the disk cache is still read
    // by the plain key.
    const std::string pendingKey = variant.empty() ? key : variant + " " + key;
    return start(pendingKey, std::move(done), [key, maxPixels, shape = std::move(shape)]() -> kit::ImagePtr {
        auto bytes = kit::DiskCache::shared().data(key);
        if (!bytes) return nullptr;
        return shaped(kit::decodeOutsidePicture(*bytes, maxPixels), shape);
    });
}

bool PictureDecodes::decodeFile(const std::string& key, const std::string& path, bool removeFile, uint64_t maxPixels,
                                Done done, Shape shape) {
    return start(key, std::move(done), [path, removeFile, maxPixels, shape = std::move(shape)]() -> kit::ImagePtr {
        // With removeFile the bytes are read first and the file is removed before decoding, so the
        // file is gone even when the read or the decode fails.
        if (!removeFile) return shaped(kit::decodeOutsidePictureFile(path, maxPixels), shape);
        auto bytes = kit::files::read(path);
        kit::files::remove(path);
        if (!bytes) return nullptr;
        return shaped(kit::decodeOutsidePicture(*bytes, maxPixels), shape);
    });
}

bool PictureDecodes::decodeBytes(const std::string& key, std::shared_ptr<const std::string> bytes, uint64_t maxPixels,
                                 Done done, Shape shape) {
    return start(key, std::move(done),
                 [bytes = std::move(bytes), maxPixels, shape = std::move(shape)]() -> kit::ImagePtr {
                     if (!bytes) return nullptr;
                     return shaped(kit::decodeOutsidePicture(*bytes, maxPixels), shape);
                 });
}

bool PictureDecodes::pending(const std::string& key) const { return state_->waiting.count(key) != 0; }
size_t PictureDecodes::pendingCount() const { return state_->waiting.size(); }

std::optional<kit::Size> pictureShownSize(std::string_view bytes) {
    if (!kit::isOutsidePicture(bytes)) return std::nullopt;
    const auto header = kit::readPictureHeader(bytes);
    if (!header) return std::nullopt;
    kit::Size size(header->width, header->height);
    if (header->format == kit::PictureFormat::Jpeg) {
        // EXIF 5 to 8 turn the picture a quarter: it shows with its sides swapped.
        const auto exif = kit::exif::read(bytes);
        // For example, a 4000x3000 JPEG with orientation 6 shows as 3000x4000; other formats are
        // not checked for a turn.
        if (exif && exif->orientation >= 5 && exif->orientation <= 8) std::swap(size.width, size.height);
    }
    return size;
}

std::optional<kit::Size> cachedPictureShownSize(const std::string& key) {
    // Rows are measured often: the header lies near the start, so a first part of the copy
    // is read, and the whole only when the header is not within it.
    constexpr size_t kHead = 64 * 1024;
    const auto path = kit::DiskCache::shared().filePath(key);
    if (!path) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    std::string head(kHead, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    // gcount gives the bytes actually read, so a file under 64 KiB leaves head holding all of it.
    head.resize(size_t(in.gcount()));
    if (auto size = pictureShownSize(head)) return size;
    if (head.size() < kHead) return std::nullopt;  // that was all of it
    const auto whole = kit::files::read(*path);
    return whole ? pictureShownSize(*whole) : std::nullopt;
}
