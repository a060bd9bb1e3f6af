#pragma once
// The photo album: a folder with one picture file and one metadata file (JSON) per photo,
// the position included. Photos are known by an asset URL as the platform names them.
// Safe from any thread.
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct AlbumPosition {
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
};

struct AlbumAsset {
    std::string id;    // "0001", ...
    std::string url;   // "assets-library://asset/asset.JPG?id=<id>&ext=JPG"
    std::string path;  // the picture file
    double created = 0;  // seconds since 1970 (kit::Clock)
    int pixelWidth = 0, pixelHeight = 0;
    std::optional<AlbumPosition> position;
};

class PhotoAlbum {
public:
    // The device's album: Media/Album under the current app home.
    static PhotoAlbum& shared();
    explicit PhotoAlbum(std::string folder);
    PhotoAlbum(const PhotoAlbum&) = delete;
    PhotoAlbum& operator=(const PhotoAlbum&) = delete;

    std::string folder() const;

    // Stores a JPEG or PNG as it is; nothing when the data is not a picture or cannot be
    // written (no half-written photo stays behind).
    std::optional<AlbumAsset> saveImageData(std::string_view data, std::optional<AlbumPosition> position = {});

    // The platform's asset-library write: runs on a worker thread; the completion gets the
    // asset URL or an error text on the run loop of the calling thread. The album must outlive
    // the write (the shared one does).
    using Completion = std::function<void(std::optional<std::string> assetUrl, std::string error)>;
    void writeImageDataToSavedPhotosAlbum(std::string data, std::optional<AlbumPosition> position,
                                          Completion completion);

    // Tests: while set, every write fails as a full or locked album would (nothing is
    // stored, the write's completion gets an error). Folder permissions cannot stand in
    // for this, as they do not stop a privileged user.
    void setFailsWrites(bool fail) { failsWrites_ = fail; }
    bool failsWrites() const { return failsWrites_; }

    // Movies beside the pictures: a QuickTime file this platform can read back is accepted
    // and copied in as MOV_<id>.mov; the result is its asset URL. Not listed by assets().
    bool videoAtPathIsCompatibleWithSavedPhotosAlbum(const std::string& path) const;
    std::optional<std::string> saveVideoAtPath(const std::string& path);
    std::vector<std::string> moviePaths() const;

    // Oldest first; photos whose files are damaged are skipped.
    std::vector<AlbumAsset> assets() const;
    std::optional<AlbumAsset> assetForURL(std::string_view url) const;
    std::optional<std::string> imageData(const AlbumAsset& asset) const;

private:
    PhotoAlbum();  // the shared one: follows the current home
    std::optional<AlbumAsset> readAsset(const std::string& dir, const std::string& id) const;

    std::string folder_;  // empty: under the current home
    mutable std::mutex mutex_;  // guards every file operation
    std::atomic<bool> failsWrites_{false};
};

}  // namespace kit
