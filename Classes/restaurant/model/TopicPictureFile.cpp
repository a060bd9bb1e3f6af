/*
 * Handles the file side of topic picture downloads. The steps are: makeDownloadFile reserves a
 * fresh temp file, the download fills it, mayBePicture screens the response and deletes rejects,
 * and ask decodes the file. After decoding, ask moves the file into the disk cache or deletes it,
 * then calls done.
 */
#include "Classes/restaurant/model/TopicPictureFile.h"

#include <cstdlib>
#include <unistd.h>

#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/net/DiskCache.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/OutsidePictures.h"

namespace topic_picture {

std::optional<std::string> makeDownloadFile() {
    const std::string folder = kit::Paths::tmp();
    // A missing tmp folder is created, and failing that, nothing is returned.
    if (!kit::files::makeDirectories(folder)) return std::nullopt;
    std::string path = kit::files::join(folder, "topic-picture-XXXXXX");
    // mkstemp picks a random name and creates it exclusively, 0600.
    const int fd = mkstemp(path.data());
    if (fd < 0) return std::nullopt;
    // Only the path is kept. The descriptor closes at once, and the download opens the file later
    // by name.
    close(fd);
    return path;
}

bool mayBePicture(kit::HttpRequest& request) {
    const std::string type = request.responseHeader("Content-Type").value_or("");
    // The type must match exactly, so "image/gif" or a type carrying parameters is rejected.
    if (request.responseStatusCode() == 200 && (type == "image/jpeg" || type == "image/png")) return true;
    const std::string& path = request.downloadDestinationPath();
    if (!path.empty()) kit::files::remove(path);
    return false;
}

void ask(kit::PictureAsks& asks, const std::string& path, const kit::PictureWish& wish, const std::string& cacheKey,
         std::optional<double> timeOut, std::function<void(const kit::ImagePtr&)> done, const std::string& slot) {
    asks.ask(
        kit::PictureSource::fromFile(path), wish,
        [path, cacheKey, timeOut, done = std::move(done)](const kit::ImagePtr& image) {
            // Only bytes that decode enter the cache; the file is moved, not copied.
            if (!image || !kit::DiskCache::shared().storeFile(cacheKey, path, timeOut)) kit::files::remove(path);
            // done is called in every case, after the file has been cached or removed. A decoded
            // image is passed even when the cache refused the file.
            done(image);
        },
        slot);
}

}  // namespace topic_picture
