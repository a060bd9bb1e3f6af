#pragma once
// The home's campaign icon: the campaign list from the web host, each campaign's icon and
// full-screen picture cached, one playable campaign picked at random at every show; a touch
// asks the delegate to open the campaign's brand page. One per process, main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "kit/foundation/Clock.h"
#include "kit/graphics/Geometry.h"
#include "kit/net/OutsidePictures.h"

namespace kit {
class HttpRequest;
class Image;
class RequestQueue;
class ViewController;
}  // namespace kit

class FrontPageBannerDelegate {
public:
    virtual ~FrontPageBannerDelegate() = default;
    virtual void enterFullScreen(const std::map<std::string, std::string>& entry) = 0;
};

class FrontPageBanner {
public:
    using Entry = std::map<std::string, std::string>;
    static constexpr int kIconTag = 888;
    static constexpr int kCentreTag = 1001;
    static constexpr double kListLifetime = 604800;     // 7 days
    static constexpr double kPictureLifetime = 2592000;  // 30 days
    static constexpr double kReloadAfter = 300;
    // The icon's place on the home: the column right of the entries (a 96-point icon at half
    // size fills its width), no higher than the centre piece's lower parts allow on the small
    // screen. A larger icon is shrunk into it, its aspect kept.
    static constexpr double kIconMaxWidth = 48, kIconMaxHeight = 64;
    static constexpr const char* kListPath = "/topic/interface/tamsel_topic_list_iphone.php";

    static FrontPageBanner& currentBanner();

    void showInViewcontroller(const std::shared_ptr<kit::ViewController>& page,
                              std::weak_ptr<FrontPageBannerDelegate> delegate);
    void play();
    void playInRadom();
    bool canPlay(const Entry& entry) const;
    bool isAdExpire() const;
    void resetBanner();
    void cancelShowBanner();
    void getAdXml();
    void downloadAdXml();
    void downloadAdImg();
    void onClickAd(const Entry& entry);

    const std::vector<Entry>& bannerArray() const { return bannerArray_; }
    const std::vector<Entry>& readyBannerArray() const { return readyBannerArray_; }
    bool isAdXmlReady() const { return isAdXmlReady_; }
    bool isAdImgReady() const { return isAdImgReady_; }
    bool isDownloadingAdXml() const { return isDownloadingAdXml_; }
    // The random pick's source (tests give a fixed one).
    void setRandom(std::function<uint32_t()> r) { random_ = std::move(r); }
    static std::string listUrl();
    // The icon button's frame on a page of height H: half the icon's size, kept within the
    // icon's place, touching the right edge with its bottom 40 points up.
    static kit::Rect iconFrame(kit::Size icon, double H);
    // Whether "end_time" lies in the past: read in the full date and time style (zh_Hans_CN,
    // device zone) or in the service's own form; any other text never excludes.
    static bool hasEnded(const std::string& endTime, double now);
    // Entries of kind "3" and "4" of a reply; nothing when it is not XML. tracking gets the
    // ad_common_url text.
    static std::optional<std::vector<Entry>> parseList(const std::string& text, std::string* tracking);
    // Forgets everything, requests included.
    void clear();

private:
    FrontPageBanner();
    void requestFinished(kit::HttpRequest& r);
    void adopt(const std::vector<Entry>& entries);
    void imageDidFinish(kit::HttpRequest& r);
    void queueDidFinish();
    // The picked entry's icon, decoded off the main thread, on the page.
    void placeIcon(kit::ViewController& page, const Entry& entry, const std::shared_ptr<const kit::Image>& icon);
    static std::string pictureKey(const Entry& e);

    std::weak_ptr<kit::ViewController> target_;
    std::weak_ptr<FrontPageBannerDelegate> delegate_;
    std::vector<Entry> bannerArray_, readyBannerArray_;
    std::shared_ptr<kit::HttpRequest> bannerReq_;
    std::shared_ptr<kit::RequestQueue> queue_;
    std::optional<kit::Clock::TimePoint> adLoadTime_;
    bool isDownloadingAdXml_ = false, isDownloadingAdImg_ = false, isAdXmlReady_ = false, isAdImgReady_ = false;
    std::function<uint32_t()> random_;
    kit::PictureAsks icon_;  // the latest pick's icon: a new pick or a clear drops the one before
};
