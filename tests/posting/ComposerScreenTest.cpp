/*
 * Drives the posting composer on screen through a navigation stack that the ScreenDriver shows,
 * checking its hot-topic strip, text insertions, restaurant label, friend badge, share switches
 * and discard prompt. Each test pushes a fresh composer with open() over a bare Editor root. SetUp
 * points the settings at a loopback server, rebuilds the share table and clears ZorazShared, and
 * TearDown clears it again, so values put into shared data (keyword, restaurant, source type)
 * reach only composers opened after them. Tests that loop over cases pop the composer and pump the
 * driver before opening the next one.
 */
#include <gtest/gtest.h>

#include "Classes/posting/SendViewController.h"
#include "Classes/posting/model/ZorazSendRelateRestaurantLib.h"
#include "Classes/posting/model/ZorazShared.h"
#include "Classes/restaurant/SearNearFoodStoreViewController.h"
#include "Classes/restaurant/model/Restaurant.h"
#include "Classes/widgets/AppUtils.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "tests/posting/ComposerFixture.h"
#include "tests/posting/PostingFixtures.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace posting_test;

namespace {

// Empty root controller: the composer is pushed over it and popped back to it between cases.
struct Editor : kit::ViewController {};

// Sets only the id and title, which are all the label and the recent-restaurant history are
// checked against here; the other fields keep their defaults.
std::shared_ptr<Restaurant> restaurant(const std::string& id, const std::string& title) {
    auto r = std::make_shared<Restaurant>();
    r->shopID = id;
    r->title = title;
    return r;
}

class ComposerScreen : public ::testing::Test {
protected:
    void SetUp() override {
        razoz::test::pointSettingsAt(server);
        makeShareTable();
        ZorazShared::sharedData().clear();
        // Unlike ComposerBase, this fixture does not sign in as "9";
        // LongPressUnbindsButKeepsTokenAndSending sets the uid itself when it needs it.
        kit::UserDefaults::standard().setString("vexa_uid", "");
        // The navigation controller returned here is the one open() pushes onto and the tests pop
        // from.
        nav = driver.showInNavigation(std::make_shared<Editor>());
    }
    void TearDown() override { ZorazShared::sharedData().clear(); }
    std::shared_ptr<SendViewController> open() {
        // An 8x8 RGBA image takes 8*8*4 = 256 bytes, all set to 120 for a uniform picture.
        return pushComposer(*nav, driver, kit::Image::createRGBA(8, 8, std::vector<uint8_t>(256, 120)));
    }
    std::string counter(SendViewController& vc) {
        // Finds the remaining-character label by its tag; "?" stands for a missing or non-label
        // view, so a comparison fails instead of dereferencing null.
        auto* label = dynamic_cast<kit::Label*>(vc.view()->viewWithTag(SendViewController::kCounterTag));
        return label ? label->text() : "?";
    }

    razoz::test::TempHome home;
    razoz::test::FixtureServer server;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<kit::NavigationController> nav;
};

}  // namespace

