/*
 * Shows one ad picture per screen slot. showInViewcontroller keeps the screen (weakly) and the
 * slot, then queues show() or starts the list download, whose end queues show() for the waiting
 * screen. show() takes the slot's first entry: an uncached picture goes to fetchPicture, which
 * stores it and calls show() again, with failures retried through pictureFailed; a cached one
 * decodes through picture_, and place() adds the bar below the view for bannerAppears to slide up.
 * Touching or closing the ad records its date under dateKey.
 */
#include "Classes/widgets/Banner.h"

#include <cmath>

#include "Classes/base/ImageCache.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/base/ShownPicture.h"
#include "Classes/widgets/QueltActionSheet.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/DiskCache.h"
#include "kit/net/HttpRequest.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Application.h"
#include "kit/ui/ViewController.h"

using kit::HttpRequest;

namespace {

// The one disk-cache key per address, so the copy fetchPicture stores is the one show() removes
// when it fails to decode.
std::string key(const std::string& url) { return ImageCache::keyFor(url); }

}  // namespace

Banner& Banner::currentBanner() {
    // Never deleted, so `this` captured by request, timer and decode callbacks stays valid for the
    // process.
    static Banner* banner = new Banner();  // lives for the process; static init is thread-safe
    return *banner;
}

std::string Banner::listUrl() { return NetworkUtils::creatRequestWWAN("Ad/zone_ads.php?ctype=tamsel_iphone"); }

void Banner::showInViewcontroller(const std::shared_ptr<kit::ViewController>& screen, const std::string& aidKey) {
    // Drops the previous show's pending decode and resets the retry count, so every show request
    // gets its own kMaxPictureTries.
    picture_.cancelAll();
    screen_ = screen;
    aid_ = aidKey;
    pictureTries_ = 0;
    // While a download is already running nothing starts here; its completion sees the newly set
    // screen and shows for it.
    if (!bannerArray_.empty() && readyForShowing) queueShow();
    else if (bannerArray_.empty() && !isDownloading_) downloadAd();
}

void Banner::cancelShowBanner() {
    picture_.cancelAll();
    screen_.reset();
    aid_.clear();
    // Stopped so a waiting retry does not fetch for a screen that no longer asked.
    if (retryTimer_) retryTimer_->invalidate();
    retryTimer_.reset();
}

void Banner::downloadAd() {
    if (isDownloading_) return;
    isDownloading_ = true;
    // isDownloading_ is already false here, so a request still held is one that ended or was
    // dropped by resetBanner.
    if (bannerReq_) bannerReq_->cancel();
    bannerReq_ = HttpRequest::create(listUrl());
    bannerReq_->setTimeOutSeconds(60);
    // One timeout retry: at most two 60 s attempts before requestFailed.
    bannerReq_->setNumberOfTimesToRetryOnTimeout(1);
    bannerReq_->setCompletionCallback([this](HttpRequest& r) { requestFinished(r); });
    bannerReq_->setFailedCallback([this](HttpRequest&) { requestFailed(); });
    bannerReq_->startAsynchronous();
}

void Banner::requestFailed() {
    isDownloading_ = false;
    // Whatever list was loaded earlier is still shown.
    if (screen() && readyForShowing) queueShow();
}

void Banner::requestFinished(HttpRequest& r) {
    isDownloading_ = false;
    if (!r.error() && r.responseStatusCode() == 200 && !r.responseData().empty()) {
        if (auto doc = ShellXml::parse(r.responseData())) {
            auto result = doc->root().childText("result");
            if (result && *result == "0000") {
                for (const auto& ad : doc->selectNodes("//xml/ad")) {
                    // The reply's "file-url" is kept as "image-url"; the date may stay empty.
                    Entry e{{"ad-id", ad.childText("ad-id").value_or("")},
                            {"click-url", ad.childText("click-url").value_or("")},
                            {"image-url", ad.childText("file-url").value_or("")},
                            {"date", ad.childText("date").value_or("")}};
                    if (e["ad-id"].empty() || e["click-url"].empty() || e["image-url"].empty()) continue;
                    bannerArray_.push_back(std::move(e));
                }
            }
        } else {
            kit::Log::info("ad list: the reply is not XML");
        }
    }
    // Reached whether or not the reply parsed, so a waiting screen gets the list as it now stands.
    if (screen() && readyForShowing) queueShow();
}

void Banner::queueShow() {
    // show() touches views, so it always runs on the main thread.
    kit::performOnMainThread([this] { show(); });
}

void Banner::show() {
    auto target = screen();
    if (bannerArray_.empty() || !target) return;
    const auto& view = target->view();
    if (view->viewWithTag(kTag)) return;  // one bar per screen
    // Read, not acted on: whether a dismissed ad should stay hidden is not settled.
    (void)kit::UserDefaults::standard().stringForKey(dateKey(aid_));
    for (const auto& e : bannerArray_) {
        // Only the first entry of the slot is used: each branch below returns.
        if (e.at("ad-id") != aid_ || e.at("click-url").empty()) continue;
        const std::string url = e.at("image-url");
        if (!ImageCache::hasCacheImage(url)) {
            // No bar this pass; the fetch's completion calls show() again.
            fetchPicture(url);
            return;
        }
        // The cached picture decodes off the main thread, at the bar's size; the bar comes in
        // once it has.
        std::weak_ptr<kit::ViewController> asker = target;
        ImageCache::getImageByCache(
            picture_, url, ShownPicture::wish({kWidth, kHeight}),
            [this, asker, url, click = e.at("click-url")](const kit::ImagePtr& picture) {
                auto screen = asker.lock();
                // The screen may have gone, or another screen may have asked since, while the
                // picture decoded; then the picture is dropped.
                if (!screen || this->screen() != screen) return;
                if (picture) {
                    place(*screen, click, picture);
                    return;
                }
                // A copy that does not decode is fetched again, within the tries.
                kit::DiskCache::shared().remove(key(url));
                pictureFailed();
            },
            "show");
        return;
    }
}

