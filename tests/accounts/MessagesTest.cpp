/*
 * Exercises the private-message screen pushed over a blank root in a navigation stack: the
 * remaining-character counter and send button, where the receiver line sits, the form posted to
 * the message endpoint, and what failure or cancel leaves behind. SetUp shows the root, pushes the
 * screen without animation and pumps the driver so layout has run before any test starts. typeText
 * clears the text view and types through the driver, so changes arrive as they would from a
 * person. Replies come from routes on the fixture server, and results are awaited by pumping.
 */
#include <gtest/gtest.h>

#include "Classes/accounts/SendMailViewController.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TextMeasure.h"
#include "kit/ui/Window.h"
#include "tests/accounts/AccountsFixture.h"
#include "tests/restaurant/ScreenSnapshot.h"

using namespace accounts_test;
using razoz::test::CannedReply;

namespace {

// Full send endpoint under the fixture's API prefix; the route and every request lookup must use
// this same string.
const std::string kSendPath = std::string(kMobileApi) + "Message/send_message.php";

class MessagesTest : public AccountsTest {
protected:
    std::shared_ptr<kit::ViewController> root = std::make_shared<kit::ViewController>();
    // Takes a nickname, then two ids; the send test expects the first id as uid and the second as
    // to.
    std::shared_ptr<SendMailViewController> screen = SendMailViewController::initWithNickName("厨神", "10086", "20002");
    std::shared_ptr<kit::NavigationController> nav;

    void SetUp() override {
        AccountsTest::SetUp();
        nav = driver.showInNavigation(root);
        nav->pushViewController(screen, false);
        driver.pump();
    }
    void typeText(const std::string& text) {
        // Clearing first makes every call start from empty, so the failure loop does not pile up
        // text across iterations.
        screen->textView()->setText("");
        // Needed so that driver.type reaches this view.
        screen->textView()->becomeFirstResponder();
        driver.type(text);
    }
    // Repeats one multi-byte character n times, so the counter cases count characters rather than
    // bytes: 140 of them is 420 UTF-8 bytes yet leaves 0.
    static std::string chars(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "好";
        return s;
    }
};

TEST_F(MessagesTest, CountAndSendButtonAroundTheLimit) {
    EXPECT_EQ(screen->textNumLabel()->text(), "140");
    // Send starts enabled on empty text; only textViewDidChange recomputes it, and the empty case
    // below then shows it disabled.
    EXPECT_TRUE(screen->sendEnabled()) << "before the first change";
    EXPECT_EQ(screen->sendToLabel()->text(), "发私信给:厨神");
    struct Case {
        int length;
        std::string count;
        bool enabled;
    };
    // The counter is 140 minus the length and may go negative: 141 characters shows -1 and
    // disables send, while empty text shows 140 and also disables it.
    for (const Case& c : {Case{1, "139", true}, Case{140, "0", true}, Case{141, "-1", false}, Case{0, "140", false}}) {
        SCOPED_TRACE(c.length);
        screen->textView()->setText(chars(c.length));
        // Invoked by hand after setText so the counter and button update without going through the
        // driver's typing path.
        screen->textViewDidChange(screen->textView());
        EXPECT_EQ(screen->textNumLabel()->text(), c.count);
        EXPECT_EQ(screen->sendEnabled(), c.enabled);
    }
}

TEST_F(MessagesTest, TheReceiverLineKeepsTheSideMarginAndShowsWhole) {
    // Checked before typing and again after typing brings up the keyboard, so the keyboard's
    // layout changes must not move or clip the line.
    for (bool typing : {false, true}) {
        SCOPED_TRACE(typing);
        if (typing) typeText("你好");
        driver.layout();
        kit::Label* line = screen->sendToLabel();
        ASSERT_TRUE(razoz::test::ScreenDriver::isShown(line));
        const kit::Rect f = line->convertRectTo(line->bounds(), &driver.window());
        EXPECT_EQ(f.x(), 10) << "off the left edge by the margin the other screens keep";
        EXPECT_LE(kit::textSize(line->text(), line->font()).width, f.width()) << "the receiver's name is not cut";
    }
}

TEST_F(MessagesTest, SentWithTheFixedTitleAndPopsOnSuccess) {
    server.route("POST", kSendPath, CannedReply::xml("<xml><result>0000</result></xml>"));
    // The leading and trailing spaces are intended: the expected fields below hold msg exactly as
    // typed, with nothing trimmed.
    typeText("  晚上一起吃饭? ");
    restaurant_test::snapshotScreen(driver, "message");
    // Simulates tapping send by passing the screen's own send item to the bar button action.
    screen->navigationBarBtnAction(screen->sendItem().get());
    ASSERT_TRUE(waitForRequests(kSendPath));
    // The title is fixed whatever is typed, and order matters because the comparison is over an
    // ordered vector.
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"uid", "10086"}, {"to", "20002"}, {"title", "给你的私信"}, {"msg", "  晚上一起吃饭? "}};
    EXPECT_EQ(server.requestsTo(kSendPath).back().formFields, fields);
    ASSERT_TRUE(driver.pumpUntil([&] { return nav->topViewController() == root; }));
    EXPECT_EQ(driver.alert(), nullptr);
}

TEST_F(MessagesTest, FailuresAndCancelKeepTheText) {
    // Three failures: a result code other than 0000, HTTP 500 with an empty body, and a body that
    // is not XML; each must show the same alert and leave the text and the screen in place.
    for (auto reply : {CannedReply::xml("<xml><result>9</result></xml>"), CannedReply::xml("", 500),
                       CannedReply::text("not xml")}) {
        server.route("POST", kSendPath, reply);
        typeText("hi");
        screen->navigationBarBtnAction(screen->sendItem().get());
        ASSERT_TRUE(driver.pumpUntil([&] { return alertTitle() == "发送失败"; }));
        driver.pressAlertButton("确定");
        EXPECT_EQ(screen->textView()->text(), "hi");
        EXPECT_EQ(nav->topViewController(), screen);
    }
    // Cancelled on the strip: a failure like any other.
    server.route("POST", kSendPath, CannedReply::xml("<xml><result>0000</result></xml>").delayed(5));
    // The reply is delayed by 5 so the sending strip is still up when cancel runs; the text is
    // still the hi left by the loop.
    screen->navigationBarBtnAction(screen->sendItem().get());
    ASSERT_TRUE(screen->sendingStrip());
    screen->cancelSending();
    // Checked without pumping, so the alert must be up as soon as cancelSending returns.
    EXPECT_EQ(alertTitle(), "发送失败");
    EXPECT_FALSE(screen->sendingStrip());
    EXPECT_EQ(screen->textView()->text(), "hi");
}

}  // namespace