TEST_F(ComposerScreen, HotTagsUseTwoRowsAtMostAndPlaceMore) {
    struct Case {
        std::vector<std::string> keywords;
        size_t tagsShown;
        int moreRow;  // 1 or 2
        bool moreReplacesLast;
    } cases[] = {
        {{"面", "粥"}, 2, 1, false},
        // Two fill a row each; the third would open a third row; "更多" fits after the second.
        {{"一个很长很长很长的话题名字", "另一个很长很长很长的话题", "第三个很长很长很长的话题名"}, 2, 2, false},
        // Too long for "更多" beside the second: it takes the second's place.
        {{"一个非常非常非常非常长长长长长的话题名字", "另一个非常非常非常非常长长长长长的话题名", "第三个"}, 1, 2, true},
        {{"春天的第一口鲜", "深夜食堂", "家常菜大赛", "人气甜品", "街头小吃地图", "周末早午餐", "火锅季", "一人食",
          "再来一个"},
         0, 2, true},
    };
    for (auto& c : cases) {
        std::vector<HotTopic> topics;
        for (auto& k : c.keywords) topics.push_back({k, ""});
        // The topic list is written before open() because the composer builds its strip from this
        // file when it opens.
        ASSERT_TRUE(HotTopics::write(AppUtils::topicListPath(), topics));
        auto vc = open();
        auto* strip = vc->hotTagStrip();
        ASSERT_TRUE(strip);
        std::vector<kit::Button*> tags;
        kit::Button* more = nullptr;
        // Tags and the more button are all buttons in the strip; the more button is told apart
        // only by kMoreTag, and non-button subviews are skipped.
        for (auto& v : strip->subviews()) {
            auto* b = dynamic_cast<kit::Button*>(v.get());
            if (!b) continue;
            if (b->tag() == SendViewController::kMoreTag)
                more = b;
            else
                tags.push_back(b);
        }
        // Every case expects a more button, whether or not all keywords fit.
        ASSERT_TRUE(more);
        double lowest = 0;
        for (auto* t : tags) {
            EXPECT_LE(t->frame().maxX(), strip->bounds().width());
            lowest = std::max(lowest, t->frame().y());
        }
        // The first row starts at y 7 and rows are 31 apart, so the second row's top is 38; a tag
        // lower than that would mean a third row.
        EXPECT_LE(lowest, 7 + 31);  // never a third row
        EXPECT_EQ(more->frame().y(), c.moreRow == 1 ? 7 : 38) << c.keywords.front();
        // A tagsShown of 0 leaves the count unchecked, as in the nine-keyword case, where only the
        // row limit and the more button's row are asserted.
        if (c.tagsShown > 0) {
            EXPECT_EQ(tags.size(), c.tagsShown) << c.keywords.front();
        }
        if (c.moreReplacesLast) {
            EXPECT_LT(tags.size(), c.keywords.size());
        }
        // Popping and pumping tears the composer down before the next case rewrites the topic
        // file.
        nav->popViewController(false);
        driver.pump();
    }
}

TEST_F(ComposerScreen, TopicTextVerdictsAndDishes) {
    // A keyword in shared data prefills the text as a #topic#; it is reset before the next open so
    // the second composer starts from kDefaultText.
    ZorazShared::sharedData().keyword = "春天";
    auto vc = open();
    EXPECT_EQ(vc->text(), "#春天#");
    // The counter reads 136 with the four-character topic text in place.
    EXPECT_EQ(counter(*vc), "136");
    ZorazShared::sharedData().keyword.reset();
    nav->popViewController(false);

    vc = open();
    EXPECT_EQ(vc->text(), SendViewController::kDefaultText);
    // Face type 2 replaces the default text with its verdict and a comma; each dish case below
    // then appends to whatever text is there.
    vc->removeGuideLayerFaceType(nullptr, 2);
    EXPECT_EQ(vc->text(), "令人失望,");
    struct Case {
        const char* dish;
        const char* price;
        const char* added;
    } cases[] = {{"鱼", "38", "鱼,¥38元,"}, {"鱼", "", "鱼,"}, {"", "38", "¥38元,"}, {"", "", ""}};
    // Dish and price are each appended only when non-empty: both give "鱼,¥38元,", neither gives
    // nothing, so the text stays as it was.
    for (auto& c : cases) {
        const std::string before = vc->text();
        vc->removeGuideLayerDish(nullptr, c.dish, c.price);
        EXPECT_EQ(vc->text(), before + c.added);
    }
    vc->addTheme("火锅");
    // addTheme wraps the theme in # and appends it, so the text must end with "#火锅#".
    EXPECT_EQ(vc->text().substr(vc->text().size() - std::string("#火锅#").size()), "#火锅#");
}

