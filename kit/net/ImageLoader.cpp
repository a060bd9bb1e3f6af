/*
 * Loads pictures by URL and keeps the decoded ones in memory. State holds the shared parts: a
 * most-recently-used list of pictures bounded by their byte count, one pending HTTP download per
 * URL with its weakly held observers, and the PictureAsks that decode downloaded bodies. A request
 * goes from imageForURL through a cache lookup to start, then from the completion callback to
 * decodes.ask, and then to finish, which caches the picture and tells each live observer. When the
 * last observer drops a URL, drop cancels both its download and its decode.
 */
#include "kit/net/ImageLoader.h"

#include <algorithm>
#include <iterator>
#include <list>
#include <map>
#include <vector>

#include "kit/foundation/Log.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/OutsidePictures.h"

namespace kit {

struct ImageLoader::State : std::enable_shared_from_this<ImageLoader::State> {
    struct Pending {
        HttpRequestPtr request;
        std::vector<std::weak_ptr<ImageLoaderObserver>> observers;
    };
    size_t memoryLimit = kDefaultMemoryBytes;
    uint64_t maxPixels = kOutsidePicturePixels;
    // Most recently used first; memoryBytes is the sum of their byte counts.
    std::list<std::pair<std::string, ImagePtr>> memory;
    size_t memoryBytes = 0;
    std::map<std::string, Pending> pending;
    size_t started = 0;
    // Last, so that it goes first: no answer comes once the rest is being torn down.
    PictureAsks decodes;

    ImagePtr lookup(const std::string& url) {
        // A linear search by URL, so each lookup costs time in proportion to the number of cached
        // pictures.
        auto it = std::find_if(memory.begin(), memory.end(), [&](const auto& e) { return e.first == url; });
        if (it == memory.end()) return nullptr;
        // splice moves the hit to the front without copying it, so the tail always holds the least
        // recently used picture for eviction.
        memory.splice(memory.begin(), memory, it);
        return memory.front().second;
    }

    void forget(std::list<std::pair<std::string, ImagePtr>>::iterator it) {
        memoryBytes -= it->second->byteCount();
        memory.erase(it);
    }

    // The oldest pictures go until the rest fit; one larger than the whole limit is not kept.
    void remember(const std::string& url, const ImagePtr& image) {
        auto old = std::find_if(memory.begin(), memory.end(), [&](const auto& e) { return e.first == url; });
        // A picture already cached under this URL is removed first, so memoryBytes stays the sum
        // of the list's byte counts.
        if (old != memory.end()) forget(old);
        memory.emplace_front(url, image);
        // For example, with a limit of 10 and cached pictures of 4 and 4 bytes, adding 5 makes 13,
        // so the oldest 4 goes and 9 bytes remain.
        memoryBytes += image->byteCount();
        while (!memory.empty() && memoryBytes > memoryLimit) forget(std::prev(memory.end()));
    }

    void start(const std::string& url) {
        auto request = HttpRequest::create(url);
        request->setTimeOutSeconds(kTimeOutSeconds);
        request->setMaxDownloadBytes(kMaxPictureBytes);
        // The callbacks hold only a weak reference, so a reply that arrives after the loader's
        // state is gone does nothing.
        std::weak_ptr<State> weak = weak_from_this();
        request->setCompletionCallback([weak, url](HttpRequest& r) {
            auto self = weak.lock();
            if (!self) return;
            if (r.responseStatusCode() != 200) {
                self->finish(url, nullptr);
                return;
            }
            PictureWish wish;
            wish.maxPixels = self->maxPixels;
            // The answer comes only while the loader's state lives (it holds the asks).
            State* state = self.get();
            // The URL is passed as the slot, so drop can cancel this decode by URL.
            self->decodes.ask(PictureSource::fromBytes(r.responseData(), url), wish,
                              [state, url](const ImagePtr& image) { state->finish(url, image); }, url);
        });
        request->setFailedCallback([weak, url](HttpRequest&) {
            if (auto self = weak.lock()) self->finish(url, nullptr);
        });
        // imageForURL may already have created this entry with its observers, so only the request
        // is filled in here.
        pending[url].request = request;
        ++started;
        request->startAsynchronous();
    }

