#include "tools/devserver/PromoService.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "tools/devserver/DemoPictures.h"
#include "tools/resgen/artwork.h"

namespace razoz::devserver {

namespace {

// kCampaigns, kZoneAds and kAppList must equal the whole path; kPictures, kWebPages and kGifs are
// prefixes followed by a file name.
constexpr std::string_view kCampaigns = "/topic/interface/tamsel_topic_list_iphone.php";
constexpr std::string_view kZoneAds = "/dedide/dodoziva/MobileAPI/Ad/zone_ads.php";
constexpr std::string_view kPictures = "/demo/promo/";
constexpr std::string_view kAppList = "/dedide/dodoziva/MobileAPI/Recommend/app_list.php";
constexpr std::string_view kWebPages = "/demo/web/";
constexpr std::string_view kGifs = "/demo/gif/";
// The product's store pages (its own page and its review page) for the settings' store host.
constexpr std::string_view kStorePages = "/demo/store/";

// Size in pixels plus an RGB colour; the colour is passed only to drawBanner, so icons ignore it.
struct Picture {
    int width, height;
    uint8_t r, g, b;
};

// A promotion picture: an app-style icon, or a banner with a dish and its words.
struct Promo {
    // icon picks drawAppIcon over drawBanner, and variant goes to whichever is used; title and
    // line default to empty and only banners use them.
    Picture size;
    bool icon;
    int variant;
    const char* title = "";
    const char* line = "";
};

// Icons are drawn square at the smaller side (96x96 gives 96) and always report success; banners
// fill the whole size and pass drawBanner's result on to paintPng.
std::string drawPromo(const Promo& p) {
    const Picture& s = p.size;
    return paintPng(s.width, s.height, [&p, &s](cairo_t* cr) {
        if (p.icon) {
            resgen::drawAppIcon(cr, std::min(s.width, s.height), p.variant);
            return true;
        }
        return resgen::drawBanner(cr, s.width, s.height, {s.r, s.g, s.b}, p.title, p.line, p.variant);
    });
}

// Keyed by the file name after kPictures; built once on first call, since it is a function-local
// static.
const std::map<std::string, Promo>& pictures() {
    static const std::map<std::string, Promo> all = {
        {"campaign_icon.png", {{96, 96, 199, 44, 48}, true, 5}},
        {"campaign_pic.png", {{320, 480, 230, 120, 40}, false, 0, "美食摄影大赛", "晒出你的美食照片，赢取精美礼品"}},
        {"campaign_pic_ip5.png",
         {{320, 568, 230, 120, 40}, false, 0, "美食摄影大赛", "晒出你的美食照片，赢取精美礼品"}},
        {"ad_2235.png", {{320, 50, 40, 120, 200}, false, 1, "春季新菜上市", "香椿炒蛋 · 腌笃鲜 · 青团"}},
        {"ad_2440.png", {{320, 50, 60, 160, 90}, false, 2, "外卖满30减10", "附近餐厅，三十分钟送到"}},
        {"app_1.png", {{96, 96, 199, 44, 48}, true, 0}},
        {"app_2.png", {{96, 96, 240, 120, 50}, true, 1}},
        {"app_3.png", {{96, 96, 60, 140, 200}, true, 2}},
        {"app_4.png", {{96, 96, 70, 140, 90}, true, 3}},
        {"app_5.png", {{96, 96, 150, 90, 180}, true, 4}},
    };
    return all;
}

// The recommended applications of each class ("1" featured, "2" platforms, "3" the maker's).
struct DemoApp {
    const char* cls;
    const char* id;
    const char* name;
    const char* info;
};
// cls is compared as a string with the query's class value, so each class lists only its own
// entries.
constexpr DemoApp kApps[] = {
    {"1", "1", "好味菜谱", "上千道家常菜做法，按口味和食材查找，步骤配图。"},
    {"1", "2", "外卖到家", "附近餐厅外卖，下单后实时看送餐进度。"},
    {"1", "3", "团购精选", "每日美食团购，先领券再吃饭。"},
    {"2", "4", "应用汇", "发现更多好用的生活应用。"},
    {"3", "5", "食在拍", "美食相机：滤镜、相框、拼图。"},
};

// Only a "class=" at the start of the query or right after '&' is read, and its value runs to the
// next '&' or the end: "x=1&class=2&y=3" gives "2". The value is not URL-decoded, and a class with
// no entries yields an empty <apps></apps>.
std::string appList(std::string_view query, const std::string& base) {
    std::string cls = "1";
    const size_t at = query.find("class=");
    if (at != std::string_view::npos && (at == 0 || query[at - 1] == '&'))
        cls = std::string(query.substr(at + 6, query.find('&', at) - (at + 6)));
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><apps>";
    for (const auto& app : kApps) {
        if (cls != app.cls) continue;
        // The thumb names app_<id>.png, which the pictures() table holds for ids 1 to 5.
        body += std::string("<item id=\"") + app.id + "\"><name>" + app.name + "</name><thumb>" + base +
                std::string(kPictures) + "app_" + app.id + ".png</thumb><downloadurl>http://www.example.com/apps/" +
                app.id + "</downloadurl><info>" + app.info + "</info></item>";
    }
    return body + "</apps>";
}

// Pages the posts' links open in the in-app browser: a title, a few lines and links between them.
struct DemoPage {
    const char* name;
    const char* title;
    const char* text;
};
constexpr DemoPage kPages[] = {
    {"spring-menu.html", "春季新菜单", "本店春季新菜上市：香椿炒蛋、腌笃鲜、青团。"},
    {"noodle-guide.html", "上海面馆地图", "从葱油拌面到黄鱼面，二十家老面馆一网打尽。"},
    {"event.html", "美食摄影大赛", "晒出你的美食照片，赢取精美礼品。"},
};

// Links to every other page in kPages, leaving out the page itself by comparing names.
std::string page(const DemoPage& p, const std::string& base) {
    std::string links;
    for (const auto& other : kPages)
        if (std::string_view(other.name) != p.name)
            links += std::string("<li><a href=\"") + base + std::string(kWebPages) + other.name + "\">" + other.title +
                     "</a></li>";
    return std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + p.title +
           "</title></head><body><h1>" + p.title + "</h1><p>" + p.text + "</p><ul>" + links + "</ul></body></html>";
}

// A looping animation of steam rising from a dish: eight frames of 0.12 s make one cycle.
constexpr int kGifFrames = 8;
std::string drawGif(int size, bool sizzling) {
    // The lambda captures size and sizzling by value and draws each frame from the frame index
    // that paintGif passes in.
    return paintGif(size, size, kGifFrames, 12, [=](cairo_t* cr, int frame) {
        resgen::drawSteamFrame(cr, size, size, frame, kGifFrames, sizzling);
        return true;
    });
}

// Sets only the body; the content type is left at Reply's default.
Reply xml(std::string body) {
    Reply r;
    r.body = std::move(body);
    return r;
}

}  // namespace

std::optional<Reply> promoReply(std::string_view target, const std::string& host) {
    // When the target has no '?', find returns npos and the whole target is the path.
    const std::string_view path = target.substr(0, target.find('?'));
    const std::string base = "http://" + host;
    if (path == kCampaigns) {
        const std::string pics = base + std::string(kPictures);
        // The track addresses lead to the "track" name under kPictures, which answers "ok"; the
        // three picture names are entries of pictures().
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
        // Each slot's file-url names ad_<slot>.png, which pictures() holds for both slots.
        for (const char* slot : {"2235", "2440"})
            body += std::string("<ad><ad-id>") + slot + "</ad-id><click-url>" + base + "/</click-url><file-url>" + base +
                    std::string(kPictures) + "ad_" + slot + ".png</file-url><date>20130301</date></ad>";
        return xml(body + "</xml>");
    }
    if (path == kAppList) {
        const size_t q = target.find('?');
        // The query is passed without its '?', or empty when there is none, so the class falls
        // back to "1".
        return xml(appList(q == std::string_view::npos ? std::string_view() : target.substr(q + 1), base));
    }
    // A name under kWebPages that is not in kPages gets no reply; the later branches are not
    // tried.
    if (path.substr(0, kWebPages.size()) == kWebPages) {
        for (const auto& p : kPages)
            if (path.substr(kWebPages.size()) == p.name) {
                Reply r;
                r.contentType = "text/html; charset=utf-8";
                r.body = page(p, base);
                return r;
            }
        return std::nullopt;
    }
    // Any name under kStorePages that contains no ".." gets the same page.
    if (path.substr(0, kStorePages.size()) == kStorePages && path.find("..") == std::string_view::npos) {
        Reply r;
        r.contentType = "text/html; charset=utf-8";
        r.body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Quimbel</title></head><body>"
                 "<h1>Quimbel</h1><p>本地演示服务的商店页：评分和升级都打开这里。</p></body></html>";
        return r;
    }
    if (path.substr(0, kGifs.size()) == kGifs) {
        static const std::map<std::string, std::pair<int, bool>> gifs = {{"steam.gif", {240, false}},
                                                                         {"sizzle.gif", {240, true}}};
        // An unknown GIF name returns nothing before the lock is taken.
        auto it = gifs.find(std::string(path.substr(kGifs.size())));
        if (it == gifs.end()) return std::nullopt;
        // These block-scope statics are separate from the PNG cache below and are shared by every
        // call.
        static std::map<std::string, std::string> drawn;  // guarded by drawnMutex
        static std::mutex drawnMutex;
        std::lock_guard<std::mutex> lock(drawnMutex);
        auto& bytes = drawn[it->first];
        // operator[] inserts an empty entry on first use; empty bytes mean not yet drawn, and
        // drawing under the lock keeps two threads from drawing the same GIF. If a drawing comes
        // back empty, the next request draws it again.
        if (bytes.empty()) bytes = drawGif(it->second.first, it->second.second);
        Reply r;
        r.contentType = "image/gif";
        r.body = bytes;
        return r;
    }
    if (path.substr(0, kPictures.size()) == kPictures) {
        const std::string name(path.substr(kPictures.size()));
        Reply r;
        // "track" is answered before the picture lookup, since it is not in pictures().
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
        // As with the GIFs, an empty entry is drawn under the lock and then kept for later
        // requests.
        auto& bytes = drawn[name];
        if (bytes.empty()) bytes = drawPromo(it->second);
        r.contentType = "image/png";
        r.body = bytes;
        return r;
    }
    // The path matched none of the endpoints served here.
    return std::nullopt;
}

}  // namespace razoz::devserver
