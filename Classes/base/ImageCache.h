#pragma once
// Pictures in the process-wide disk cache, each under the lower-case MD5 of its URL or path,
// with the cache's picture lifetime. What is stored came from outside: it decodes within a
// budget, through the picture door.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/graphics/Image.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/OutsidePictures.h"

namespace kit {
class HttpRequest;
}

class ImageCache {
public:
    ImageCache() = delete;

    // The picture stored under the text, decoded off the main thread (shaped there when the
    // wish says) through the asker's `asks`: done gets it, or nullptr when nothing live is
    // stored or it is no picture. A new ask for the slot replaces the one before it.
    static void getImageByCache(kit::PictureAsks& asks, const std::string& urlOrPath, const kit::PictureWish& wish,
                                kit::PictureAsks::Done done, const std::string& slot = {});
    static void getImageByCache(kit::PictureAsks& asks, const std::string& urlOrPath, uint64_t maxPixels,
                                kit::PictureAsks::Done done, const std::string& slot = {});
    // Whether something live is stored under the text; nothing is decoded.
    static bool hasCacheImage(const std::string& urlOrPath);
    static bool cacheImageImageData(const std::string& urlOrPath, std::string_view data);
    // The same, written on a worker (from the main thread): asks meanwhile get these bytes.
    static void cacheImageDataInBackground(const std::string& urlOrPath, std::shared_ptr<const std::string> data);
    // Stores the picture file under the URL, then deletes the file. A file whose header is not
    // a picture's stores nothing and stays.
    static bool cacheImageSourcePath(const std::string& url, const std::string& sourcePath);
    static void clearCacheImage(const std::string& urlOrPath);

    // A finished reply for the picture at url: false, and nothing asked, unless its status is
    // 200. Its body is asked of the door through `asks`, named by url; a body that decodes is
    // stored under url for timeOut seconds (none: the cache's own lifetime) before done hears
    // the picture, any other stores nothing and done hears nullptr. With the asker gone before
    // the answer, nothing is stored and done never runs. The wish says how it is decoded (the
    // size it shows at); what is stored is the body as it came.
    static bool cacheReplyPicture(kit::PictureAsks& asks, const kit::HttpRequest& reply, const std::string& url,
                                  const kit::PictureWish& wish, std::optional<double> timeOut,
                                  kit::PictureAsks::Done done);
    static bool cacheReplyPicture(kit::PictureAsks& asks, const kit::HttpRequest& reply, const std::string& url,
                                  uint64_t maxPixels, std::optional<double> timeOut, kit::PictureAsks::Done done);

    static std::string keyFor(const std::string& urlOrPath);
};
