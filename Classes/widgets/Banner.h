#pragma once
// The ad bar: a 320 x 50 picture along the bottom of a screen for an ad slot, one per process.
// The zone-ad list is loaded once (when first needed) and reused; a screen asks for its slot
// and the bar slides in once the slot's picture is in the disk cache and decoded (off the main
// thread). Pictures are fetched asynchronously, retried after 0.1 s and then at doubling
// delays, at most kMaxPictureTries times per show. A screen holds at most one bar.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/net/OutsidePictures.h"

namespace kit {
class HttpRequest;
class Image;
class Timer;
class ViewController;
}  // namespace kit
class ExButton;

class Banner {
public:
    using Entry = std::map<std::string, std::string>;  // "ad-id", "click-url", "image-url", "date"

    static constexpr double kWidth = 320;
    static constexpr double kHeight = 50;
    static constexpr int kTag = 777;
    static constexpr int kMaxPictureTries = 5;
    static constexpr double kFirstRetrySeconds = 0.1;
    static constexpr const char* kListPath = "/dedide/dodoziva/MobileAPI/Ad/zone_ads.php?ctype=tamsel_iphone";

    // Made on first use (thread-safe); everything else runs on the main thread.
    static Banner& currentBanner();

    void showInViewcontroller(const std::shared_ptr<kit::ViewController>& screen, const std::string& aidKey);
    void cancelShowBanner();
    void downloadAd();
    void show();
    void bannerAppears();
    void bannerHides();
    void onClickAd(const ExButton& button);
    void closeAd();
    void resetBanner();

    std::shared_ptr<kit::ViewController> screen() const { return screen_.lock(); }
    std::string aidKey() const { return aid_; }
    const std::vector<Entry>& bannerArray() const { return bannerArray_; }
    bool isDownloading() const { return isDownloading_; }
    // Picture fetches that failed since the last show request.
    int failedPictureFetches() const { return pictureTries_; }
    bool readyForShowing = true;
    // The list's address: the cellular API host.
    static std::string listUrl();
    // The user default of a slot's last touched or closed ad date.
    static std::string dateKey(const std::string& aid) { return "ad_" + aid; }

private:
    Banner() = default;
    void requestFinished(kit::HttpRequest& r);
    void requestFailed();
    void queueShow();
    // Starts the picture's fetch unless one runs; show() runs again when it ends.
    void fetchPicture(const std::string& url);
    void pictureFailed();
    // The bar on the screen, with the picture decoded for it.
    void place(kit::ViewController& target, const std::string& click, const std::shared_ptr<const kit::Image>& picture);
    void recordDate();

    std::weak_ptr<kit::ViewController> screen_;
    std::string aid_;
    std::vector<Entry> bannerArray_;
    std::shared_ptr<kit::HttpRequest> bannerReq_;
    std::shared_ptr<kit::HttpRequest> pictureReq_;
    std::shared_ptr<kit::Timer> timer1_;
    std::shared_ptr<kit::Timer> retryTimer_;
    bool isDownloading_ = false;
    int pictureTries_ = 0;  // failed fetches since the last show request
    kit::PictureAsks picture_;  // the latest show's picture: a new show or a cancel drops the one before
};
