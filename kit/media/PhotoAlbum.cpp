/*
 * Stores photos and movies as numbered files in one album folder and lists them back. A photo
 * becomes IMG_<number> with a PNG or JPG extension, plus an IMG_<number>.json sidecar holding its
 * id, file name, creation time, size and optional location; a movie becomes MOV_<number>.mov with
 * no sidecar. Numbers come from scanning the folder under the mutex, so concurrent saves are
 * serialized and do not share a number. Listing reads the sidecars back and checks them, and URLs
 * are built by assetUrl the same way on save and on read. Asynchronous photo saves run on the
 * worker pool and report back on the run loop that asked.
 */
#include "kit/media/PhotoAlbum.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/Image.h"
#include "kit/media/MovieWriter.h"

namespace kit {

namespace {

constexpr const char* kUrlPrefix = "assets-library://asset/asset.";

std::string assetUrl(const std::string& id, const std::string& ext) {
    return kUrlPrefix + ext + "?id=" + id + "&ext=" + ext;
}

}  // namespace

PhotoAlbum& PhotoAlbum::shared() {
    // Built on first use with an empty folder_, so folder() falls back to the home path on each
    // call.
    static PhotoAlbum album;
    return album;
}

PhotoAlbum::PhotoAlbum() = default;

PhotoAlbum::PhotoAlbum(std::string folder) : folder_(std::move(folder)) {}

std::string PhotoAlbum::folder() const {
    return folder_.empty() ? files::join(Paths::home(), "Media/Album") : folder_;
}

std::optional<AlbumAsset> PhotoAlbum::saveImageData(std::string_view data, std::optional<AlbumPosition> position) {
    auto image = Image::decode(data);
    if (!image) {
        Log::warning("PhotoAlbum: not a picture, nothing saved");
        return std::nullopt;
    }
    // A PNG file has the letters PNG at bytes 1 to 3; any other picture that Image decodes is
    // stored with the JPG extension.
    const bool png = data.size() >= 4 && data.substr(1, 3) == "PNG";
    const std::string ext = png ? "PNG" : "JPG";

    // Checked before the lock, so a refusing album never touches the folder.
    if (failsWrites_) {
        Log::error("PhotoAlbum: the album refuses writes");
        return std::nullopt;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string dir = folder();
    if (!files::makeDirectories(dir, 0700)) {
        Log::error("PhotoAlbum: cannot create " + dir);
        return std::nullopt;
    }
    // The next number after the highest one in use.
    int highest = 0;
    for (const auto& name : files::list(dir)) {
        int n = 0;
        // The picture and its sidecar both match, so IMG_0007.JPG and IMG_0007.json give 7 and the
        // new id is 0008.
        if (std::sscanf(name.c_str(), "IMG_%d.", &n) == 1 && n > highest) highest = n;
    }
    char id[16];
    // Padded to four digits; past 9999 the id simply grows, as in 10000.
    std::snprintf(id, sizeof id, "%04d", highest + 1);

    AlbumAsset asset;
    asset.id = id;
    asset.url = assetUrl(asset.id, ext);
    asset.path = files::join(dir, "IMG_" + asset.id + "." + ext);
    asset.created = Clock::nowSeconds();
    asset.pixelWidth = image->pixelWidth();
    asset.pixelHeight = image->pixelHeight();
    asset.position = position;

    nlohmann::json meta = {{"id", asset.id},           {"file", "IMG_" + asset.id + "." + ext},
                           {"created", asset.created}, {"width", asset.pixelWidth},
                           {"height", asset.pixelHeight}};
    if (position)
        meta["location"] = {{"latitude", position->latitude},
                            {"longitude", position->longitude},
                            {"altitude", position->altitude}};
    const std::string metaPath = files::join(dir, "IMG_" + asset.id + ".json");
    // Picture first, metadata last: a photo is listed only once both are whole.
    if (!files::writeAtomic(asset.path, data, 0600) || !files::writeAtomic(metaPath, meta.dump(2), 0600)) {
        // A failure of either write removes both files, so the number is free again for the next
        // save.
        files::remove(asset.path);
        files::remove(metaPath);
        Log::error("PhotoAlbum: could not write photo " + asset.id);
        return std::nullopt;
    }
    return asset;
}

bool PhotoAlbum::videoAtPathIsCompatibleWithSavedPhotosAlbum(const std::string& path) const {
    return movieIsReadable(path);
}

std::optional<std::string> PhotoAlbum::saveVideoAtPath(const std::string& path) {
    // Checked by decoding the whole file, before the lock is taken.
    if (!movieIsReadable(path)) {
        Log::warning("PhotoAlbum: not a readable movie, nothing saved");
        return std::nullopt;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string dir = folder();
    if (!files::makeDirectories(dir, 0700)) return std::nullopt;
    int highest = 0;
    for (const auto& name : files::list(dir)) {
        int n = 0;
        // Movies are numbered apart from photos, by MOV_ names only.
        if (std::sscanf(name.c_str(), "MOV_%d.", &n) == 1 && n > highest) highest = n;
    }
    char id[16];
    std::snprintf(id, sizeof id, "%04d", highest + 1);
    const std::string target = files::join(dir, std::string("MOV_") + id + ".mov");
    // The source is read whole into memory and written atomically under the new name; the source
    // file stays where it was.
    const auto data = files::read(path);
    if (!data || !files::writeAtomic(target, *data, 0600)) {
        Log::error("PhotoAlbum: could not write movie " + std::string(id));
        return std::nullopt;
    }
    // No sidecar is written, so assetForURL, which lists only photo sidecars, does not find this
    // URL.
    return assetUrl(id, "MOV");
}

std::vector<std::string> PhotoAlbum::moviePaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    const std::string dir = folder();
    for (const auto& name : files::list(dir)) {
        // Only names with the MOV_ prefix and the .mov suffix count; they are sorted as strings,
        // which matches numeric order while ids keep four digits.
        if (name.rfind("MOV_", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".mov")
            out.push_back(files::join(dir, name));
    }
    std::sort(out.begin(), out.end());
    return out;
}

void PhotoAlbum::writeImageDataToSavedPhotosAlbum(std::string data, std::optional<AlbumPosition> position,
                                                  Completion completion) {
    // Taken on the calling thread so that the completion goes back to that run loop, not to the
    // worker.
    auto origin = RunLoop::currentShared();
    // The task captures this, so the album must outlive it.
    WorkerPool::shared().post([this, origin, data = std::move(data), position, completion = std::move(completion)]() mutable {
        auto asset = saveImageData(data, position);
        // Without a completion the photo is still saved.
        if (!completion) return;
        std::optional<std::string> url;
        if (asset) url = asset->url;
        // Either a URL with an empty error, or no URL with the error text.
        std::string error = asset ? "" : "the photo could not be saved";
        performOn(origin, [completion = std::move(completion), url, error] { completion(url, error); });
    });
}

std::optional<AlbumAsset> PhotoAlbum::readAsset(const std::string& dir, const std::string& id) const {
    auto text = files::read(files::join(dir, "IMG_" + id + ".json"));
    if (!text) return std::nullopt;
    // Parsed without exceptions: bad JSON gives a discarded value, which fails is_object.
    auto meta = nlohmann::json::parse(*text, nullptr, false);
    if (!meta.is_object()) return std::nullopt;
    try {
        AlbumAsset asset;
        asset.id = meta.at("id").get<std::string>();
        const auto file = meta.at("file").get<std::string>();
        // The id must match the number in the sidecar's name, and the file name must pass
        // isSafeName before it is joined to the folder.
        if (asset.id != id || !files::isSafeName(file)) return std::nullopt;
        asset.path = files::join(dir, file);
        if (!files::exists(asset.path)) return std::nullopt;
        // The extension is what follows the last dot of the stored name, so the URL matches the
        // one saveImageData built.
        asset.url = assetUrl(asset.id, file.substr(file.rfind('.') + 1));
        asset.created = meta.value("created", 0.0);
        asset.pixelWidth = meta.value("width", 0);
        asset.pixelHeight = meta.value("height", 0);
        // A location needs latitude and longitude, and a missing or non-numeric one throws and
        // drops the whole asset; altitude defaults to 0.
        if (meta.contains("location")) {
            const auto& l = meta["location"];
            asset.position = AlbumPosition{l.at("latitude").get<double>(), l.at("longitude").get<double>(),
                                           l.value("altitude", 0.0)};
        }
        return asset;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::vector<AlbumAsset> PhotoAlbum::assets() const {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string dir = folder();
    std::vector<AlbumAsset> out;
    for (const auto& name : files::list(dir)) {
        // At least nine characters, IMG_ plus .json, so the middle is the id: IMG_0012.json gives
        // 0012.
        if (name.size() < 9 || name.compare(0, 4, "IMG_") != 0 || name.compare(name.size() - 5, 5, ".json") != 0)
            continue;
        // readAsset takes no lock of its own; here it runs under this one.
        if (auto asset = readAsset(dir, name.substr(4, name.size() - 9))) out.push_back(std::move(*asset));
    }
    // By number: names sort wrong once past 9999.
    std::stable_sort(out.begin(), out.end(),
                     [](const AlbumAsset& a, const AlbumAsset& b) { return std::strtoll(a.id.c_str(), nullptr, 10) < std::strtoll(b.id.c_str(), nullptr, 10);
                     });
    return out;
}

std::optional<AlbumAsset> PhotoAlbum::assetForURL(std::string_view url) const {
    // Each lookup re-reads every sidecar and scans the list in order.
    for (auto& asset : assets())
        if (asset.url == url) return asset;
    return std::nullopt;
}

std::optional<std::string> PhotoAlbum::imageData(const AlbumAsset& asset) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Read under the album mutex, so the read does not interleave with a save.
    return files::read(asset.path);
}

}  // namespace kit
