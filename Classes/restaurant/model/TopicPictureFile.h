#pragma once
// Topic pictures fetched into files of their own: each download gets a new file made
// exclusively, under a name nobody can guess, in the app's tmp folder, and the file goes as
// soon as the finished download was read.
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

// The picture of a finished download: only a status 200 reply of type "image/jpeg" or
// "image/png" whose bytes decode. The download file is removed in every case.
std::optional<Picture> take(kit::HttpRequest& request);

}  // namespace topic_picture
