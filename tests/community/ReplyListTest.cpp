/*
 * Drives the reply-list screen and the reply composer against canned server replies, using the
 * server, driver, nav and push inherited from feed_test::FeedTest. getReplyList fetches a page
 * into items and total while the spinner runs. Selecting the load-more row fetches the next page,
 * and a newer request cancels the older parser. reply() opens the composer only once a user id is
 * stored; a successful send reloads the first page and dismisses the composer. The composer's
 * counter and send button follow the text length, and failed or cancelled sends are checked too.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/accounts/UserViewController.h"
#include "Classes/community/ReplyListViewController.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Snapshot.h"
#include "tests/community/FeedFixture.h"

namespace {

using razoz::test::CannedReply;

const std::string kReplies = "/dedide/dodoziva/MobileAPI/DizeVude/reply_list.php";
const std::string kSend = "/dedide/dodoziva/MobileAPI/DizeVude/reply.php";

// Replies are numbered from `from`, and total is inserted as raw XML so a case can pass an empty
// or negative element. Reply 0 gets an empty comment, which the row-height test relies on.
std::string repliesXml(int from, int count, const std::string& total) {
    std::string x = "<xml><result>0000</result>" + total;
    for (int i = from; i < from + count; ++i) {
        const std::string n = std::to_string(i);
        x += "<reply><reply-id>r" + n + "</reply-id><user-id>u" + n + "</user-id><user-name>名" + n +
             "</user-name><comment>" + (i == 0 ? "" : "好吃" + n) + "</comment><date>2012-03-04 10:00:00</date></reply>";
    }
    return x + "</xml>";
}

struct ReplyListTest : feed_test::FeedTest {
    // Asks for the first page of ten (start 0) for author a1 and post b1, then waits until the
    // spinner stops. The extra pump runs whatever was queued after the spinner stopped, before the
    // caller inspects the table.
    std::shared_ptr<ReplyListViewController> open(const std::string& body) {
        server.route("GET", kReplies, CannedReply::xml(body));
        auto list = push(std::make_shared<ReplyListViewController>());
        list->getReplyList("a1", "b1", 0, 10);
        EXPECT_TRUE(driver.pumpUntil([&] { return !list->spinner()->isAnimating(); }));
        driver.pump();
        return list;
    }
    // The count is for section 0 and includes the load-more row when one is shown.
    static int rows(ReplyListViewController& l) { return l.tableViewNumberOfRowsInSection(l.tableView().get(), 0); }
    // Pops back to the root without animation so the next case pushes a fresh screen.
    void close() {
        nav->popToRootViewController(false);
        driver.pump();
    }
};

}  // namespace

TEST_F(ReplyListTest, RowsByItemsAndTotal) {
    struct Case {
        const char* what;
        int count;
        std::string total;
        int rows;
        int totalAfter;
    };
    // A load-more row is added only when a full page of ten arrived and fewer than total are
    // shown: 10 of 25 gives 11 rows, while 9 of 25 and 10 of 10 give none. An empty or negative
    // total leaves the fresh screen's total at 0, and the table header exists only when total is
    // above 0.
    const std::vector<Case> cases = {
        {"9 of 25", 9, "<total>25</total>", 9, 25},
        {"10 of 25: a load-more row", 10, "<total>25</total>", 11, 25},
        {"10 of 10", 10, "<total>10</total>", 10, 10},
        {"empty total changes nothing", 10, "<total></total>", 10, 0},
        {"negative total changes nothing", 10, "<total>-4</total>", 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto list = open(repliesXml(0, c.count, c.total));
        EXPECT_EQ(rows(*list), c.rows);
        EXPECT_EQ(list->total(), c.totalAfter);
        EXPECT_EQ(bool(list->tableView()->tableHeaderView()), c.totalAfter > 0);
        close();
    }
}

TEST_F(ReplyListTest, RowHeightsAndTheCellLayout) {
    auto list = open(repliesXml(0, 2, "<total>2</total>"));
    auto* tv = list->tableView().get();
    // Reply 0 has no comment.
    EXPECT_EQ(list->tableViewHeightForRowAtIndexPath(tv, kit::IndexPath::forRow(0, 0)), 51);
    EXPECT_GT(list->tableViewHeightForRowAtIndexPath(tv, kit::IndexPath::forRow(1, 0)), 51);

    // A cell built on its own, 320 wide and laid out by hand, shows the frames it computes from
    // its own width with no table around it.
    ReplyListTableCell cell("Cell");
    cell.setFrame(kit::Rect(0, 0, 320, 80));
    cell.userName()->setText(std::string(80, 'W'));
    cell.time()->setText("3分钟前");
    cell.content()->setText("好吃");
    cell.layoutSubviews();
    EXPECT_EQ(cell.userName()->frame().width(), 200);  // a long name is cut
    EXPECT_EQ(cell.userIcon()->frame(), kit::Rect(5, 5, 50, 50));
    const kit::Rect t = cell.time()->frame();
    EXPECT_NEAR(t.x() + t.width(), cell.contentView().frame().width() - 5, 0.5);
    EXPECT_EQ(cell.content()->frame().y(), 38);

    // Snapshot: the rust line along the top, the avatar below it on the left.
    std::vector<uint8_t> blue(50 * 50 * 4);
    for (size_t i = 0; i < blue.size(); i += 4) {
        blue[i + 2] = 255;
        blue[i + 3] = 255;
    }
    cell.userIcon()->setImage(kit::Image::createRGBA(50, 50, std::move(blue)));
    auto shot = kit::snapshot(&cell, 1.0);
    ASSERT_TRUE(shot);
    auto rgba = shot->rgbaPremultipliedBytes();
    // Returns the four bytes of pixel x,y in the row-major buffer; at scale 1.0 a row is
    // pixelWidth pixels wide.
    auto at = [&](int x, int y) { return rgba.data() + (size_t(y) * size_t(shot->pixelWidth()) + size_t(x)) * 4; };
    // Pixel 160,0 is mid-width on the top edge, where the line along the top is drawn.
    EXPECT_NEAR(at(160, 0)[0], 163, 2);
    EXPECT_NEAR(at(160, 0)[1], 41, 2);
    EXPECT_NEAR(at(30, 30)[2], 255, 2);
    EXPECT_NEAR(at(30, 30)[0], 0, 2);
}

// After a first page of 10 out of 12, row 10 is the load-more row. The second request asks for
// start s=10 and length l=10 with the same uid and bid, and its two replies are appended to make
// 12.
TEST_F(ReplyListTest, LoadMoreAsksOnceAndAppends) {
    auto list = open(repliesXml(0, 10, "<total>12</total>"));
    // The delay keeps the first load-more in flight, so the repeated select lands while
    // isLoadingMore is true.
    server.route("GET", kReplies, CannedReply::xml(repliesXml(10, 2, "<total>12</total>")).delayed(0.2));
    const kit::IndexPath more = kit::IndexPath::forRow(10, 0);
    list->tableViewDidSelectRowAtIndexPath(list->tableView().get(), more);
    list->tableViewDidSelectRowAtIndexPath(list->tableView().get(), more);  // ignored while loading
    EXPECT_TRUE(list->isLoadingMore());
    ASSERT_TRUE(driver.pumpUntil([&] { return !list->isLoadingMore(); }));
    EXPECT_EQ(list->items().size(), 12u);
    EXPECT_EQ(server.requestCount(kReplies), 2u);
    auto asked = server.requestsTo(kReplies).back();
    EXPECT_EQ(asked.param("s"), "10");
    EXPECT_EQ(asked.param("l"), "10");
    EXPECT_EQ(asked.param("uid"), "a1");
    EXPECT_EQ(asked.param("bid"), "b1");
}

// The first request is delayed, so it is still pending when the second getReplyList replaces the
// screen's parser. The first parser is cancelled, and only the second reply's two items are kept,
// not three or five.
TEST_F(ReplyListTest, AReplacedReaderAddsNothing) {
    server.route("GET", kReplies, CannedReply::xml(repliesXml(0, 3, "<total>3</total>")).delayed(0.3));
    auto list = push(std::make_shared<ReplyListViewController>());
    list->getReplyList("a1", "b1", 0, 10);
    auto first = list->parser();
    server.route("GET", kReplies, CannedReply::xml(repliesXml(0, 2, "<total>2</total>")));
    list->getReplyList("a1", "b1", 0, 10);
    ASSERT_TRUE(driver.pumpUntil([&] { return !list->spinner()->isAnimating(); }));
    EXPECT_TRUE(first->isCancelled());
    EXPECT_EQ(list->items().size(), 2u);
}

// With no vexa_uid stored, reply() presents nothing. Once one is stored, the composer comes inside
// a navigation controller and carries author and statusId from the list. The send must post vid,
// aid, stateid, content and ctype in that order, with content raw including its ampersand. Success
// reloads the first page (now 3 items) and dismisses the composer.
TEST_F(ReplyListTest, ReplyingNeedsALoginThenReloadsTheFirstPage) {
    auto list = open(repliesXml(0, 2, "<total>2</total>"));
    list->reply();  // logged out: the login sheet
    driver.pump();
    EXPECT_FALSE(list->presentedViewController());

    kit::UserDefaults::standard().setString("vexa_uid", "v7");
    list->reply();
    driver.pump();
    auto composerNav = std::dynamic_pointer_cast<kit::NavigationController>(list->presentedViewController());
    ASSERT_TRUE(composerNav);
    auto composer = std::dynamic_pointer_cast<ReplyViewController>(composerNav->topViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->info().at("author"), "a1");
    EXPECT_EQ(composer->info().at("statusId"), "b1");

    server.route("POST", kSend, CannedReply::xml("<xml><result>0000</result></xml>"));
    server.route("GET", kReplies, CannedReply::xml(repliesXml(0, 3, "<total>3</total>")));
    composer->textView()->setText("好吃 & 实惠");
    composer->textViewDidChange(composer->textView().get());
    composer->reply();
    ASSERT_TRUE(driver.pumpUntil([&] { return list->items().size() == 3; }));
    auto sent = server.requestsTo(kSend).back();
    EXPECT_EQ(sent.formFields, (std::vector<std::pair<std::string, std::string>>{
                                   {"vid", "v7"}, {"aid", "a1"}, {"stateid", "b1"}, {"content", "好吃 & 实惠"}, {"ctype", "1"}}));
    EXPECT_TRUE(driver.pumpUntil([&] { return !list->presentedViewController(); }));
}

// The counter shows 140 minus the length in UTF-16 units: one CJK character counts 1 and each
// emoji counts 2, so 70 emoji reach 0. Send is enabled from 1 to 140 units; empty text or a
// negative count disables it.
TEST_F(ReplyListTest, TheCounterAndTheSendButtonByLength) {
    auto composer = push(std::make_shared<ReplyViewController>());
    struct Case {
        std::string text;
        std::string counter;
        bool canSend;
    };
    std::string emoji140;
    for (int i = 0; i < 70; ++i) emoji140 += "😀";  // two units each
    const std::vector<Case> cases = {
        {"", "140", false},
        {std::string(140, 'a'), "0", true},
        {std::string(141, 'a'), "-1", false},
        {"好", "139", true},
        {emoji140, "0", true},
        {emoji140 + "a", "-1", false},
    };
    for (const auto& c : cases) {
        composer->textView()->setText(c.text);
        composer->textViewDidChange(composer->textView().get());
        // Streaming text.size() into the message names the failing case by its byte length, since
        // the texts are too long to read.
        EXPECT_EQ(composer->textCountLabel()->text(), c.counter) << c.text.size();
        EXPECT_EQ(composer->sendButton()->isEnabled(), c.canSend) << c.text.size();
    }
}

// Four ways a send fails: a result other than 0000, a body that is not XML, a reply with no
// result, and HTTP 500 even with 0000. Each must show the kSendFailed alert, remove the progress
// view and keep the typed text. Pressing button 0 clears the alert before the next case.
TEST_F(ReplyListTest, AFailedSendSaysSoAndKeepsTheText) {
    kit::UserDefaults::standard().setString("vexa_uid", "v7");
    const std::vector<CannedReply> replies = {
        CannedReply::xml("<xml><result>1001</result></xml>"),
        CannedReply::text("not xml at all"),
        CannedReply::xml("<xml><total>1</total></xml>"),  // no result
        CannedReply::xml("<xml><result>0000</result></xml>", 500),
    };
    for (size_t i = 0; i < replies.size(); ++i) {
        SCOPED_TRACE(i);
        auto composer = push(std::make_shared<ReplyViewController>());
        server.route("POST", kSend, replies[i]);
        composer->textView()->setText("好");
        composer->reply();
        // The progress view is up while the send is in flight.
        EXPECT_TRUE(composer->processView());
        ASSERT_TRUE(driver.pumpUntil(
            [&] { return driver.alert() && driver.alert()->message() == ReplyViewController::kSendFailed; }));
        EXPECT_FALSE(composer->processView());
        EXPECT_EQ(composer->textView()->text(), "好");
        driver.pressAlertButton(0);
        driver.pump();
    }
}

// cancelReply during the delayed send ends the sending state and removes the progress view at
// once. After pumping, no alert appears, so the late server reply is not reported.
TEST_F(ReplyListTest, CancellingWhileSendingDropsTheSend) {
    kit::UserDefaults::standard().setString("vexa_uid", "v7");
    server.route("POST", kSend, CannedReply::xml("<xml><result>0000</result></xml>").delayed(0.3));
    auto composer = push(std::make_shared<ReplyViewController>());
    composer->textView()->setText("好");
    composer->reply();
    EXPECT_TRUE(composer->isSending());
    composer->cancelReply();
    EXPECT_FALSE(composer->isSending());
    EXPECT_FALSE(composer->processView());
    driver.pump();
    EXPECT_EQ(driver.alert(), nullptr);
}