TEST_F(ComposerScreen, RestaurantLabelIsReplacedAndLockedFromADetailPage) {
    auto vc = open();
    // Reads the restaurant label by its tag inside the restaurant view, "?" when absent.
    auto labelText = [&] {
        auto* label = dynamic_cast<kit::Label*>(vc->restaurantLabelView()->viewWithTag(SendViewController::kRestaurantLabelTag));
        return label ? label->text() : "?";
    };
    EXPECT_EQ(labelText(), "我在...");
    // The label opens the picker, which names the composer as its delegate.
    ASSERT_TRUE(driver.tapText("我在..."));
    // The picker is presented inside its own navigation controller, so its top controller is
    // inspected.
    auto pickerNav = std::dynamic_pointer_cast<kit::NavigationController>(vc->presentedViewController());
    ASSERT_TRUE(pickerNav);
    auto picker = std::dynamic_pointer_cast<SearNearFoodStoreViewController>(pickerNav->topViewController());
    ASSERT_TRUE(picker);
    // Compared through the RestaurantPickDelegate base, as the composer is the delegate by
    // inheriting it.
    EXPECT_EQ(picker->delegate().get(), static_cast<RestaurantPickDelegate*>(vc.get()));
    vc->dismissViewController(false);
    driver.pump();
    // Two picks in a row: the second replaces the label text instead of adding a second label,
    // while both picks still go into the recent-restaurant history.
    vc->searNearFoodStoreWithRestaurant(restaurant("5", "老王面馆"));
    vc->searNearFoodStoreWithRestaurant(restaurant("6", "小李饺子"));
    EXPECT_EQ(labelText(), "我在 小李饺子");
    EXPECT_EQ(driver.findByText("我在 老王面馆"), nullptr);
    // The history is only loaded after waitUntilWritten returns, so both picks are expected on
    // disk, giving a size of 2.
    ZorazSendRelateRestaurantLib::waitUntilWritten();
    EXPECT_EQ(ZorazSendRelateRestaurantLib::load().size(), 2u);
    nav->popViewController(false);

    ZorazShared::sharedData().restaurant = restaurant("7", "详情页的店");
    // A restaurant in shared data together with source type 1 is the detail-page case: the label
    // shows that restaurant and its button is disabled.
    ZorazShared::sharedData().setFoodSendSourceType(1);
    vc = open();
    EXPECT_EQ(labelText(), "我在 详情页的店");
    // The restaurant view's first subview is taken to be the button that opens the picker.
    auto* button = dynamic_cast<kit::Button*>(vc->restaurantLabelView()->subviews().front().get());
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isEnabled());
}

TEST_F(ComposerScreen, AnEmptyFriendAnswerLeavesNoBadge) {
    auto vc = open();
    // One devo friend shows a badge reading "1"; the empty answer that follows must clear the
    // badge and both friend lists.
    vc->returnFriends({{{"uid", "1"}, {"name", "a"}, {"partner_name", "devo"}}});
    EXPECT_NE(driver.findByText("1"), nullptr);
    EXPECT_EQ(vc->devoFriendNames(), std::vector<std::string>{"a"});
    vc->returnFriends({});
    EXPECT_EQ(driver.findByText("1"), nullptr);
    EXPECT_TRUE(vc->devoFriendNames().empty());
    EXPECT_TRUE(vc->vexaFriends().empty());
}

TEST_F(ComposerScreen, TheFriendBadgeSitsAboveTheButtonBesideItsTitle) {
    auto vc = open();
    // Climbs from the title text to the button that contains it.
    kit::View* found = driver.findByText("@好友");
    while (found && !dynamic_cast<kit::Button*>(found)) found = found->parent();
    auto* button = dynamic_cast<kit::Button*>(found);
    ASSERT_NE(button, nullptr);
    // Counts 1, 2 and 12 cover one- and two-digit badges, so a wider badge must still clear the
    // title.
    for (int count : {1, 2, 12}) {
        SCOPED_TRACE(count);
        std::vector<FriendDict> friends;
        for (int i = 0; i < count; ++i)
            friends.push_back({{"uid", std::to_string(i)}, {"name", "f" + std::to_string(i)}, {"partner_name", "devo"}});
        vc->returnFriends(friends);
        // Layout runs before measuring so the badge has its final frame.
        driver.layout();
        kit::View* badge = driver.findByText(std::to_string(count));
        ASSERT_NE(badge, nullptr);
        // Every rect is converted into window coordinates (nullptr target), because the badge, the
        // title and the button sit in different parents.
        const kit::Rect b = badge->convertRectTo(badge->bounds(), nullptr);
        const kit::Rect title = button->titleLabel().convertRectTo(button->titleLabel().bounds(), nullptr);
        const kit::Rect frame = button->convertRectTo(button->bounds(), nullptr);
        // The badge may start up to one point left of the title's right edge; its top sits exactly
        // 3 points above the button's top.
        EXPECT_GE(b.x(), title.maxX() - 1) << "the title's words stay uncovered";
        EXPECT_DOUBLE_EQ(b.y(), frame.y() - 3);
    }
}

