#include "tools/devserver/PromoService.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "kit/graphics/Image.h"

namespace razoz::devserver {

namespace {

constexpr std::string_view kCampaigns = "/topic/interface/tamsel_topic_list_iphone.php";
constexpr std::string_view kZoneAds = "/dedide/dodoziva/MobileAPI/Ad/zone_ads.php";
constexpr std::string_view kPictures = "/demo/promo/";

struct Picture {
    int width, height;
    uint8_t r, g, b;
};

// A banded picture: the colour, lighter towards the bottom, so it reads as a picture.
std::string drawPng(const Picture& p) {
    std::vector<uint8_t> px(size_t(p.width) * size_t(p.height) * 4);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            uint8_t* o = &px[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
            const int lift = ((x / 8 + y / 8) % 2) ? 30 : 0;
            o[0] = uint8_t(std::min(255, p.r + lift));
            o[1] = uint8_t(std::min(255, p.g + lift));
            o[2] = uint8_t(std::min(255, p.b + lift));
            o[3] = 255;
        }
    auto img = kit::Image::createRGBA(p.width, p.height, std::move(px));
    auto png = img ? img->pngData() : std::nullopt;
    return png ? *png : std::string();
}

const std::map<std::string, Picture>& pictures() {
    static const std::map<std::string, Picture> all = {
        {"campaign_icon.png", {96, 96, 199, 44, 48}},
        {"campaign_pic.png", {320, 480, 230, 120, 40}},
        {"campaign_pic_ip5.png", {320, 568, 230, 120, 40}},
        {"ad_2235.png", {320, 50, 40, 120, 200}},
        {"ad_2440.png", {320, 50, 60, 160, 90}},
    };
    return all;
}

Reply xml(std::string body) {
    Reply r;
    r.body = std::move(body);
    return r;
}

}  // namespace

std::optional<Reply> promoReply(std::string_view target, const std::string& host) {
    const std::string_view path = target.substr(0, target.find('?'));
    const std::string base = "http://" + host;
    if (path == kCampaigns) {
        const std::string pics = base + std::string(kPictures);
        return xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><ad_common><ad_common_url>" + base +
                   "/demo/promo/track</ad_common_url></ad_common><opus><ad><iphone_ad_enter>" + base +
                   "/demo/promo/track</iphone_ad_enter></ad><iphone_icon>" + pics +
                   "campaign_icon.png</iphone_icon><channel_value>1</channel_value><post_url>" + base +
                   "/</post_url><end_time>2099-12-31 23:59:59</end_time><probability>100</probability>"
                   "<join_button>3</join_button><sign_up><iphone_pic1>" + pics +
                   "campaign_pic.png</iphone_pic1><iphone_pic1_ip5>" + pics +
                   "campaign_pic_ip5.png</iphone_pic1_ip5><pic_link>" + base +
                   "/</pic_link></sign_up></opus><opus><join_button>1</join_button></opus></root>");
    }
    if (path == kZoneAds) {
        std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><result>0000</result>";
        for (const char* slot : {"2235", "2440"})
            body += std::string("<ad><ad-id>") + slot + "</ad-id><click-url>" + base + "/</click-url><file-url>" + base +
                    std::string(kPictures) + "ad_" + slot + ".png</file-url><date>20130301</date></ad>";
        return xml(body + "</xml>");
    }
    if (path.substr(0, kPictures.size()) == kPictures) {
        const std::string name(path.substr(kPictures.size()));
        Reply r;
        if (name == "track") {
            r.contentType = "text/plain; charset=utf-8";
            r.body = "ok";
            return r;
        }
        auto it = pictures().find(name);
        if (it == pictures().end()) return std::nullopt;
        static std::map<std::string, std::string> drawn;  // guarded by drawnMutex
        static std::mutex drawnMutex;
        std::lock_guard<std::mutex> lock(drawnMutex);
        auto& bytes = drawn[name];
        if (bytes.empty()) bytes = drawPng(it->second);
        r.contentType = "image/png";
        r.body = bytes;
        return r;
    }
    return std::nullopt;
}

}  // namespace razoz::devserver
