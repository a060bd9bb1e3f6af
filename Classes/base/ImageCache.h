#pragma once
// Pictures in the process-wide disk cache, each under the lower-case MD5 of its URL or path,
// with the cache's picture lifetime. What is stored came from outside: it decodes within a
// budget, and off the main thread (loadImageByCache).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/OutsidePicture.h"

class ImageCache {
public:
    ImageCache() = delete;

    // nullptr when nothing live is stored under the text, or it is not a picture. Decodes on
    // the calling thread: the main thread takes loadImageByCache.
    static kit::ImagePtr getImageByCache(const std::string& urlOrPath, uint64_t maxPixels = kit::kOutsidePicturePixels);
    // getImageByCache on a worker; done(target, picture or nullptr) runs on the calling
    // thread's loop if target is still alive then.
    template <typename T, typename Done>
    static bool loadImageByCache(const std::shared_ptr<T>& target, const std::string& urlOrPath, uint64_t maxPixels,
                                 Done done) {
        return kit::WorkerPool::shared().postTaskAndReply(
            target, [urlOrPath, maxPixels] { return getImageByCache(urlOrPath, maxPixels); }, std::move(done));
    }
    // Whether something live is stored under the text; nothing is decoded.
    static bool hasCacheImage(const std::string& urlOrPath);
    static bool cacheImageImageData(const std::string& urlOrPath, std::string_view data);
    // Stores the picture file under the URL, then deletes the file. A file whose header is not
    // a picture's stores nothing and stays.
    static bool cacheImageSourcePath(const std::string& url, const std::string& sourcePath);
    static void clearCacheImage(const std::string& urlOrPath);

    static std::string keyFor(const std::string& urlOrPath);
};