    void finish(const std::string& url, const ImagePtr& image) {
        auto it = pending.find(url);
        if (it == pending.end()) return;  // every observer gave up meanwhile
        // The observers are moved out and the entry is erased before any of them is told, so an
        // observer that asks for the same URL inside its callback starts a new download.
        auto observers = std::move(it->second.observers);
        pending.erase(it);
        if (image) remember(url, image);
        else Log::info("image loader: no picture at " + url);
        for (auto& w : observers) {
            auto o = w.lock();
            if (!o) continue;
            if (image) o->imageLoaderDidLoad(url, image);
            else o->imageLoaderDidFail(url);
        }
    }

    void drop(const std::string& url, const ImageLoaderObserver* observer) {
        auto it = pending.find(url);
        if (it == pending.end()) return;
        auto& obs = it->second.observers;
        obs.erase(std::remove_if(obs.begin(), obs.end(),
                                 [&](const auto& w) {
                                     auto o = w.lock();
                                     // Expired observers are pruned here as well, and the given
                                     // observer is matched by its address.
                                     return !o || o.get() == observer;
                                 }),
                  obs.end());
        if (obs.empty()) {
            // Once the entry is gone, a late finish for this URL finds nothing and returns.
            it->second.request->cancel();
            pending.erase(it);
            decodes.cancel(url);
        }
    }
};

ImageLoader& ImageLoader::shared() {
    static ImageLoader* loader = new ImageLoader();  // never destroyed: reports may be queued at exit
    return *loader;
}

ImageLoader::ImageLoader(size_t memoryBytes, uint64_t maxPixels) : state_(std::make_shared<State>()) {
    state_->memoryLimit = memoryBytes;
    state_->maxPixels = maxPixels;
}

ImageLoader::~ImageLoader() {
    // Only the requests are cancelled; any callback that still runs finds its weak reference
    // expired.
    for (auto& [url, p] : state_->pending) p.request->cancel();
}

ImagePtr ImageLoader::imageForURL(const std::string& url, const std::weak_ptr<ImageLoaderObserver>& observer) {
    if (url.empty()) return nullptr;
    if (auto image = state_->lookup(url)) return image;
    auto o = observer.lock();
    // Checked before operator[] creates the entry. An entry with no live observer still starts a
    // download, and its picture is cached.
    bool fresh = !state_->pending.count(url);
    auto& p = state_->pending[url];
    if (o) {
        // An observer that is already waiting is not added twice, so it is told only once.
        bool known = std::any_of(p.observers.begin(), p.observers.end(),
                                 [&](const auto& w) { return w.lock() == o; });
        if (!known) p.observers.push_back(observer);
    }
    if (fresh) state_->start(url);
    return nullptr;
}

ImagePtr ImageLoader::cachedImage(const std::string& url) const { return state_->lookup(url); }

void ImageLoader::cancelLoadForURL(const std::string& url, const ImageLoaderObserver* observer) {
    state_->drop(url, observer);
}

void ImageLoader::cancelAllFor(const ImageLoaderObserver* observer) {
    std::vector<std::string> urls;
    // The URLs are copied first, because drop erases entries from pending while they are being
    // visited.
    for (auto& [url, p] : state_->pending) urls.push_back(url);
    for (auto& url : urls) state_->drop(url, observer);
}

size_t ImageLoader::activeCount() const { return state_->pending.size(); }
size_t ImageLoader::startedCount() const { return state_->started; }
size_t ImageLoader::memoryBytes() const { return state_->memoryBytes; }
void ImageLoader::clearMemory() {
    // Downloads still pending are not touched, and their pictures are cached when they finish.
    state_->memory.clear();
    state_->memoryBytes = 0;
}

}  // namespace kit
