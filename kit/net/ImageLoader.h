#pragma once
// Asynchronous picture loading by URL: one download per URL shared by every observer that
// asked for it, decoding on the worker pool within a pixel budget, a memory cache of decoded
// pictures bounded by their bytes, and reports on the main thread. Used from the main thread
// only.
#include <cstddef>
#include <memory>
#include <string>

#include "kit/graphics/Image.h"
#include "kit/graphics/OutsidePicture.h"

namespace kit {

class ImageLoaderObserver {
public:
    virtual ~ImageLoaderObserver() = default;
    // The picture at the URL arrived (status 200, bytes that decode).
    virtual void imageLoaderDidLoad(const std::string& url, const ImagePtr& image) = 0;
    // The URL gave no picture: no reply, another status, or bytes that are not a picture.
    virtual void imageLoaderDidFail(const std::string& url) = 0;
};

class ImageLoader {
public:
    static constexpr size_t kDefaultMemoryBytes = 48ull << 20;  // decoded pixels kept
    static constexpr double kTimeOutSeconds = 30;
    static constexpr uint64_t kMaxPictureBytes = 8ull << 20;

    // The process's loader (main thread).
    static ImageLoader& shared();
    // Pictures of more than maxPixels are reduced while they decode (decodeOutsidePicture).
    explicit ImageLoader(size_t memoryBytes = kDefaultMemoryBytes, uint64_t maxPixels = kOutsidePicturePixels);
    ~ImageLoader();
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    // The picture at once when the memory cache holds it; otherwise nullptr, and the observer
    // (held weakly) is told when the shared download ends. An empty URL fails at once (no report).
    ImagePtr imageForURL(const std::string& url, const std::weak_ptr<ImageLoaderObserver>& observer);
    ImagePtr cachedImage(const std::string& url) const;
    // Forgets this observer's wish for the URL; the download stops when nobody else waits.
    void cancelLoadForURL(const std::string& url, const ImageLoaderObserver* observer);
    // Forgets every wish of the observer.
    void cancelAllFor(const ImageLoaderObserver* observer);

    // Downloads running now, and started since creation (tests count shared downloads).
    size_t activeCount() const;
    size_t startedCount() const;
    // The bytes of the pictures the memory cache holds.
    size_t memoryBytes() const;
    void clearMemory();

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace kit
