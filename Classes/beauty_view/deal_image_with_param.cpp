/*
 * Runs a processing job in stages. The factories copy the settings, start() copies the editor's
 * stacks and the collage's image views, and runOnWorker posts the work to the pool. Single, splice
 * and superimposed jobs compute one image on a worker, then deliver it and end on the origin run
 * loop. Collage jobs go worker, origin (to set images and render the view), worker (special step),
 * then origin. Each closure holds a shared pointer to the job, keeping it alive until its last
 * closure runs.
 */
#include "Classes/beauty_view/deal_image_with_param.h"

#include "Classes/CameraNew/model/dealImagePart.h"
#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/View.h"

namespace {

// The no-effect key: every missing slot and every unused step argument uses it.
const std::string kNone = dealImagePart::kNoEffect;

}  // namespace

std::shared_ptr<deal_image_with_param> deal_image_with_param::with_settings(
    int light, int compare, int sharpen, int bh, float whitebalance, const std::vector<std::string>* effectArry,
    std::weak_ptr<vexa_camera_deal_img_delegate> deal_delegate, int type) {
    std::shared_ptr<deal_image_with_param> job(new deal_image_with_param);
    // The whole-number settings are stored as floats and turned back to int in toneStep.
    job->_light = float(light);
    job->_compare = float(compare);
    job->_sharpen = float(sharpen);
    job->_bh = float(bh);
    job->_whitebalance = whitebalance;
    if (effectArry) job->_effectArry = *effectArry;
    job->delegate_ = std::move(deal_delegate);
    job->_type = type;
    return job;
}

std::shared_ptr<deal_image_with_param> deal_image_with_param::init_with_img(
    kit::ImagePtr img, int light, int compare, int sharpen, int bh, float touming_vaule, float whitebalance,
    const std::vector<std::string>* effectArry, std::weak_ptr<vexa_camera_deal_img_delegate> deal_delegate, int type) {
    auto job = with_settings(light, compare, sharpen, bh, whitebalance, effectArry, std::move(deal_delegate), type);
    job->_img = std::move(img);
    job->_touming_value = touming_vaule;
    return job;
}

std::shared_ptr<deal_image_with_param> deal_image_with_param::init_with_view(
    std::shared_ptr<kit::View> view, int light, int compare, int sharpen, int bh, float whitebalance,
    const std::vector<std::string>* effectArry, std::weak_ptr<vexa_camera_deal_img_delegate> deal_delegate, int type,
    const std::vector<kit::ImagePtr>* img_arry) {
    auto job = with_settings(light, compare, sharpen, bh, whitebalance, effectArry, std::move(deal_delegate), type);
    job->_view = std::move(view);
    if (img_arry) job->_img_array = *img_arry;
    return job;
}

std::string deal_image_with_param::slot(size_t index) const {
    // Slot 0 is colour, 1 special and 2 frame, as the steps use them; for example, with two
    // entries, slot(2) gives kNone.
    return index < _effectArry.size() ? _effectArry[index] : kNone;
}

bool deal_image_with_param::start() {
    // A second call, or a type outside 1 to 4, returns false before any state changes.
    if (started_ || _type < kSingle || _type > kSuperimposed) return false;
    started_ = true;
    // Without an editor the stacks stay empty, so the non-stacked colour and special steps run,
    // and the colour runs at full opacity.
    if (auto editor = iphoneView_.lock()) {
        colorStack_ = editor->return_colorEffectArry();
        specialStack_ = editor->return_specialEffectArry();
        opacities_ = editor->get_special_alpha();
    }
    // Tiles are taken only when every subview has a photo; for example, 3 subviews with 2 photos
    // leave countsMatch_ false, and the job ends without delivering.
    if (_type == kCollageViews && _view && _view->subviews().size() == _img_array.size()) {
        countsMatch_ = true;
        for (const auto& sub : _view->subviews())
            tiles_.push_back(std::dynamic_pointer_cast<kit::ImageView>(sub));
    }
    _alert_view = dealImagePart::showProgressView();
    runOnWorker();
    return true;
}

