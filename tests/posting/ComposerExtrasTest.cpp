/*
 * Covers the less central behaviour of SendViewController on top of the ComposerBase fixture. This
 * includes results that arrive by notification, where the finished-send callback goes, the picture
 * and Devo log files written to disk, and date text for a day. It also covers the Devo status
 * reply, picture replacement, the older sending panel, the loading overlay and the topic dialog.
 * ComposerExtras pushes the composer onto a navigation stack above a bare Editor screen, so
 * popping it ends the composer's life and its observers. sendToDevoAlone clears the VEXA user and
 * writes Devo credentials to the keychain, so a send goes to that one service. Several helpers are
 * static and are tested without a screen.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "Classes/posting/SendViewController.h"
#include "Classes/posting/model/SendStateEngine.h"
#include "Classes/posting/model/ZorazShared.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Keychain.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/HttpRequest.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "tests/posting/ComposerFixture.h"
#include "tests/posting/PostingFixtures.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace posting_test;
using razoz::test::CannedReply;

namespace {

// Four bytes a pixel; the product is computed in size_t rather than int.
kit::ImagePtr picture(int w, int h) { return kit::Image::createRGBA(w, h, std::vector<uint8_t>(size_t(w) * h * 4, 120)); }

struct Editor : kit::ViewController {};

// Stands in for the screen set with setCallBackObj; it only counts the calls it gets.
struct CallBack : BlogSendCallBack {
    int calls = 0;
    void blogSendCallBackFunc() override { ++calls; }
};

// A delegate that also implements BlogSendCallBack, so the composer's fallback to the application
// can reach it; SilentApp implements only the delegate.
struct AnsweringApp : kit::ApplicationDelegate, BlogSendCallBack {
    int calls = 0;
    void blogSendCallBackFunc() override { ++calls; }
};

struct SilentApp : kit::ApplicationDelegate {};

class ComposerExtras : public ComposerBase {
protected:
    void SetUp() override {
        ComposerBase::SetUp();
        nav = driver.showInNavigation(std::make_shared<Editor>());
    }
    void TearDown() override {
        ComposerBase::TearDown();
        // The application is shared across tests, so its delegate is cleared after each one.
        kit::Application::shared().setDelegate(nullptr);
    }
    std::shared_ptr<SendViewController> open(kit::ImagePtr pic = picture(8, 8)) { return pushComposer(*nav, driver, pic); }
    // Devo Zoraz alone, signed in, its status call answered only when the test pumps.
    std::shared_ptr<SendViewController> sendToDevoAlone() {
        // An empty vexa_uid leaves VEXA out of the send, so the result map below holds only devo.
        kit::UserDefaults::standard().setString("vexa_uid", "");
        bind("devo");
        // The keychain service name is built from the Devo app key, and the user id, token and
        // expiry are stored under it.
        const std::string service = "WB_" + kit::Settings::shared().get(kit::Settings::kDevoAppKey) + "_ZorAzServiceName";
        kit::Keychain::setPassword("uid-devo", service, "ZorAzUserID");
        kit::Keychain::setPassword("tok-devo", service, "ZorAzAccessToken");
        kit::Keychain::setPassword("4102444800.000000", service, "ZorAzExpireTime");
        auto vc = open();
        vc->setText("好吃");
        vc->sendBtnAction();
        return vc;
    }
    std::string devoLog() const {
        // Gives an empty string when no log file exists.
        return kit::files::read(kit::files::join(kit::Paths::documents(), SendViewController::kDevoLogName)).value_or("");
    }
};

}  // namespace

// A result record posted under the notification counts as the service's report; other objects
// and services outside the send are ignored, and a gone composer no longer listens.
TEST_F(ComposerExtras, TheResultNotificationReportsForTheSend) {
    auto& center = kit::NotificationCenter::defaultCenter();
    // A baseline is taken because the shared default center may already hold other observers.
    const size_t before = center.observerCount(SendViewController::kSendResultNotification);
    {
        auto vc = open();
        EXPECT_EQ(center.observerCount(SendViewController::kSendResultNotification), before + 1);
        vc->setText("好吃");
        vc->sendBtnAction();
        ASSERT_TRUE(vc->isSending());
        // A plain string, a result for devo (not part of this send) and a post with no object are
        // all ignored, so nothing is recorded yet.
        center.post(SendViewController::kSendResultNotification, std::string("vexa"));
        center.post(SendViewController::kSendResultNotification, SendResult{true, "devo"});
        center.post(SendViewController::kSendResultNotification);
        EXPECT_TRUE(vc->toSendItems().empty());
        // A failed result for vexa records false and raises the failure alert.
        center.post(SendViewController::kSendResultNotification, SendResult{false, "vexa"});
        EXPECT_EQ(vc->toSendItems(), (std::map<std::string, bool>{{"vexa", false}}));
        ASSERT_NE(driver.alert(), nullptr);
        EXPECT_EQ(driver.alert()->message(), "VEXA微博发送失败.\n");
        driver.pressAlertButton("确定");
        // The upload's own late reply is not counted again.
        ASSERT_TRUE(driver.pumpUntil([&] { return server.requestCount(SendStateEngine::kPath) > 0; }));
        driver.pump();
        EXPECT_EQ(vc->toSendItems(), (std::map<std::string, bool>{{"vexa", false}}));
        nav->popViewController(false);
        driver.pump();
    }
    // Popping the composer removed its observer, so the post below reaches no composer that is
    // gone.
    EXPECT_EQ(center.observerCount(SendViewController::kSendResultNotification), before);
    center.post(SendViewController::kSendResultNotification, SendResult{true, "vexa"});
}

TEST_F(ComposerExtras, CallBackGoesToTheSetScreenOrElseTheApplication) {
    struct Case {
        const char* name;
        bool setObject, objectAlive, appAnswers;
        int objectCalls, appCalls;
    } cases[] = {
        {"object", true, true, true, 1, 0},
        {"object gone", true, false, true, 0, 0},
        {"application", false, false, true, 0, 1},
        {"application silent", false, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto answering = std::make_shared<AnsweringApp>();
        if (c.appAnswers)
            kit::Application::shared().setDelegate(answering);
        else
            kit::Application::shared().setDelegate(std::make_shared<SilentApp>());
        auto object = std::make_shared<CallBack>();
        // This composer is never shown; callBackFunc is called on it directly.
        auto vc = SendViewController::initWithDate("分享", picture(8, 8), 0, true, true, "normal", nullptr, 0, 0);
        if (c.setObject) vc->setCallBackObj(object);
        int objectCalls = 0;
        // Once an object has been set, the application is not asked, even after the object is
        // gone.
        if (!c.objectAlive) object.reset();
        vc->callBackFunc();
        if (object) objectCalls = object->calls;
        EXPECT_EQ(objectCalls, c.objectCalls);
        EXPECT_EQ(answering->calls, c.appCalls);
    }
}

TEST_F(ComposerExtras, SaveImageWritesAPrivateJpegUnderAUuid) {
    // A null image gives an empty name.
    EXPECT_EQ(SendViewController::_saveImage(nullptr), "");
    const std::string name = SendViewController::_saveImage(picture(30, 20));
    ASSERT_TRUE(kit::Digest::isUuid(name)) << name;
    const std::string folder = kit::files::join(kit::Paths::documents(), "image");
    const std::string path = kit::files::join(folder, name);
    auto saved = kit::Image::fromFile(path);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->pixelWidth(), 30);
    EXPECT_EQ(saved->pixelHeight(), 20);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The file is readable only by its owner (0600), and the folder is 0700.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Each save gets a new name.
    EXPECT_NE(SendViewController::_saveImage(picture(30, 20)), name);

    // A folder that cannot be made gives no name.
    ASSERT_TRUE(kit::files::removeAll(folder));
    // A regular file at the folder's path makes creating the folder fail, and that file is left
    // untouched.
    ASSERT_TRUE(kit::files::writeAtomic(folder, "in the way"));
    EXPECT_EQ(SendViewController::_saveImage(picture(30, 20)), "");
    EXPECT_EQ(kit::files::read(folder).value_or(""), "in the way");
}

TEST(ComposerDayString, MonthAndDayWithoutLeadingZeros) {
    struct Case {
        const char* date;
        const char* day;
    } cases[] = {
        {"2013-03-05 12:00:00", "3月5日"}, {"2013-12-25 08:30:00", "12月25日"}, {"2013-10-01", "10月1日"},
        {"2013-01-10 00:00:00", "1月10日"}, {"", ""},                           {"13-3-5", ""},
        {"2013-0a-05 12:00:00", ""},       {"2013/03/05 12:00:00", ""},        {"2013-03-", ""},
    };
    // The month and day come from the fixed yyyy-mm-dd start of the string. Slashes, a short year,
    // a non-digit or a truncated date give an empty result.
    for (const auto& c : cases) EXPECT_EQ(SendViewController::_dayString(c.date), c.day) << c.date;
}

TEST_F(ComposerExtras, PtLogingAppendsPrivateLinesWithoutCredentials) {
    SendViewController::ptLoging("first");
    SendViewController::ptLoging("reply access_token=T0KEN-1&id=3");
    // The access_token value is replaced by *** up to the next &, and the other parameters are
    // kept. Each message ends with a newline.
    EXPECT_EQ(devoLog(), "first\nreply access_token=***&id=3\n");
    struct stat st {};
    const std::string path = kit::files::join(kit::Paths::documents(), SendViewController::kDevoLogName);
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A Devo Zoraz status reply with an "id" is a sent post; any other is a failure. A dictionary
// reply leaves its error code and text in the Devo log.
TEST_F(ComposerExtras, DevoStatusDidSendReportsByTheReplysId) {
    // The status call's own reply comes only when the test pumps, after the report below.
    server.route("POST", "/2/statuses/upload.json", CannedReply::json(R"({"id":1})"));
    struct Case {
        const char* reply;
        bool sent;
        const char* logLine;  // nullptr: nothing logged
    } cases[] = {
        {R"({"id":5,"text":"好吃"})", true, "devoStatusDidSend/error_code, error: (null), (null)\n"},
        {R"({"error_code":21301,"error":"auth faild!"})", false, "devoStatusDidSend/error_code, error: 21301, auth faild!\n"},
        {R"([{"id":5}])", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        kit::files::remove(kit::files::join(kit::Paths::documents(), SendViewController::kDevoLogName));
        auto vc = sendToDevoAlone();
        ASSERT_TRUE(vc->isSending());
        const size_t eventsBefore = events().size();
        // Called directly with the composer's own engine before the pumped reply can arrive, so
        // the result below comes from this reply alone.
        vc->devoStatusDidSend(vc->zorAzEngine().get(), *kit::Value::fromJson(c.reply));
        EXPECT_EQ(vc->toSendItems(), (std::map<std::string, bool>{{"devo", c.sent}}));
        const auto recorded = events();
        // Only events added during this case are kept; exactly one of the two ids must appear,
        // depending on the outcome.
        const std::vector<int> added(recorded.begin() + long(eventsBefore), recorded.end());
        auto count = [&](int id) { return std::count(added.begin(), added.end(), id); };
        EXPECT_EQ(count(109112), c.sent ? 1 : 0);
        EXPECT_EQ(count(109113), c.sent ? 0 : 1);
        EXPECT_EQ(devoLog(), c.logLine ? c.logLine : "");
        if (c.sent) {
            EXPECT_NE(vc->resultPanel(), nullptr);
        } else {
            ASSERT_NE(driver.alert(), nullptr);
            EXPECT_EQ(driver.alert()->message(), "新浪微博发送失败.\n");
            driver.pressAlertButton("确定");
        }
        // Cancelling and popping back to the root gives the next case a fresh composer.
        vc->cancelSend();
        nav->popToRootViewController(false);
        driver.pump();
    }
}

// A picture handed over later is shown as the thumbnail's centre and is the one sent.
TEST_F(ComposerExtras, SendImageAndEditedImageReplaceThePicture) {
    auto vc = open();
    auto thumbnail = [&] {
        // The thumbnail is found by its tag; a missing view gives nullptr.
        auto* iv = dynamic_cast<kit::ImageView*>(vc->view()->viewWithTag(SendViewController::kThumbnailTag));
        return iv ? iv->image() : nullptr;
    };
    auto backgrounds = [&] {
        int n = 0;
        for (auto& sub : vc->view()->subviews()) n += sub->tag() == SendViewController::kTextBackgroundTag;
        return n;
    };
    const auto later = picture(40, 20);
    // setSendImage sets tempImage but leaves pic empty, and the thumbnail shows a square taken
    // from the picture.
    vc->setSendImage(later);
    EXPECT_EQ(vc->tempImage(), later);
    EXPECT_EQ(vc->pic(), nullptr);
    ASSERT_TRUE(thumbnail());
    EXPECT_EQ(thumbnail()->pixelWidth(), thumbnail()->pixelHeight());
    EXPECT_EQ(backgrounds(), 1);
    vc->setText("好吃");
    vc->sendBtnAction();
    ASSERT_TRUE(driver.pumpUntil([&] { return server.requestCount(SendStateEngine::kPath) > 0; }));
    const auto upload = server.requestsTo(SendStateEngine::kPath).at(0);
    auto* part = upload.part("picture");
    ASSERT_TRUE(part);
    auto sent = kit::Image::decode(part->data);
    ASSERT_TRUE(sent);
    // The uploaded picture keeps its 40x20 size; it is not squared like the thumbnail.
    EXPECT_EQ(sent->pixelWidth(), 40);
    EXPECT_EQ(sent->pixelHeight(), 20);
    ASSERT_TRUE(driver.pumpUntil([&] { return vc->resultPanel() != nullptr; }));

    const auto edited = picture(12, 30);
    // setUpEditedImage replaces both pic and tempImage.
    vc->setUpEditedImage(edited);
    EXPECT_EQ(vc->pic(), edited);
    EXPECT_EQ(vc->tempImage(), edited);
    EXPECT_EQ(thumbnail()->pixelWidth(), thumbnail()->pixelHeight());
}

// The older sending panel is a bar at the bottom of the screen; its cancel stops the send and
// closes it.
TEST_F(ComposerExtras, OlderSendingPanelSitsAtTheBottomAndCancels) {
    auto vc = open();
    vc->showProcess_des();
    // Called twice, yet only one alert is visible.
    vc->showProcess_des();
    auto alert = driver.alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), SendViewController::kOlderSendingTag);
    EXPECT_EQ(kit::Application::shared().visibleAlerts().size(), 1u);
    driver.layout();
    const double screenHeight = kit::Screen::mainScreen().bounds().height();
    // The bar is 50 points high, spans the composer's width and sits against the bottom of the
    // screen.
    EXPECT_EQ(alert->frame(), kit::Rect(0, screenHeight - 50, vc->view()->bounds().width(), 50));
    EXPECT_TRUE(driver.findByText("正在发送.."));
    kit::Button* cancel = nullptr;
    for (auto* b : driver.findAll<kit::Button>())
        if (b->isDescendantOf(alert.get())) cancel = b;
    ASSERT_TRUE(cancel);
    ASSERT_TRUE(driver.tap(cancel));
    driver.pump();
    EXPECT_EQ(driver.alert(), nullptr);
    EXPECT_FALSE(alert->isVisible());
}

TEST_F(ComposerExtras, LoadingOverlayIsOneAtATime) {
    auto vc = open();
    auto covers = [&] {
        std::vector<kit::View*> out;
        for (auto& sub : nav->view()->subviews())
            if (sub->tag() == SendViewController::kLoadingTag) out.push_back(sub.get());
        return out;
    };
    vc->showLoading();
    // Called twice, but only one cover is added over the navigation view.
    vc->showLoading();
    ASSERT_EQ(covers().size(), 1u);
    EXPECT_EQ(covers()[0]->frame(), kit::Rect(0, 0, 320, 460));
    bool hud = false;
    for (auto& sub : covers()[0]->subviews()) hud = hud || dynamic_cast<kit::ProgressHUD*>(sub.get());
    EXPECT_TRUE(hud);
    vc->dismissLoading();
    EXPECT_TRUE(covers().empty());
}

// The topic dialog offers the reply's topics; a choice becomes "#topic#", the own topic "##"
// with the cursor between the marks.
TEST_F(ComposerExtras, TopicDialogInsertsTheChosenTopic) {
    // The body holds literal backslash-r-backslash-n sequences, not line breaks, and the topic
    // list is split on those.
    server.route("GET", "/topics", CannedReply::text("早餐\\r\\n午餐\\r\\n"));
    // A 500 reply yields no topics, only the two fixed buttons.
    server.route("GET", "/refused", CannedReply::text("早餐", 500));
    auto vc = open();
    auto answer = [&](const std::string& path) {
        auto request = kit::HttpRequest::create(server.url(path));
        request->startSynchronous();
        vc->requestThemeFinished(*request);
        auto dialog = driver.alert();
        EXPECT_TRUE(dialog && dialog->tag() == SendViewController::kThemeDialogTag);
        return dialog;
    };
    struct Case {
        const char* path;
        std::vector<std::string> buttons;
    } cases[] = {
        {"/topics", {"取消", "自定义输入", "早餐", "午餐"}},
        {"/refused", {"取消", "自定义输入"}},
    };
    for (const auto& c : cases) {
        auto dialog = answer(c.path);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->title(), "#插入话题");
        EXPECT_EQ(dialog->message(), "");
        EXPECT_EQ(dialog->buttonTitles(), c.buttons) << c.path;
        driver.pressAlertButton("取消");
    }
    // Cancelling leaves the default text untouched.
    EXPECT_EQ(vc->text(), SendViewController::kDefaultText);

    answer("/topics");
    driver.pressAlertButton("午餐");
    // The chosen topic replaces the default text between two marks, and the cursor sits after the
    // closing mark at unit 4; the counter shows 140 - 4 = 136.
    EXPECT_EQ(vc->text(), "#午餐#");
    EXPECT_EQ(vc->textView()->selectedRange(), (kit::Range{4, 0}));
    EXPECT_TRUE(vc->textView()->isFirstResponder());
    auto* counter = dynamic_cast<kit::Label*>(vc->view()->viewWithTag(SendViewController::kCounterTag));
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->text(), "136");

    auto failed = kit::HttpRequest::create(server.url("/nowhere"));
    // A failed topic request still opens the dialog, with only the two fixed buttons.
    vc->requestThemeFailed(*failed);
    ASSERT_TRUE(driver.alert());
    EXPECT_EQ(driver.alert()->buttonTitles(), (std::vector<std::string>{"取消", "自定义输入"}));
    driver.pressAlertButton("自定义输入");
    // The own-topic choice inserts "##" at the cursor, at 4, and leaves the cursor between the
    // marks at 5; six units used leave 134.
    EXPECT_EQ(vc->text(), "#午餐###");
    EXPECT_EQ(vc->textView()->selectedRange(), (kit::Range{5, 0}));
    EXPECT_EQ(counter->text(), "134");
}