void Banner::place(kit::ViewController& target, const std::string& click, const kit::ImagePtr& picture) {
    const auto& view = target.view();
    // Checked again because a bar may have been placed between show's check and the end of the
    // decode.
    if (view->viewWithTag(kTag)) return;
    const double h = view->bounds().height();
    // Starts 20 points below the view's bottom edge: for a view 480 high at y 500, later moved to
    // 430 by bannerAppears.
    auto button = std::make_shared<ExButton>(kit::Rect(0, h + 20, kWidth, kHeight));
    button->setInfo({{"url", click}});
    button->setTag(kTag);
    button->setBackgroundColor(kit::Color::clear());
    button->setBackgroundImage(picture);
    // A raw pointer, so the button's own action holds no shared_ptr to the button.
    ExButton* raw = button.get();
    button->addAction([this, raw] { onClickAd(*raw); }, kit::ControlEvent::TouchUpInside);
    view->addSubview(button);
    view->bringSubviewToFront(button.get());
    // A one-shot timer, so the bar is in the view at its start frame before it moves up.
    timer1_ = kit::Timer::scheduled(kit::seconds(0.01), false, [this](kit::Timer&) { bannerAppears(); });
}

void Banner::fetchPicture(const std::string& url) {
    if (pictureReq_ && !pictureReq_->isFinished()) return;
    // While a retry waits, its own show() will start the fetch.
    if (retryTimer_ && retryTimer_->isValid()) return;
    pictureReq_ = HttpRequest::create(url);
    pictureReq_->setTimeOutSeconds(60);
    pictureReq_->setCompletionCallback([this, url](HttpRequest& r) {
        // Only a picture is kept: an error page never lands in the cache. Its header tells.
        if (r.responseStatusCode() == 200 && kit::isOutsidePicture(r.responseData())) {
            // Written on a worker; the picture is read from its bytes until then.
            kit::DiskCache::shared().storeDataInBackground(key(url), r.sharedResponseData());
            show();
            return;
        }
        pictureFailed();
    });
    pictureReq_->setFailedCallback([this](HttpRequest&) { pictureFailed(); });
    pictureReq_->startAsynchronous();
}

void Banner::pictureFailed() {
    ++pictureTries_;
    if (pictureTries_ >= kMaxPictureTries || !screen()) {
        kit::Log::info("ad picture: giving up for this show");
        return;
    }
    // Delays by failure count: 1 gives 0.1 s, 2 gives 0.2 s, 3 gives 0.4 s, 4 gives 0.8 s; the
    // fifth failure stops above.
    const double delay = kFirstRetrySeconds * std::pow(2.0, pictureTries_ - 1);
    retryTimer_ = kit::Timer::scheduled(kit::seconds(delay), false, [this](kit::Timer&) {
        // Cleared first so fetchPicture's waiting-retry check does not stop the fetch this show()
        // starts.
        retryTimer_.reset();
        show();
    });
}

void Banner::bannerAppears() {
    if (auto target = screen()) {
        const auto& view = target->view();
        if (kit::View* bar = view->viewWithTag(kTag)) {
            kit::ViewAnimation::beginAnimations("ShowBanner");
            kit::ViewAnimation::setAnimationDuration(0.01);
            kit::ViewAnimation::setAnimationCurve(kit::AnimationCurve::EaseInOut);
            bar->setFrame(kit::Rect(0, view->bounds().height() - kHeight, kWidth, kHeight));
            kit::ViewAnimation::commitAnimations();
        }
    }
    if (timer1_) timer1_->invalidate();
    timer1_.reset();
}

void Banner::bannerHides() {
    auto target = screen();
    if (!target) return;
    const auto& view = target->view();
    if (kit::View* bar = view->viewWithTag(kTag)) {
        kit::ViewAnimation::beginAnimations("HideBanner");
        kit::ViewAnimation::setAnimationDuration(2.5);
        kit::ViewAnimation::setAnimationCurve(kit::AnimationCurve::EaseInOut);
        // The bar is moved off screen, not removed, so show()'s tag check keeps a second bar off
        // this screen.
        bar->setFrame(kit::Rect(0, view->bounds().height() + 20, kWidth, kHeight));
        kit::ViewAnimation::commitAnimations();
    }
}

void Banner::recordDate() {
    auto& defaults = kit::UserDefaults::standard();
    for (const auto& e : bannerArray_)
        if (e.at("ad-id") == aid_) defaults.setString(dateKey(aid_), e.at("date"));
    defaults.synchronize();
}

void Banner::onClickAd(const ExButton& button) {
    recordDate();
    auto it = button.info().find("url");
    if (it == button.info().end()) return;
    const auto* url = std::any_cast<std::string>(&it->second);
    if (!url) return;
    // Only http or https addresses are opened; other schemes are ignored, though the date is
    // already recorded.
    if (url->rfind("http://", 0) == 0 || url->rfind("https://", 0) == 0) kit::Application::shared().openURL(*url);
}

void Banner::closeAd() {
    recordDate();
    bannerHides();
}

void Banner::resetBanner() {
    cancelShowBanner();
    bannerArray_.clear();
    // Cleared so downloadAd's guard lets the new download start.
    isDownloading_ = false;
    downloadAd();
}
