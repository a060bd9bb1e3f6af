/*
 * Drives the like-list screen against the fixture server from FeedTest. Each test routes canned
 * XML replies for the list, follow and avatar paths, then opens a YizanListViewController through
 * open(). open() pumps the run loop until the request lands and the spinner stops, and the test
 * then checks rows, the header, follow buttons, avatar fetches or a row snapshot. Replies come
 * from likesReply, and withIcons turns their ICON placeholders into fixture avatar URLs that
 * answer 404, so avatar work never waits on a real picture. Some tests set or clear the vexa_uid
 * default, which the screen reads as the logged-in viewer for follow and load-more requests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/accounts/UserViewController.h"
#include "Classes/base/ImageCache.h"
#include "tests/support/AskedPicture.h"
#include "Classes/community/YizanListViewController.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/Label.h"
#include "kit/ui/Snapshot.h"
#include "tests/community/FeedFixture.h"

namespace {

using razoz::test::CannedReply;

const std::string kLikes = "/dedide/dodoziva/MobileAPI/DizeVude/vote_user_list.php";
const std::string kFollow = "/dedide/dodoziva/MobileAPI/DizeVude/set_follow.php";
const std::string kAvatar = "/avatar/";

// Builds a list reply of count users u0, u1, … with the given result code. total is spliced in
// raw, so an empty string gives a reply with no total element. Every user shares the same followed
// flag and time, and its icon is ICON plus its index, e.g. ICON3 for u3.
std::string likesReply(int count, const std::string& total, const std::string& result = "0000",
                       const std::string& followed = "0") {
    std::string x = "<xml><result>" + result + "</result>" + total;
    for (int i = 0; i < count; ++i) {
        x += "<user><user-id>u" + std::to_string(i) + "</user-id><user-name>赞友" + std::to_string(i) +
             "</user-name><user-icon>ICON" + std::to_string(i) + "</user-icon><is-followed>" + followed +
             "</is-followed><add_time>2012-03-04 10:00:00</add_time></user>";
    }
    return x + "</xml>";
}

struct LikeListTest : feed_test::FeedTest {
    std::shared_ptr<YizanListViewController> open(const std::string& body, int status = 200) {
        // Avatar routes 0 to 11 cover the largest list here, twelve users after load-more, all
        // with 404s. Each call reroutes the list path, so a later open replaces an earlier reply.
        for (int i = 0; i < 12; ++i) server.route("GET", kAvatar + std::to_string(i), CannedReply::text("not found", 404));
        server.route("GET", kLikes, CannedReply::xml(withIcons(body), status));
        auto list = push(std::make_shared<YizanListViewController>());
        // Counting from the current total lets open run several times in one test and still wait
        // for exactly one new request.
        const size_t before = server.requestCount(kLikes);
        list->getZanUserList("p1", "v9", 0, 10);
        EXPECT_TRUE(waitRequests(kLikes, before + 1));
        // The spinner stopping marks the reply as handled, success or failure; the extra pump lets
        // the table reload that follows it run.
        EXPECT_TRUE(driver.pumpUntil([&] { return !list->spinner()->isAnimating(); }));
        driver.pump();
        return list;
    }
    static int rows(YizanListViewController& l) {
        return l.tableViewNumberOfRowsInSection(l.tableView().get(), 0);
    }
    std::string withIcons(const std::string& body) {
        std::string out = body;
        // Replaces each ICON with the avatar base URL, so ICON3 becomes the server URL of
        // /avatar/3.
        for (size_t at; (at = out.find("ICON")) != std::string::npos;) out.replace(at, 4, server.url(kAvatar));
        return out;
    }
};

}  // namespace

TEST_F(LikeListTest, RowsByItemsAndTotalAndTheHeader) {
    struct Case {
        const char* what;
        std::string body;
        int rows;
        int total;
        const char* header;  // the count label, or nullptr for none
    };
    // Only the first case expects a load-more row: a full page of ten is held and the total is
    // larger, while nine of twenty-five gets none. A refused result, a missing result, bad XML or
    // a 500 leave no rows, and the header follows the total whenever one was parsed.
    const std::vector<Case> cases = {
        {"ten of twelve: a load-more row", likesReply(10, "<total>12</total>"), 11, 12, "12"},
        {"nine of twenty-five", likesReply(9, "<total>25</total>"), 9, 25, "25"},
        {"ten of ten", likesReply(10, "<total>10</total>"), 10, 10, "10"},
        {"no users, header still set", likesReply(0, "<total>7</total>"), 0, 7, "7"},
        {"refused: no rows, header set", likesReply(3, "<total>5</total>", "1001"), 0, 5, "5"},
        {"no result: no rows", "<xml><total>4</total><user><user-id>a</user-id></user></xml>", 0, 4, "4"},
        {"no total: nothing changes", likesReply(2, ""), 2, 0, nullptr},
        {"not xml", "<html>busy", 0, 0, nullptr},
        {"status 500", likesReply(3, "<total>3</total>"), 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The status is chosen by the case label, so that case's label must stay exactly status
        // 500 to get its error reply.
        auto list = open(c.body, std::string(c.what) == "status 500" ? 500 : 200);
        EXPECT_EQ(rows(*list), c.rows);
        EXPECT_EQ(list->total(), c.total);
        auto header = list->tableView()->tableHeaderView();
        if (c.header) {
            ASSERT_TRUE(header);
            // The header is expected to hold three subviews; the count is read from the second and
            // the fixed word from the third.
            ASSERT_EQ(header->subviews().size(), 3u);
            EXPECT_EQ(static_cast<kit::Label&>(*header->subviews()[1]).text(), c.header);
            EXPECT_EQ(static_cast<kit::Label&>(*header->subviews()[2]).text(), "个赞");
        } else {
            EXPECT_FALSE(header);
        }
        // Popping after each case keeps a single list on the stack, so the next open starts fresh.
        nav->popViewController(false);
        driver.pump();
    }
    // A missing child is the empty text.
    auto list = open("<xml><result>0000</result><user><user-name>只有名字</user-name></user></xml>");
    ASSERT_EQ(list->items().size(), 1u);
    EXPECT_EQ(list->items()[0]->userName, "只有名字");
    EXPECT_EQ(list->items()[0]->time, "");
}

TEST_F(LikeListTest, TheLoadMoreRowAsksForTheNextTen) {
    auto list = open(likesReply(10, "<total>12</total>"));
    auto first = server.requestsTo(kLikes).back();
    // The first request carries the pid and vid that were passed to getZanUserList.
    EXPECT_EQ(first.param("pid"), "p1");
    EXPECT_EQ(first.param("vid"), "v9");
    server.route("GET", kLikes, CannedReply::xml(withIcons(likesReply(2, "<total>12</total>"))));
    // Load-more reads the viewer id from defaults, so the next request sends vid me rather than
    // the v9 used for the first page.
    kit::UserDefaults::standard().setString("vexa_uid", "me");
    // Row 10 is the load-more row after the ten items; selecting it sets the loading flag at once,
    // before any reply.
    list->tableViewDidSelectRowAtIndexPath(list->tableView().get(), kit::IndexPath::forRow(10, 0));
    EXPECT_TRUE(list->isLoadingMore());
    ASSERT_TRUE(driver.pumpUntil([&] { return list->items().size() == 12; }));
    auto more = server.requestsTo(kLikes).back();
    // s is the start offset, the count already held (10), and l is the page size.
    EXPECT_EQ(more.param("s"), "10");
    EXPECT_EQ(more.param("l"), "10");
    EXPECT_EQ(more.param("vid"), "me");
    EXPECT_FALSE(list->isLoadingMore());
    // With 12 of 12 held there is no load-more row, so rows equal items.
    EXPECT_EQ(rows(*list), 12);
}

TEST_F(LikeListTest, FollowButtonsByStateAndTheViewerOwnRow) {
    // u1 is the second generated user, so row 1 becomes the viewer's own row.
    kit::UserDefaults::standard().setString("vexa_uid", "u1");
    auto list = open(likesReply(3, "<total>3</total>"));
    auto* tv = list->tableView().get();
    auto button = [&](int row) {
        auto cell = list->tableViewCellForRowAtIndexPath(tv, kit::IndexPath::forRow(row, 0));
        return std::dynamic_pointer_cast<ExButton>(cell->contentView().viewWithTag(1003)->shared_from_this());
    };
    EXPECT_EQ(button(0)->currentImage(), kit::Image::named("focus.png"));
    EXPECT_EQ(button(1)->currentImage(), nullptr);  // the viewer's own row

    // Snapshot: the row's deep teal at 70 %, the name in its blue.
    auto row = list->tableViewCellForRowAtIndexPath(tv, kit::IndexPath::forRow(2, 0));
    row->setFrame(kit::Rect(0, 0, tv->bounds().width(), 60));
    row->layoutIfNeeded();
    auto shot = kit::snapshot(row.get(), 1.0);
    ASSERT_TRUE(shot);
    auto rgba = shot->rgbaPremultipliedBytes();
    // Reads pixel (10, 57) of the 60-point row at scale 1, three points above its bottom, with
    // four bytes per pixel in row-major order.
    const uint8_t* px = rgba.data() + (size_t(57) * size_t(shot->pixelWidth()) + 10) * 4;
    EXPECT_NEAR(px[0], 0, 2);
    EXPECT_NEAR(px[1], 41, 3);
    EXPECT_NEAR(px[2], 57, 3);
    // 179 is 70 % of 255, and the colour channels are premultiplied by that alpha.
    EXPECT_NEAR(px[3], 179, 3);

    // The own row ignores taps; another row follows and turns to unfollow.
    server.route("GET", kFollow, CannedReply::xml("<xml><result>0000</result></xml>"));
    button(1)->sendActionsForControlEvents(kit::ControlEvent::TouchUpInside);
    driver.pump();
    // No request at all shows that a tap on the own row is dropped before any network work.
    EXPECT_EQ(server.requestCount(kFollow), 0u);
    button(0)->sendActionsForControlEvents(kit::ControlEvent::TouchUpInside);
    ASSERT_TRUE(driver.pumpUntil([&] { return list->items()[0]->isFollowed == "1"; }));
    auto asked = server.requestsTo(kFollow).back();
    EXPECT_EQ(asked.param("uid"), "u1");
    // uid is the viewer, fid is the tapped row's user, and add is 1 for a follow.
    EXPECT_EQ(asked.param("fid"), "u0");
    EXPECT_EQ(asked.param("add"), "1");
    EXPECT_EQ(button(0)->currentImage(), kit::Image::named("cancel_focus.png"));

    // A refused unfollow leaves it followed; logged out nothing is sent.
    server.route("GET", kFollow, CannedReply::xml("<xml><result>1001</result></xml>"));
    button(0)->sendActionsForControlEvents(kit::ControlEvent::TouchUpInside);
    // Waits for the second follow request in total, the refused unfollow, before pumping its
    // reply.
    ASSERT_TRUE(waitRequests(kFollow, 2));
    driver.pump();
    EXPECT_EQ(server.requestsTo(kFollow).back().param("add"), "0");
    // Result 1001 counts as a failure, so the state stays followed.
    EXPECT_EQ(list->items()[0]->isFollowed, "1");
    kit::UserDefaults::standard().removeObjectForKey("vexa_uid");
    button(2)->sendActionsForControlEvents(kit::ControlEvent::TouchUpInside);
    driver.pump();
    // Still two requests: with no vexa_uid, the tap on row 2 sends nothing.
    EXPECT_EQ(server.requestCount(kFollow), 2u);
}

TEST_F(LikeListTest, AvatarsAreFetchedOnceAndRefusedOnesAreNotKept) {
    auto list = open(likesReply(1, "<total>1</total>"));
    const std::string avatar = kAvatar + "0";
    ASSERT_TRUE(waitRequests(avatar, 1));
    // There is only one avatar download, so the first map entry is it; waiting for it to stop
    // means the 404 has been handled.
    driver.pumpUntil([&] { return !list->imageDownloadsInProgress().begin()->second->isDownloading(); });
    // The 404 is neither shown nor cached, and never asked again.
    EXPECT_TRUE(list->userIcons().empty());
    EXPECT_FALSE(razoz::test::cachedPicture(ImageCache::keyFor(server.url(avatar))));
    // Asking for on-screen images again and reloading must not request a URL that already failed.
    list->loadImagesForOnscreenRows();
    list->tableView()->reloadData();
    driver.pump();
    EXPECT_EQ(server.requestCount(avatar), 1u);
    // The one member opens from the avatar.
    auto cell = list->tableViewCellForRowAtIndexPath(list->tableView().get(), kit::IndexPath::forRow(0, 0));
    // Tag 1000 marks the avatar button inside the cell.
    auto* avatarButton = dynamic_cast<ExButton*>(cell->contentView().viewWithTag(1000));
    ASSERT_TRUE(avatarButton);
    list->onUser(*avatarButton);
    EXPECT_TRUE(driver.pumpUntil([&] { return std::dynamic_pointer_cast<UserViewController>(nav->topViewController()) != nullptr; }));
    // Popping to the root removes both the member page and the list.
    nav->popToRootViewController(false);
    driver.pump();
}

TEST_F(LikeListTest, RowsDraggedIntoViewGetTheirAvatarsOnceTheDragEnds) {
    auto list = open(likesReply(10, "<total>10</total>"));
    driver.pump();
    const std::string last = kAvatar + "9";
    // Row 9 lies below the visible rows after the first load, so its avatar has not been asked
    // for.
    EXPECT_EQ(server.requestCount(last), 0u);  // off screen
    // Drags up by 400 points to bring the last rows on screen; their avatars are fetched only
    // after the drag ends.
    list->tableView()->simulateDrag(0, -400);
    driver.pump();
    EXPECT_TRUE(waitRequests(last, 1));
    // The further pump checks that settling the scroll does not ask for the same avatar a second
    // time.
    driver.pump();
    EXPECT_EQ(server.requestCount(last), 1u);
}

TEST(ZanNumButtonTest, TheWordFollowsTheCount) {
    ZanNumButton b(kit::Rect(0, 0, 120, 25));
    b.title()->setText("1234");
    b.layoutSubviews();
    // The count label starts 20 points in and the fixed word starts where the count's measured
    // width ends, so a longer count pushes the word right.
    EXPECT_EQ(b.title()->frame().x(), 20);
    EXPECT_GT(b.title()->frame().width(), 0);
    EXPECT_EQ(b.title2()->frame().x(), 20 + b.title()->frame().width());
    EXPECT_EQ(b.title2()->text(), "赞过");
}
