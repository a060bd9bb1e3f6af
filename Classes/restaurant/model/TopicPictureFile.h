#pragma once
// Topic pictures fetched into files of their own: each download gets a new file made
// exclusively, under a name nobody can guess, in the app's tmp folder, and the file goes as
// soon as the finished download was read (on a worker, which decodes it too).
#include <optional>
#include <string>

#include "kit/graphics/Image.h"

namespace kit {
class HttpRequest;
}

namespace topic_picture {

// A new empty file (0600) for one download; nothing when none can be made.
std::optional<std::string> makeDownloadFile();

struct Picture {
    kit::ImagePtr image;
    std::string bytes;  // as downloaded, for the disk cache
};

// Whether a finished download may be a picture: status 200 and type "image/jpeg" or
// "image/png". When it may not, its file is removed now; when it may, read() takes it.
bool mayBePicture(kit::HttpRequest& request);
// The picture in a finished download's file, when its bytes decode (within the budget of an
// outside picture); the file is removed in every case. Blocking: for a worker.
std::optional<Picture> read(const std::string& path);

}  // namespace topic_picture