void deal_image_with_param::runOnWorker() {
    // The closures own the job until its end step has run.
    auto self = shared_from_this();
    // Results are posted back to the run loop that called start; if that loop is gone, nothing is
    // posted.
    std::weak_ptr<kit::RunLoop> origin = kit::RunLoop::currentShared();
    auto onOrigin = [origin](std::function<void()> fn) {
        if (auto loop = origin.lock()) loop->post(std::move(fn));
    };
    bool posted = false;
    if (_type == kCollageViews) {
        if (!countsMatch_) {
            // Nothing to process, nothing delivered.
            deal_img_over();
            return;
        }
        // The photos are toned and coloured on a worker, then rendered into the view on the origin
        // loop because that touches views, then the special step runs on a worker again.
        posted = kit::WorkerPool::shared().post([self, onOrigin] {
            std::vector<kit::ImagePtr> photos = self->deal_view_photos();
            onOrigin([self, onOrigin, photos = std::move(photos)] {
                kit::ImagePtr rendered = self->deal_view_render(photos);
                bool again = kit::WorkerPool::shared().post([self, onOrigin, rendered] {
                    kit::ImagePtr result = self->deal_view_special(rendered);
                    onOrigin([self, result] {
                        self->deliver(result);
                        self->deal_img_over();
                    });
                });
                // If the second post is refused, the end step runs without any delivery.
                if (!again) self->deal_img_over();
            });
        });
    } else {
        posted = kit::WorkerPool::shared().post([self, onOrigin] {
            kit::ImagePtr result;
            // start() has already checked the type, so default here can only be kSuperimposed.
            switch (self->_type) {
                case kSingle: result = self->deal_img_food(); break;
                case kSplice: result = self->deal_img_pinjie(); break;
                default: result = self->deal_img_suerimposed(); break;
            }
            onOrigin([self, result] {
                self->deliver(result);
                self->deal_img_over();
            });
        });
    }
    // A refused first post ends the job at once: the overlay is dismissed and nothing is
    // delivered.
    if (!posted) {
        kit::Log::warning("the worker pool refused a processing job");
        deal_img_over();
    }
}

void deal_image_with_param::deliver(const kit::ImagePtr& result) {
    auto target = delegate_.lock();
    if (!target) return;
    switch (_type) {
        case kSingle: target->finished_img(result); break;
        case kCollageViews: target->finished_view(result); break;
        case kSplice: target->finished_pinjie(result); break;
        case kSuperimposed: target->finished_Superimposed(result); break;
        default: break;
    }
}

void deal_image_with_param::deal_img_over() {
    dealImagePart::dismissProgressionAlter(_alert_view);
    // Once the delegate is cleared, any later deliver on this job reaches nobody.
    delegate_.reset();
    _img.reset();
    _view.reset();
    _img_array.clear();
    _effectArry.clear();
    tiles_.clear();
}

kit::ImagePtr deal_image_with_param::toneStep(const kit::ImagePtr& photo) const {
    kit::ImagePtr toned =
        ImageUtil::changeBrightnessContrastSaturation2(photo, int(_light), int(_compare), _bh, int(_sharpen));
    // The brightness, contrast, saturation (_bh) and sharpen pass comes first, then white balance.
    return ImageFilter::whiteBalance(toned, _whitebalance);
}

kit::ImagePtr deal_image_with_param::deal_img_color_normal(const kit::ImagePtr& photo) const {
    // The single colour takes the last opacity; for example, opacities {0.3, 0.8} give 0.8, and an
    // empty list gives 1.
    const float alpha = opacities_.empty() ? 1.0f : opacities_.back();
    return dealImagePart::afterDealImageWithSpecialColorFrame(photo, kNone, slot(0), kNone, alpha);
}