TEST_F(ComposerScreen, SwitchesByStateAndTap) {
    struct Case {
        PostService service;
        bool bound, sharing, network;
        const char* before;
        const char* after;
        bool storedSharing;
    } cases[] = {
        {PostService::Renren, true, true, true, "renren_yb.png", "renren_close.png", false},
        {PostService::Renren, true, false, true, "renren_close.png", "renren_yb.png", true},
        {PostService::Tencent, true, true, false, "tencent_yb.png", "tencent_yb.png", true},
        {PostService::QZone, false, false, true, "qzone_b.png", "qzone_b.png", false},
    };
    for (auto& c : cases) {
        // Maps the service to its provider key in the share table.
        const char* provider = c.service == PostService::Renren ? "renren" : c.service == PostService::Tencent ? "qq" : "qzone";
        // Bound cases bind with the given sharing flag; the unbound case stores an entry with
        // empty fields and both flags false.
        if (c.bound)
            bind(provider, c.sharing);
        else
            store(ShareInfo(provider, "", "", "oauth", "", false, false));
        // With the network state "none", the tap raises the network alert and leaves the image and
        // the stored flag as they were, as in the Tencent case.
        kit::Settings::shared().set(kit::Settings::kNetworkState, c.network ? "wifi" : "none");
        auto vc = open();
        EXPECT_EQ(vc->switchImageName(c.service), c.before);
        vc->tapSwitch(c.service);
        if (!c.network) {
            ASSERT_TRUE(driver.alert());
            EXPECT_EQ(driver.alert()->title(), "您的网络好像出问题了!请检查网络!");
            driver.pressAlertButton("确定");
        }
        EXPECT_EQ(vc->switchImageName(c.service), c.after);
        // On a bound switch with network, a tap flips the stored sharing flag along with the
        // image.
        EXPECT_EQ(stored(provider).sharing, c.storedSharing);
        if (!c.bound) {
            // No account: the network's login opens instead.
            EXPECT_TRUE(vc->presentedViewController());
            vc->dismissViewController(false);
        }
        nav->popViewController(false);
        driver.pump();
    }
    // Settings is shared across tests, so the network state is put back to wifi.
    kit::Settings::shared().set(kit::Settings::kNetworkState, "wifi");
}

TEST_F(ComposerScreen, LongPressUnbindsButKeepsTokenAndSending) {
    // bind gives qq the token "tok-qq" that is checked after unbinding.
    bind("qq");
    auto vc = open();
    vc->longPressSwitch(PostService::Tencent);
    ASSERT_TRUE(driver.alert());
    EXPECT_EQ(driver.alert()->title(), "确定取消绑定");
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    // Unbinding clears only the on flag: token and sharing stay, and the switch shows the unbound
    // image.
    const ShareInfo qq = stored("qq");
    EXPECT_FALSE(qq.on);
    EXPECT_TRUE(qq.sharing);
    EXPECT_EQ(qq.token, "tok-qq");
    EXPECT_EQ(vc->switchImageName(PostService::Tencent), "tencent_b.png");

    // The own community counts as bound through the vexa_uid key; unbinding empties that key.
    kit::UserDefaults::standard().setString("vexa_uid", "9");
    vc->longPressSwitch(PostService::Vexa);
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("vexa_uid").value_or("?"), "");
    EXPECT_EQ(vc->switchImageName(PostService::Vexa), "vexa_b.png");
}

TEST_F(ComposerScreen, DiscardAsksFirst) {
    auto vc = open();
    vc->setText("好吃");
    // With text present, cancel asks first: "取消" keeps the text and "确定" clears it.
    vc->cancel();
    ASSERT_TRUE(driver.alert());
    EXPECT_EQ(driver.alert()->title(), "是否撤销编辑?");
    EXPECT_EQ(driver.alert()->tag(), SendViewController::kDiscardTag);
    ASSERT_TRUE(driver.pressAlertButton("取消"));
    EXPECT_EQ(vc->text(), "好吃");
    vc->cancel();
    ASSERT_TRUE(driver.pressAlertButton("确定"));
    EXPECT_EQ(vc->text(), "");
}
