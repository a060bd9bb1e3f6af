/*
 * Applies a strip item's effect, colour and frame choices to a photo view off the main thread.
 * startWorker copies everything a worker needs into a Pass, numbers it, records it as the photo
 * view's latest pass, may show a progress overlay, and posts compute to the worker pool. compute
 * works on pictures only and fills an Outcome, which finish applies on the main thread. Only the
 * latest pass on a photo view may change what that view shows. SharedPictures is a mutex-guarded
 * map of pictures that a Pass reaches through weak pointers.
 */
#include "Classes/beauty_view/BaseImageView.h"

#include <algorithm>
#include <cstdio>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/widgets/ImageUtilView.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"

namespace {

// Measures in pixels, not points; the layouts below divide these sizes by 640.
kit::Size pixels(const kit::ImagePtr& picture) {
    return kit::Size(picture->pixelWidth(), picture->pixelHeight());
}

// The latest pass started on each photo view; main thread only.
std::vector<std::pair<std::weak_ptr<kit::View>, uint64_t>>& latestPasses() {
    // Views are held weakly, so an entry never keeps a closed photo view alive.
    static std::vector<std::pair<std::weak_ptr<kit::View>, uint64_t>> passes;
    return passes;
}

uint64_t& passCounter() {
    // Ids start at 1 and only grow, so the default id 0 of a Pass never matches a recorded pass.
    static uint64_t counter = 0;
    return counter;
}

void markLatest(const std::shared_ptr<kit::View>& photoView, uint64_t id) {
    auto& passes = latestPasses();
    // Entries of destroyed views are dropped on each mark, so the list holds at most one entry per
    // live view.
    std::erase_if(passes, [](const auto& p) { return p.first.expired(); });
    for (auto& p : passes)
        if (p.first.lock() == photoView) {
            p.second = id;
            return;
        }
    passes.emplace_back(photoView, id);
}

bool isLatest(const std::shared_ptr<kit::View>& photoView, uint64_t id) {
    for (const auto& p : latestPasses())
        if (p.first.lock() == photoView) return p.second == id;
    // A view with no recorded pass counts as not latest, so a result for it is dropped.
    return false;
}

std::mutex gateMutex;  // guards passGate
// Set by tests through setPassGate; each worker calls it with the item id before computing.
std::function<void(const std::string&)> passGate;

std::string format(const char* pattern, double a, double b) {
    char text[96];
    // snprintf cuts the text to 95 characters plus the NUL. Example: "%f,%f" with 640 and 480
    // gives "640.000000,480.000000".
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

}  // namespace

// --- shared pictures

kit::ImagePtr SharedPictures::get(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = pictures_.find(key);
    return it == pictures_.end() ? nullptr : it->second;
}

void SharedPictures::set(const std::string& key, kit::ImagePtr picture) {
    std::lock_guard lock(mutex_);
    // Storing nullptr erases the key, so get never returns a stored null.
    if (picture) {
        pictures_[key] = std::move(picture);
    } else {
        pictures_.erase(key);
    }
}

void SharedPictures::erase(const std::string& key) {
    std::lock_guard lock(mutex_);
    pictures_.erase(key);
}

// --- the pass: what a worker is handed and what it hands back

struct BaseImageView::Pass {
    Worker worker = Worker::Single;
    std::string item;
    Keys keys;
    // Compared with the photo view's latest recorded id in finish.
    uint64_t id = 0;
    kit::ImagePtr picture;
    kit::Size viewSize;
    // What the photo view showed when the pass started; the frame lookup receives it.
    kit::ImagePtr current;
    std::weak_ptr<SharedPictures> imageDic, colorImageDic;
    // The view's flag; when it reads true, compute marks the outcome abandoned.
    std::shared_ptr<const std::atomic<bool>> abandoned;
    // The multi-photo worker's container, its photos' sizes and its photos.
    std::weak_ptr<kit::View> container;
    std::vector<kit::Size> tileSizes;
    std::vector<kit::ImagePtr> tilePhotos;
};

struct BaseImageView::Outcome {
    // When true, finish only dismisses the overlay and applies nothing.
    bool abandoned = false;
    kit::ImagePtr result;
    kit::ImagePtr framePicture;
    bool showsFrame = false;  // the frame overlay takes framePicture (none clears it)
    bool layout = false;      // the frame layout for framePicture's size
    // One result per tile of the multi-photo container, nullptr where a tile had no photo.
    std::vector<kit::ImagePtr> tiles;
};

void BaseImageView::setPassGate(std::function<void(const std::string&)> gate) {
    std::lock_guard lock(gateMutex);
    passGate = std::move(gate);
}

BaseImageView::BaseImageView(kit::ImagePtr image) : kit::ImageView(std::move(image)) {
    setUserInteractionEnabled(true);
}

BaseImageView::~BaseImageView() = default;

void BaseImageView::setButtonArray(std::weak_ptr<ItemMarks> special, std::weak_ptr<ItemMarks> colour,
                                   std::weak_ptr<ItemMarks> frame) {
    buttonArray = std::move(special);
    colorArray = std::move(colour);
    frameArray = std::move(frame);
}

// The argument is ignored; img always takes the "origin" picture from the shared map.
void BaseImageView::setImage1(const kit::ImagePtr&) { img = origin(); }

kit::ImagePtr BaseImageView::origin() const {
    auto pictures = imageDic.lock();
    // nullptr when the map is gone or holds no "origin".
    return pictures ? pictures->get("origin") : nullptr;
}

void BaseImageView::addBorder() {
    setClipsToBounds(true);
    layer().cornerRadius = 5;
    layer().borderWidth = 0;
}

kit::ImagePtr BaseImageView::dealImageWithSpecial(const std::string& special, const std::string& colour,
                                                  const std::string& frame, const kit::ImagePtr& picture) {
    if (!picture) return nullptr;
    return dealImagePart::afterDealImageWithSpecialColorFrame(picture, special, colour, frame, picture->size());
}

std::shared_ptr<BaseImageView::Slots> BaseImageView::slots(size_t needed) const {
    auto list = effectArray.lock();
    // needed is a count of slots, so using slot s needs needed = s + 1.
    if (!list || list->size() < needed) {
        kit::Log::warning("strip item " + imgStringId + ": the effect slots are gone or short");
        return nullptr;
    }
    return list;
}

void BaseImageView::touchItem(size_t slot, const std::weak_ptr<ItemMarks>& siblings, const char* who) {
    auto list = slots(slot + 1);
    if (!list) return;
    // Choosing the item already in the slot changes nothing and starts no pass.
    if ((*list)[slot] == imgStringId) return;
    auto marks = siblings.lock();
    if (!marks) {
        kit::Log::warning(std::string(who) + " " + imgStringId + ": the item marks are gone");
        return;
    }
    for (const auto& [key, mark] : *marks)
        if (mark) mark->setHidden(true);
    if (auto mark = button.lock()) mark->setHidden(false);
    (*list)[slot] = imgStringId;
    pass();
}

bool BaseImageView::isMultiPhoto() const {
    auto photo = uiimageView.lock();
    // Any subview makes the photo view multi-photo; startWorker then takes its first subview as
    // the tile container.
    return photo && !photo->subviews().empty();
}

void BaseImageView::dealImage() {
    auto list = effectArray.lock();
    // Exactly four slots are required; the keys are taken from slots 1, 0 and 2 in that order, and
    // slot 3 is not read here.
    if (!list || list->size() != 4) return;
    const Keys keys{(*list)[1], (*list)[0], (*list)[2]};
    const Worker worker = isMultiPhoto() ? Worker::Multi : Worker::Single;
    startWorker(worker, keys, origin(), true);
}

void BaseImageView::showNow(const kit::ImagePtr& picture) {
    if (auto photo = uiimageView.lock()) photo->setImage(picture);
}

bool BaseImageView::startWorker(Worker worker, const Keys& keys, const kit::ImagePtr& picture, bool withOverlay) {
    auto photo = uiimageView.lock();
    auto me = std::static_pointer_cast<BaseImageView>(self());
    if (!photo || !me) {
        kit::Log::warning("strip item " + imgStringId + ": no photo view to process");
        // Having no photo view counts as success; only a refused post returns false.
        return true;
    }
    auto pass = std::make_shared<Pass>();
    pass->worker = worker;
    pass->item = imgStringId;
    pass->keys = keys;
    pass->picture = picture;
    // Size and current image are read here on the main thread, because the worker may touch
    // pictures only.
    pass->viewSize = photo->bounds().size;
    pass->current = photo->image();
    pass->imageDic = imageDic;
    pass->colorImageDic = colorImageDic;
    pass->abandoned = memoryLeak;
    if (worker == Worker::Multi) {
        // Tile sizes and photos are copied by index; a tile with no matching entry in cameraArray
        // gets nullptr and keeps its picture in finish.
        auto container = photo->subviews().front();
        pass->container = container;
        auto photos = cameraArray.lock();
        for (size_t i = 0; i < container->subviews().size(); ++i) {
            pass->tileSizes.push_back(container->subviews()[i]->frame().size);
            pass->tilePhotos.push_back(photos && i < photos->size() ? (*photos)[i] : nullptr);
        }
    }
    // The pass is marked latest before it is posted, so any pass still running on this photo view
    // is stale from now on.
    pass->id = ++passCounter();
    markLatest(photo, pass->id);
    ++passesStarted_;
    std::shared_ptr<kit::View> overlay;
    // The overlay is stored in alterView_ and also captured by the task, so finish can dismiss
    // this overlay even after a later pass has replaced alterView_.
    if (withOverlay) overlay = alterView_ = dealImagePart::showProgressView();

    std::weak_ptr<BaseImageView> weak = me;
    const bool posted = kit::WorkerPool::shared().post([weak, pass, overlay]() mutable {
        // The gate is copied under the lock and called outside it, because it may block while a
        // test waits.
        std::function<void(const std::string&)> gate;
        {
            std::lock_guard lock(gateMutex);
            gate = passGate;
        }
        if (gate) gate(pass->item);
        Outcome outcome = compute(*pass);
        // The outcome moves to the main thread; if the view is gone by then, only the overlay is
        // dismissed.
        kit::RunLoop::main().post([weak, pass, overlay = std::move(overlay), outcome = std::move(outcome)]() mutable {
            if (auto item = weak.lock()) {
                item->finish(*pass, std::move(outcome), std::move(overlay));
            } else {
                dealImagePart::dismissProgressionAlter(overlay);
            }
        });
    });
    if (!posted) {
        if (overlay == alterView_) alterView_.reset();
        // A refused post dismisses the overlay at once; alterView_ is cleared only if it still
        // names this overlay.
        dealImagePart::dismissProgressionAlter(overlay);
        return false;
    }
    return true;
}

// --- the workers (any thread: pictures only)

BaseImageView::Outcome BaseImageView::compute(const Pass& pass) {
    Outcome out;
    // Checked only between steps; a library call already running cannot be stopped.
    auto abandoned = [&] { return pass.abandoned && pass.abandoned->load(); };
    const std::string& none = kNone;
    switch (pass.worker) {
        case Worker::Single: {
            kit::Log::info("colorIndex=" + pass.keys.colour);
            if (abandoned()) break;
            out.showsFrame = true;
            out.framePicture = dealImagePart::getVEXAFrame(pass.keys.frame, pass.current, pass.viewSize);
            // Without a frame picture, the original picture is shown as is, and showsFrame clears
            // the overlay.
            if (!out.framePicture) {
                out.result = pass.picture;
                break;
            }
            out.result = dealImagePart::afterDealImageWithSpecialColorFrame(pass.picture, pass.keys.special,
                                                                           pass.keys.colour, none, pass.viewSize);
            auto pictures = pass.imageDic.lock();
            auto colours = pass.colorImageDic.lock();
            // Once the view has closed, the shared maps are gone and the result has nowhere to be
            // stored, so the outcome is abandoned.
            if (!pictures || !colours) {
                out.abandoned = true;
                return out;
            }
            pictures->set("color", out.result);
            // Also stored under the colour key, which the frame worker checks first.
            colours->set(pass.keys.colour, out.result);
            kit::Log::info(format("framw:%f,%f", pixels(out.framePicture).height, pixels(out.framePicture).width));
            out.layout = true;
            break;
        }
        case Worker::Frame: {
            kit::Log::info("frameIndex=" + pass.keys.frame);
            auto pictures = pass.imageDic.lock();
            auto colours = pass.colorImageDic.lock();
            if (!pictures || !colours) {
                out.abandoned = true;
                return out;
            }
            // Lookup order: the result stored for this colour, then the last "color" result, then
            // a fresh colour pass that is stored as "color".
            kit::ImagePtr base = colours->get(pass.keys.colour);
            if (!base) base = pictures->get("color");
            if (!base) {
                base = dealImagePart::afterDealImageWithSpecialColorFrame(pass.picture, none, pass.keys.colour, none,
                                                                         pass.viewSize);
                pictures->set("color", base);
            }
            out.showsFrame = true;
            out.framePicture = dealImagePart::getVEXAFrame(pass.keys.frame, pass.current, pass.viewSize);
            if (out.framePicture) {
                out.layout = true;
                out.result = base;
            } else {
                // Without a frame overlay, the frame is drawn into the picture itself, at the
                // picture's own size.
                out.result = base ? dealImagePart::afterDealImageWithFrame(base, pass.keys.frame, base->size()) : nullptr;
            }
            break;
        }
        case Worker::Multi: {
            for (size_t i = 0; i < pass.tileSizes.size(); ++i) {
                // tilePhotos and tileSizes have the same length because startWorker fills them
                // together.
                const auto& photo = pass.tilePhotos[i];
                out.tiles.push_back(photo ? dealImagePart::afterDealImageWithSpecialColorFrame(
                                                photo, pass.keys.special, pass.keys.colour, none, pass.tileSizes[i])
                                          : nullptr);
            }
            // The frame is looked up with no current picture, because the multi-photo view shows a
            // rendered composite.
            out.framePicture = dealImagePart::getVEXAFrame(pass.keys.frame, nullptr, pass.viewSize);
            break;
        }
        case Worker::Colour:
            kit::Log::info("colorIndex=" + pass.keys.colour);
            out.result = dealImagePart::afterDealImageWithColor(pass.picture, pass.keys.colour);
            break;
    }
    // Checked again after the work, so a view abandoned during it drops the outcome.
    if (abandoned()) out.abandoned = true;
    return out;
}

// --- the finishing step (main thread)

void BaseImageView::finish(const Pass& pass, Outcome outcome, std::shared_ptr<kit::View> overlay) {
    // The overlay is dismissed before any early return, so a dropped outcome never leaves a
    // progress view on screen.
    if (overlay && overlay == alterView_) alterView_.reset();
    dealImagePart::dismissProgressionAlter(overlay);
    if (outcome.abandoned || isAbandoned()) return;
    auto photo = uiimageView.lock();
    // An older pass on this photo view: the newer one decides what it shows.
    if (!photo || !isLatest(photo, pass.id)) return;
    if (pass.worker == Worker::Multi) {
        applyMultiPhoto(pass, outcome);
        return;
    }
    if (outcome.showsFrame)
        if (auto overlayView = frameImageView.lock()) overlayView->setImage(outcome.framePicture);
    // layout is set only when a frame picture was found, so the resize runs only for an overlay
    // frame.
    if (outcome.layout && outcome.framePicture) applyFrameLayout(pixels(outcome.framePicture));
    photo->setImage(outcome.result);
}

// Example: a 1280x640 frame is wider than high and gives 320x160; a 480x640 frame is higher and
// gives 319.5x426; equal sides keep 320x320. allView is resized about its old centre, the overlay
// takes the same frame, and the photo is centred on it.
void BaseImageView::applyFrameLayout(kit::Size frame) {
    auto photo = uiimageView.lock();
    auto all = allView.lock();
    auto overlay = frameImageView.lock();
    if (!photo || !all || !overlay) return;
    // Autoresizing is off while allView changes, so the photo view is not dragged along; the
    // margin mask is set again afterwards.
    photo->setAutoresizingMask(kit::Autoresizing::None);
    const double w = frame.width, h = frame.height;
    kit::Size size{320, 320};
    if (w > h) size = {320, h / 640 * 320};
    if (h > w) size = {w / 640 * 426, 426};
    const kit::Point centre = all->center();
    all->setFrame(kit::Rect(0, 0, size.width, size.height));
    all->setCenter(centre);
    overlay->setFrame(all->frame());
    photo->setCenter(overlay->center());
    photo->setAutoresizingMask(kit::Autoresizing::FlexibleLeftMargin);
}

// Scales the tile container up, renders it to one picture shown in the photo view, sizes allView
// and the overlay from the frame picture, and then restores every frame it changed.
void BaseImageView::applyMultiPhoto(const Pass& pass, Outcome& outcome) {
    auto photo = uiimageView.lock();
    auto container = pass.container.lock();
    if (!photo || !container) return;
    const auto subs = container->subviews();
    std::vector<kit::Rect> remembered;
    for (size_t i = 0; i < subs.size(); ++i) {
        if (auto* tile = dynamic_cast<kit::ImageView*>(subs[i].get()); tile && i < outcome.tiles.size() && outcome.tiles[i])
            tile->setImage(outcome.tiles[i]);
        // Frames are saved so the layout can be put back after the render.
        remembered.push_back(subs[i]->frame());
    }
    const kit::Rect containerFrame = container->frame();
    // k = 1280/620, about 2.065. Each tile is moved relative to the container's origin and scaled,
    // so the container drawn at 0,0 covers the scaled size.
    const double k = 2.0 * 640 / 620;
    const double cx = containerFrame.x(), cy = containerFrame.y();
    for (const auto& sub : subs) {
        const kit::Rect f = sub->frame();
        sub->setFrame(kit::Rect((f.x() - cx) * k, (f.y() - cy) * k, f.width() * k, f.height() * k));
    }
    const kit::Size scaled{containerFrame.width() * k, containerFrame.height() * k};
    container->setFrame(kit::Rect(0, 0, scaled.width, scaled.height));
    kit::ImagePtr rendered = ImageUtilView::ViewToImage(container, scaled);
    photo->setImage(rendered);
    auto overlay = frameImageView.lock();
    if (overlay) overlay->setImage(outcome.framePicture);
    auto all = allView.lock();
    if (all && overlay && outcome.framePicture) {
        const kit::Point centre = all->center();
        const kit::Size f = pixels(outcome.framePicture);
        // Example: a 640x800 pixel frame picture gives allView 310x387.5.
        all->setFrame(kit::Rect(0, 0, f.width / 640 * 310, f.height / 640 * 310));
        all->setCenter(centre);
        overlay->setFrame(all->frame());
    }
    // The photo view is sized from the rendered picture's pixels in the same 310-per-640 ratio.
    if (rendered) photo->setFrame(kit::Rect(0, 0, pixels(rendered).width / 640 * 310, pixels(rendered).height / 640 * 310));
    for (size_t i = 0; i < subs.size(); ++i) subs[i]->setFrame(remembered[i]);
    container->setFrame(containerFrame);
    // After the composite is shown, every subview of the photo view, including the tile container,
    // is hidden.
    for (const auto& sub : photo->subviews()) sub->setHidden(true);
    photo->setHidden(false);
}
