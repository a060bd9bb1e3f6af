#pragma once
// Pictures in the process-wide disk cache, each under the lower-case MD5 of its URL or path,
// with the cache's picture lifetime.
#include <string>
#include <string_view>

#include "kit/graphics/Image.h"

class ImageCache {
public:
    ImageCache() = delete;

    // nullptr when nothing live is stored under the text, or it is not a picture.
    static kit::ImagePtr getImageByCache(const std::string& urlOrPath);
    static bool cacheImageImageData(const std::string& urlOrPath, std::string_view data);
    // Stores the picture file under the URL, then deletes the file. A file that cannot be
    // read as a picture stores nothing and stays.
    static bool cacheImageSourcePath(const std::string& url, const std::string& sourcePath);
    static void clearCacheImage(const std::string& urlOrPath);

    static std::string keyFor(const std::string& urlOrPath);
};
