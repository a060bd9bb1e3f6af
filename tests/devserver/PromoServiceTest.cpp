// The demo service's app lists, web pages and GIFs, called directly.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kit/graphics/Image.h"
#include "tests/devserver/PictureCoverage.h"
#include "tools/devserver/PromoService.h"

namespace {

using razoz::devserver::promoReply;

// Counts matches that may overlap, because each search resumes one byte after the last hit:
// count("aaa", "aa") finds offsets 0 and 1 and returns 2.
size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Each class code has a fixed number of items: 1 has three, 2 and 3 have one each, and the unknown
// class 9 has none. Every class still answers with an <apps> list. Each icon URL takes its host
// from the second argument of promoReply, so the icon path it names can be fetched back through
// the same call.
TEST(PromoServiceTest, AppListsAnswerPerClassWithIconsThatDecode) {
    const char* path = "/dedide/dodoziva/MobileAPI/Recommend/app_list.php?ctype=tamsel_iphone&version=1.0&class=";
    const struct {
        const char* cls;
        size_t items;
    } cases[] = {{"1", 3}, {"2", 1}, {"3", 1}, {"9", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        auto reply = promoReply(std::string(path) + c.cls + "&os=iphone", "127.0.0.1:8");
        ASSERT_TRUE(reply);
        EXPECT_EQ(count(reply->body, "<item id="), c.items);
        EXPECT_EQ(reply->body.find("<apps>") != std::string::npos, true);
    }
    auto list = promoReply(std::string(path) + "1", "h:1");
    // The host "h:1" given to promoReply appears as is in the thumb URL.
    EXPECT_NE(list->body.find("<thumb>http://h:1/demo/promo/app_1.png</thumb>"), std::string::npos);
    auto icon = promoReply("/demo/promo/app_1.png", "h:1");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->contentType, "image/png");
    EXPECT_NE(kit::Image::decode(icon->body), nullptr);
}

// Each name has a fixed pixel size. More than 80% of the picture must be drawn and it must use
// more than 32 colours, which rules out flat or two-tone fills. The seen set requires every file's
// bytes to differ from the others.
TEST(PromoServiceTest, PromotionPicturesAreDrawingsAtTheirSizes) {
    // Drawn pictures, not the flat or two-tone cards that read as a picture gone missing.
    const struct {
        const char* name;
        int width, height;
    } cases[] = {{"campaign_icon.png", 96, 96}, {"campaign_pic.png", 320, 480}, {"campaign_pic_ip5.png", 320, 568},
                 {"ad_2235.png", 320, 50},      {"ad_2440.png", 320, 50},       {"app_1.png", 96, 96},
                 {"app_3.png", 96, 96},         {"app_5.png", 96, 96}};
    std::set<std::string> seen;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = promoReply(std::string("/demo/promo/") + c.name, "h:1");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->contentType, "image/png");
        const razoz::test::ServedPicture picture = razoz::test::decodeServed(reply->body);
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        EXPECT_GT(picture.coverage.drawn, 0.8);
        EXPECT_GT(picture.coverage.colours, 32u);
        // insert gives false in .second when an identical body was already served for another
        // name.
        EXPECT_TRUE(seen.insert(reply->body).second) << "each picture its own";
    }
    // An unknown picture name gives an empty reply, not an error page.
    EXPECT_FALSE(promoReply("/demo/promo/none.png", "h:1"));
}

TEST(PromoServiceTest, DemoPagesHaveTitlesAndLinksAndGifsPlay) {
    auto page = promoReply("/demo/web/noodle-guide.html", "h:1");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->contentType, "text/html; charset=utf-8");
    EXPECT_NE(page->body.find("<title>上海面馆地图</title>"), std::string::npos);
    EXPECT_NE(page->body.find("href=\"http://h:1/demo/web/event.html\""), std::string::npos);
    // A path that climbs out of the page folder with ".." gets no reply. The same holds for the
    // store folder below.
    EXPECT_FALSE(promoReply("/demo/web/../x", "h:1"));
    // The store pages the rating row and the update alert open under the demo settings.
    for (const char* store : {"/demo/store/app/idrazoz-demo",
                              "/demo/store/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=razoz-demo"}) {
        auto storePage = promoReply(store, "h:1");
        ASSERT_TRUE(storePage) << store;
        EXPECT_EQ(storePage->contentType, "text/html; charset=utf-8");
        EXPECT_NE(storePage->body.find("<title>Quimbel</title>"), std::string::npos);
    }
    EXPECT_FALSE(promoReply("/demo/store/../x", "h:1"));

    auto gif = promoReply("/demo/gif/steam.gif", "h:1");
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->contentType, "image/gif");
    // The first six bytes must be the GIF89a signature.
    EXPECT_EQ(gif->body.substr(0, 6), "GIF89a");
    auto frames = kit::Image::decodeGif(gif->body);
    // The GIF must decode to 8 frames. The first frame is 240 pixels wide and has a delay of 0.12
    // seconds.
    ASSERT_EQ(frames.size(), 8u);
    EXPECT_EQ(frames[0].image->pixelWidth(), 240);
    EXPECT_NEAR(frames[0].delay, 0.12, 1e-9);
    EXPECT_FALSE(promoReply("/demo/gif/none.gif", "h:1"));
}

}  // namespace