kit::ImagePtr deal_image_with_param::deal_img_color_suerimposed(const kit::ImagePtr& photo) const {
    kit::ImagePtr out = photo;
    for (size_t i = 0; i < colorStack_.size(); ++i) {
        // An opacity list shorter than the stack leaves the rest at full strength.
        const float alpha = i < opacities_.size() ? opacities_[i] : 1.0f;
        // Each colour is applied over the previous result; for example, stack {a, b} with
        // opacities {0.5} applies a at 0.5, then b at 1.
        out = dealImagePart::afterDealImageWithSpecialColorFrame(out, kNone, colorStack_[i], kNone, alpha);
    }
    return out;
}

kit::ImagePtr deal_image_with_param::deal_img_special_normal(const kit::ImagePtr& photo) const {
    return dealImagePart::afterDealImageWithSpecialColorFrame(photo, slot(1), kNone, kNone);
}

kit::ImagePtr deal_image_with_param::deal_img_special_suerimposed(const kit::ImagePtr& photo) const {
    kit::ImagePtr out = photo;
    for (const std::string& key : specialStack_)
        out = dealImagePart::afterDealImageWithSpecialColorFrame(out, key, kNone, kNone);
    return out;
}

kit::ImagePtr deal_image_with_param::deal_img_food() const {
    if (!_img) return nullptr;
    kit::ImagePtr result = deal_img_color_normal(toneStep(_img));
    // A null result from processing falls back to the unprocessed photo.
    return result ? result : _img;
}

kit::ImagePtr deal_image_with_param::deal_img_pinjie() const {
    if (!_img) return nullptr;
    kit::ImagePtr result = dealImagePart::afterDealImageWithSpecialColorFrame(_img, kNone, kNone, slot(2));
    return result ? result : _img;
}

kit::ImagePtr deal_image_with_param::deal_img_suerimposed() const {
    if (!_img) return nullptr;
    kit::ImagePtr result = toneStep(_img);
    for (int i = 0; i < 4; ++i) result = dealImagePart::afterDealImageWithSpecialColorFrame(result, kNone, kNone, kNone);
    return result ? result : _img;
}

std::vector<kit::ImagePtr> deal_image_with_param::deal_view_photos() const {
    std::vector<kit::ImagePtr> out(tiles_.size());
    const bool stacked = jude_is_deal_color_superimposed();
    for (size_t i = 0; i < tiles_.size(); ++i) {
        if (!tiles_[i]) continue;  // not an image view: its photo is skipped too
        kit::ImagePtr toned = toneStep(_img_array[i]);
        // The stacked colours apply when the editor's colour stack had more than one entry at
        // start.
        out[i] = stacked ? deal_img_color_suerimposed(toned) : deal_img_color_normal(toned);
    }
    return out;
}

kit::ImagePtr deal_image_with_param::deal_view_render(const std::vector<kit::ImagePtr>& photos) {
    if (!_view) return nullptr;
    for (size_t i = 0; i < tiles_.size() && i < photos.size(); ++i)
        if (tiles_[i]) tiles_[i]->setImage(photos[i]);
    auto showAll = [this](bool shown) {
        _view->setHidden(!shown);
        for (const auto& sub : _view->subviews()) sub->setHidden(!shown);
    };
    // The view and its subviews are shown only for the 640 render, then hidden again.
    showAll(true);
    kit::ImagePtr rendered = dealImagePart::getImageFromView_640(_view.get());
    showAll(false);
    return rendered;
}

kit::ImagePtr deal_image_with_param::deal_view_special(const kit::ImagePtr& rendered) const {
    if (!rendered) return nullptr;
    // More than one special entry applies the whole stack; otherwise slot 1 is applied alone.
    return jude_is_deal_special_superimposed() ? deal_img_special_suerimposed(rendered)
                                               : deal_img_special_normal(rendered);
}
