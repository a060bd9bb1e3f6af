#pragma once
// Topic pictures fetched into files of their own: each download gets a new file made
// exclusively, under a name nobody can guess, in the app's tmp folder; once the finished
// download was decoded (off the main thread) the file enters the disk cache or goes.
#include <functional>
#include <optional>
#include <string>

#include "kit/graphics/Image.h"

namespace kit {
class HttpRequest;
class PictureAsks;
struct PictureWish;
}

namespace topic_picture {

// A new empty file (0600) for one download; nothing when none can be made.
std::optional<std::string> makeDownloadFile();

// Whether a finished download may be a picture: status 200 and type "image/jpeg" or
// "image/png". When it may not, its file is removed now; when it may, ask() takes it.
bool mayBePicture(kit::HttpRequest& request);
// Asks for the picture in a finished download's file, as the wish says (its budget and the size
// it shows at), under the slot. When the answer comes, a file whose bytes decode is moved into
// the disk cache under cacheKey (with the time-out, else the cache's own), any other is removed,
// then done hears the picture or nullptr. When the asker goes first, the file stays for it to
// remove.
void ask(kit::PictureAsks& asks, const std::string& path, const kit::PictureWish& wish, const std::string& cacheKey,
         std::optional<double> timeOut, std::function<void(const kit::ImagePtr&)> done, const std::string& slot);

}  // namespace topic_picture
