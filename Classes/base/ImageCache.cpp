/*
 * Keys pictures in the shared disk cache by the MD5 hex of a URL or path, and routes reads through
 * kit's picture asker. Every read, store and removal uses keyFor, so an entry is found only by the
 * identical text. A reply body is handed to the decoder first and stored only when it decoded to a
 * picture, before done hears the result.
 */
#include "Classes/base/ImageCache.h"

#include "kit/foundation/Digest.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/DiskCache.h"
#include "kit/net/HttpRequest.h"

using namespace kit;

// Every entry point hashes through here, so changing the key scheme leaves all earlier entries
// unreachable.
std::string ImageCache::keyFor(const std::string& urlOrPath) { return Digest::md5Hex(urlOrPath); }

void ImageCache::getImageByCache(PictureAsks& asks, const std::string& urlOrPath, const PictureWish& wish,
                                 PictureAsks::Done done, const std::string& slot) {
    // This only builds a cache source from the key; decoding, the wish and slot replacement are
    // left to the asks object.
    asks.ask(PictureSource::fromCache(keyFor(urlOrPath)), wish, std::move(done), slot);
}

void ImageCache::getImageByCache(PictureAsks& asks, const std::string& urlOrPath, uint64_t maxPixels,
                                 PictureAsks::Done done, const std::string& slot) {
    // Only the pixel budget is set; every other wish field keeps its default.
    PictureWish wish;
    wish.maxPixels = maxPixels;
    getImageByCache(asks, urlOrPath, wish, std::move(done), slot);
}

bool ImageCache::hasCacheImage(const std::string& urlOrPath) { return DiskCache::shared().contains(keyFor(urlOrPath)); }

bool ImageCache::cacheImageImageData(const std::string& urlOrPath, std::string_view data) {
    return DiskCache::shared().storeData(keyFor(urlOrPath), data, DiskCache::kPictureTimeOut);
}

void ImageCache::cacheImageDataInBackground(const std::string& urlOrPath, std::shared_ptr<const std::string> data) {
    DiskCache::shared().storeDataInBackground(keyFor(urlOrPath), std::move(data), DiskCache::kPictureTimeOut);
}

bool ImageCache::cacheImageSourcePath(const std::string& url, const std::string& sourcePath) {
    auto bytes = files::read(sourcePath);
    // The header check comes before storing, so a file that is not a picture is neither cached nor
    // deleted.
    if (!bytes || !isOutsidePicture(*bytes)) {
        Log::warning("ImageCache: not a picture file, nothing stored");
        return false;
    }
    if (!DiskCache::shared().storeData(keyFor(url), *bytes, DiskCache::kPictureTimeOut)) return false;
    // Only once the entry is stored; a failed deletion is of no consequence.
    files::remove(sourcePath);
    return true;
}

void ImageCache::clearCacheImage(const std::string& urlOrPath) { DiskCache::shared().remove(keyFor(urlOrPath)); }

bool ImageCache::cacheReplyPicture(PictureAsks& asks, const HttpRequest& reply, const std::string& url,
                                   const PictureWish& wish, std::optional<double> timeOut, PictureAsks::Done done) {
    // Any other status, 304 included, returns false before anything is asked.
    if (reply.responseStatusCode() != 200) return false;
    auto body = reply.sharedResponseData();
    // The same body object goes to the decoder and, through the capture, to the background store,
    // so what is stored is the reply as it came, not the decoded picture.
    asks.ask(PictureSource::fromBytes(body, url), wish,
             [url, body, timeOut, done = std::move(done)](const ImagePtr& picture) {
                 // Written and synced on a worker: readers get these bytes until the entry is there.
                 if (picture) DiskCache::shared().storeDataInBackground(keyFor(url), body, timeOut);
                 if (done) done(picture);
             });
    return true;
}

bool ImageCache::cacheReplyPicture(PictureAsks& asks, const HttpRequest& reply, const std::string& url,
                                   uint64_t maxPixels, std::optional<double> timeOut, PictureAsks::Done done) {
    PictureWish wish;
    wish.maxPixels = maxPixels;
    return cacheReplyPicture(asks, reply, url, wish, timeOut, std::move(done));
}
