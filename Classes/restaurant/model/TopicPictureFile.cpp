#include "Classes/restaurant/model/TopicPictureFile.h"

#include <cstdlib>
#include <unistd.h>

#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/HttpRequest.h"

namespace topic_picture {

std::optional<std::string> makeDownloadFile() {
    const std::string folder = kit::Paths::tmp();
    if (!kit::files::makeDirectories(folder)) return std::nullopt;
    std::string path = kit::files::join(folder, "topic-picture-XXXXXX");
    // mkstemp picks a random name and creates it exclusively, 0600.
    const int fd = mkstemp(path.data());
    if (fd < 0) return std::nullopt;
    close(fd);
    return path;
}

bool mayBePicture(kit::HttpRequest& request) {
    const std::string type = request.responseHeader("Content-Type").value_or("");
    if (request.responseStatusCode() == 200 && (type == "image/jpeg" || type == "image/png")) return true;
    const std::string& path = request.downloadDestinationPath();
    if (!path.empty()) kit::files::remove(path);
    return false;
}

std::optional<Picture> read(const std::string& path) {
    std::optional<std::string> bytes = path.empty() ? std::nullopt : kit::files::read(path);
    if (!path.empty()) kit::files::remove(path);
    if (!bytes || bytes->empty()) return std::nullopt;
    kit::ImagePtr image = kit::decodeOutsidePicture(*bytes, kit::kOutsidePicturePixels);
    if (!image) return std::nullopt;
    return Picture{std::move(image), std::move(*bytes)};
}

}  // namespace topic_picture
