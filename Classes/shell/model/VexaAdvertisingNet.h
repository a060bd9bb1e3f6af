#pragma once
// Fetches the current advertisement of one ad position from the community service and, when it
// is newer than the one the caller shows, downloads its picture into the Documents folder. The
// delegate learns the ad's date, link, local picture name and position, or that there is nothing
// new. One request at a time: each fetch or download cancels the one before it, and going away
// cancels the one in flight (no callback reaches a gone object).
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class HttpRequest;
}  // namespace kit

class VexaAdvertisingNetDelegate {
public:
    virtual ~VexaAdvertisingNetDelegate() = default;
    // Keys "AD_DATE", "AD_LINK", "AD_LOCAL_PIC" (a file name in Documents, or "" without picture)
    // and, for an object made with a position, "AD_POST_TYPE".
    virtual void getAdsInfoFinished(const std::map<std::string, std::string>& result) { (void)result; }
    // The position the object was made with (nothing for the general one).
    virtual void getAdsInfoFail(const std::optional<std::string>& posType) { (void)posType; }
};

class VexaAdvertisingNet {
public:
    static constexpr double kTimeOutSeconds = 90;
    static constexpr const char* kInfoPath = "Ad/vexa_camera_ads.php?ctype=iphone";

    // The general position.
    VexaAdvertisingNet();
    explicit VexaAdvertisingNet(std::string posType);
    ~VexaAdvertisingNet();
    VexaAdvertisingNet(const VexaAdvertisingNet&) = delete;
    VexaAdvertisingNet& operator=(const VexaAdvertisingNet&) = delete;

    // Asks for the position's ad; the caller's date is that of the ad it already shows.
    void get_vexacamera_ads_info(const std::string& bundleAdDate);
    // Downloads the ad's picture; nothing without a URL.
    void get_vexacamera_ads_pic(const std::optional<std::string>& url);

    void setDelegate(std::weak_ptr<VexaAdvertisingNetDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<VexaAdvertisingNetDelegate> delegate() const { return delegate_.lock(); }

    const std::string& err_msg() const { return err_msg_; }
    const std::string& ad_date() const { return ad_date_; }
    const std::string& ad_link() const { return ad_link_; }
    const std::string& ad_pic_url() const { return ad_pic_url_; }
    const std::string& bundle_ad_date() const { return bundle_ad_date_; }
    const std::optional<std::string>& pos_type() const { return pos_type_; }
    // The request in flight (tests).
    const std::shared_ptr<kit::HttpRequest>& request() const { return request_; }

    // The picture's file name for a picture URL: "ad_" and the URL's last "/"-separated part.
    static std::string pictureFileName(const std::string& picUrl);

private:
    void getAdsInfoFinished(kit::HttpRequest& r);
    void getAdsInfoFailed();
    void getAdsPicFinished(kit::HttpRequest& r);
    void getAdsPicFailed(kit::HttpRequest& r);
    void replaceRequest(std::shared_ptr<kit::HttpRequest> next);
    std::map<std::string, std::string> result(const std::string& localPic) const;
    void tellFail();

    std::shared_ptr<kit::HttpRequest> request_;
    std::string err_msg_;
    std::weak_ptr<VexaAdvertisingNetDelegate> delegate_;
    std::string ad_date_;
    std::string ad_link_;
    std::string ad_pic_url_;
    std::string bundle_ad_date_;
    std::optional<std::string> pos_type_;
};
