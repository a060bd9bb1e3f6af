#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include "Classes/posting/ZorazFriendViewCtl.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/ui/Application.h"
#include "kit/ui/PullToRefreshHeader.h"
#include "tests/posting/PostingFixtures.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

using razoz::test::CannedReply;
using namespace posting_test;

namespace {

struct Composer : kit::ViewController, ZorazFriend {
    std::vector<std::vector<FriendDict>> answers;
    void returnFriends(const std::vector<FriendDict>& f) override { answers.push_back(f); }
};

class FriendPicker : public ::testing::Test {
protected:
    void SetUp() override {
        // The friend sources are process-wide and keep the listener they were made with: an
        // earlier test's composer must not be the one that hears this picker's fetches.
        VexaFriendShip::releaseInstance();
        QQZorazFriendShip::releaseInstance();
        DevoZorazFriendShip::releaseInstance();
        RenrenFriendShip::releaseInstance();
        razoz::test::pointSettingsAt(server);
        DBOper::initDB();
        ASSERT_EQ(DBOper::import_friends("VEXA_9", {{"1", "alice", "", std::nullopt}, {"2", "bob", "", std::nullopt}}), 0);
        ASSERT_EQ(DBOper::import_friends("qq_amy", {{"1", "idol", "", std::nullopt}}), 0);
        composer = std::make_shared<Composer>();
        driver.show(composer);
        picker = ZorazFriendViewCtl::initWithSelectedFriends({});
        picker->setDelegate(composer);
        picker->setVexaUid("9");
        picker->setQqUid("amy");
    }
    void present() {
        composer->presentViewController(kit::NavigationController::create(picker), false);
        driver.pump();
    }
    void showAll() {
        ASSERT_TRUE(driver.tapText("关注的人"));
        driver.pump();
    }

    razoz::test::TempHome home;
    razoz::test::FixtureServer server;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<Composer> composer;
    std::shared_ptr<ZorazFriendViewCtl> picker;
};

}  // namespace

TEST_F(FriendPicker, TabsNeedABoundAndOpenNetwork) {
    // Nothing enabled: the own community's tab opens whatever its flags.
    picker->setAtEnable(1, true, false);
    picker->setAtEnable(2, false, true);
    present();
    EXPECT_EQ(picker->default_idx(), 0);
    struct Case {
        const char* tab;
        const char* alert;
    } cases[] = {{"新浪", "请绑定此微博!"}, {"腾讯", "请打开此微博!"}, {"人人", "请绑定此微博!"}};
    for (auto& c : cases) {
        ASSERT_TRUE(driver.tapText(c.tab));
        ASSERT_TRUE(driver.alert()) << c.tab;
        EXPECT_EQ(driver.alert()->title(), c.alert);
        driver.pressAlertButton("确定");
        EXPECT_EQ(picker->default_idx(), 0);
    }
}

TEST_F(FriendPicker, TicksDedupeByIdAcrossNetworksAndSaveReturnsThem) {
    picker->getFriendDone()["VEXA"] = true;
    picker->getFriendDone()["qq"] = true;
    picker->setAtEnable(0, true, true);
    picker->setAtEnable(2, true, true);
    present();
    showAll();
    ASSERT_TRUE(driver.tapText("alice"));
    ASSERT_TRUE(driver.tapText("腾讯"));
    driver.pump();
    EXPECT_EQ(picker->default_idx(), 2);
    showAll();
    ASSERT_TRUE(driver.tapText("idol"));  // the same id "1": not chosen twice
    ASSERT_EQ(picker->allSelectFriends().size(), 1u);
    EXPECT_EQ(picker->allSelectFriends()[0]->friend_name, "alice");
    auto button = picker->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(button);
    picker->save();
    driver.pump();
    ASSERT_EQ(composer->answers.size(), 1u);
    ASSERT_EQ(composer->answers[0].size(), 1u);
    EXPECT_EQ(composer->answers[0][0].at("partner_name"), "VEXA");
    EXPECT_EQ(composer->answers[0][0].at("name"), "alice");
    ASSERT_TRUE(waitFor([] {
        std::map<std::string, std::vector<std::shared_ptr<FriendWrapper>>> chosen = {{"VEXA", {}}};
        return DBOper::get_selcet_friends(chosen) && chosen["VEXA"].size() == 1;
    }));
}

TEST_F(FriendPicker, SavingNothingAndCancelRestoring) {
    picker->getFriendDone()["VEXA"] = true;
    picker->setAtEnable(0, true, true);
    present();
    picker->save();
    driver.pump();
    ASSERT_EQ(composer->answers.size(), 1u);
    EXPECT_TRUE(composer->answers[0].empty());

    present();
    showAll();
    ASSERT_TRUE(driver.tapText("bob"));
    EXPECT_EQ(picker->allSelectFriends().size(), 1u);
    picker->cancel();
    driver.pump();
    EXPECT_TRUE(picker->allSelectFriends().empty());
    EXPECT_EQ(composer->answers.size(), 1u);
}

TEST_F(FriendPicker, PullingUnticksEverythingAndFetchesAgain) {
    picker->getFriendDone()["VEXA"] = true;
    picker->setAtEnable(0, true, true);
    server.route("GET", "/dedide/dodoziva/MobileAPI/DizeVude/get_user_follow.php",
                 CannedReply::xml("<xml><result>0000</result><total>1</total><user><user-id>3</user-id><user-name>carl"
                                  "</user-name><user-icon></user-icon></user></xml>"));
    present();
    showAll();
    ASSERT_TRUE(driver.tapText("alice"));
    ASSERT_EQ(picker->allSelectFriends().size(), 1u);
    auto ticked = picker->allSelectFriends()[0];
    driver.drag(picker->table(), 0, -120);
    driver.pump();
    EXPECT_TRUE(picker->allSelectFriends().empty());
    EXPECT_FALSE(ticked->is_selected);
    ASSERT_TRUE(waitFor([&] { return !picker->isFreshing(); }));
    driver.pump();
    EXPECT_NE(driver.findByText("carl"), nullptr);
    EXPECT_EQ(driver.findByText("alice"), nullptr);
}

TEST_F(FriendPicker, AFailedSourceLeavesTheLoadingState) {
    picker->getFriendDone()["devo"] = true;
    picker->setAtEnable(1, true, true);
    present();
    EXPECT_EQ(picker->default_idx(), 1);
    // No Devo account is signed in: the source reports at once and the header stops.
    EXPECT_TRUE(waitFor([&] { return !picker->isFreshing(); }));
    EXPECT_EQ(picker->refreshHeader()->state(), kit::PullRefreshState::Normal);
}

// Avatars are stored as JPEG files whatever picture the server sends.
TEST_F(FriendPicker, AvatarsAreStoredAsJpegWhateverPictureArrives) {
    auto picture = kit::Image::createRGBA(4, 4, std::vector<uint8_t>(64, 180));
    const std::string png = *picture->pngData(), jpeg = *picture->jpegData(0.8);
    for (const auto& [name, body] : {std::pair{"png", png}, std::pair{"jpg", jpeg}}) {
        CannedReply reply = CannedReply::text(body);
        reply.contentType = std::string("image/") + name;
        server.route("GET", std::string("/avatar.") + name, reply);
    }
    ASSERT_EQ(DBOper::import_friends("VEXA_9", {{"1", "alice", server.url("/avatar.png"), false},
                                                {"2", "bob", server.url("/avatar.jpg"), false}}),
              0);
    picker->getFriendDone()["VEXA"] = true;
    picker->setAtEnable(0, true, true);
    present();
    showAll();
    const std::string folder = DBOper::getZorazImgFolder();
    ASSERT_TRUE(waitFor([&] {
        return kit::files::exists(folder + "/VEXA_9_1.jpg") && kit::files::exists(folder + "/VEXA_9_2.jpg");
    }));
    const auto fromPng = kit::files::read(folder + "/VEXA_9_1.jpg");
    ASSERT_TRUE(fromPng);
    EXPECT_TRUE(fromPng->starts_with("\xFF\xD8\xFF"));
    EXPECT_EQ(kit::Image::decode(*fromPng)->pixelWidth(), 4);
    EXPECT_EQ(kit::files::read(folder + "/VEXA_9_2.jpg"), jpeg);  // a JPEG is kept as it came
    EXPECT_FALSE(DBOper::avatarFileData("not a picture", nullptr));
}

namespace {

// Opened once, whatever way the test leaves: no thread stays waiting on it.
struct Gate {
    std::promise<void> promise;
    std::shared_future<void> future = promise.get_future().share();
    bool opened = false;
    void open() {
        if (!opened) promise.set_value();
        opened = true;
    }
    ~Gate() { open(); }
};

}  // namespace

// A picture far larger than a row shows is stored at the row's size, and the reply on the main
// loop only hands the work to a worker: with every worker held, nothing is written.
//
// Tasks run in the order they are posted. With as many held tasks as the pool has threads posted
// before the download can end, the work its end posts waits behind them all, and they hold every
// thread until the test lets go, whatever else runs on the pool meanwhile.
TEST_F(FriendPicker, AHugeAvatarIsStoredAtTheRowsSizeByAWorker) {
    const int w = 3000, h = 1500;
    CannedReply reply = CannedReply::text(
        *kit::Image::createRGBA(w, h, std::vector<uint8_t>(size_t(w) * h * 4, 180))->pngData());
    reply.contentType = "image/png";
    Gate served, workersFree;
    server.handle("GET", "/huge.png", [wait = served.future, reply](const razoz::test::RecordedRequest&) {
        wait.wait();
        return reply;
    });
    ASSERT_EQ(DBOper::import_friends("VEXA_9", {{"1", "alice", server.url("/huge.png"), false}}), 0);
    picker->getFriendDone()["VEXA"] = true;
    picker->setAtEnable(0, true, true);
    present();
    showAll();
    ASSERT_TRUE(waitFor([&] { return server.requestCount("/huge.png") >= 1; }));

    auto& pool = kit::WorkerPool::shared();
    const size_t workers = pool.threadLimit();
    auto held = std::make_shared<std::atomic<size_t>>(0);
    for (size_t i = 0; i < workers; ++i)
        ASSERT_TRUE(pool.post([held, wait = workersFree.future] {
            ++*held;
            wait.wait();
        }));
    served.open();
    // Every thread holding a held task means the download's has returned, its end queued on the
    // main loop before; the pumps run it.
    const std::string file = DBOper::getZorazImgFolder() + "/VEXA_9_1.jpg";
    ASSERT_TRUE(
        driver.pumpUntil([&] { return *held == workers || kit::files::exists(file); }, std::chrono::seconds(60)));
    driver.pump();
    EXPECT_FALSE(kit::files::exists(file)) << "the main loop decoded and wrote the avatar itself";
    workersFree.open();
    ASSERT_TRUE(driver.pumpUntil([&] { return kit::files::exists(file); }, std::chrono::seconds(60)));
    const auto stored = kit::files::read(file);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->starts_with("\xFF\xD8\xFF"));
    auto avatar = kit::Image::decode(*stored);
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->pixelWidth(), DBOper::kAvatarPixels);
    EXPECT_EQ(avatar->pixelHeight(), DBOper::kAvatarPixels / 2) << "the picture's aspect is kept";
}

// What an avatar file holds for pictures of every shape: no side above what a row shows, the
// aspect kept, a small JPEG untouched.
TEST(AvatarFile, LargerPicturesShrinkToTheRowsSizeSmallOnesStayAsTheyCame) {
    const int most = DBOper::kAvatarPixels;
    struct Case {
        int w, h;
        bool jpeg;
        int storedW, storedH;
    } cases[] = {
        {most, most, true, most, most},  // already the row's size: kept byte for byte
        {40, 20, false, 40, 20},
        {most + 1, 10, true, most, 10},
        {3000, 1500, false, most, most / 2},
        {1500, 3000, true, most / 2, most},
        {1, 5000, false, 1, most},  // never thinner than a pixel
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        auto picture = kit::Image::createRGBA(c.w, c.h, std::vector<uint8_t>(size_t(c.w) * c.h * 4, 120));
        const std::string bytes = c.jpeg ? *picture->jpegData(0.8) : *picture->pngData();
        auto stored = DBOper::avatarFileData(bytes, kit::Image::decode(bytes));
        ASSERT_TRUE(stored);
        ASSERT_TRUE(stored->starts_with("\xFF\xD8\xFF"));
        if (c.jpeg && c.w <= most && c.h <= most) {
            EXPECT_EQ(*stored, bytes);
        }
        auto avatar = kit::Image::decode(*stored);
        ASSERT_TRUE(avatar);
        EXPECT_EQ(avatar->pixelWidth(), c.storedW);
        EXPECT_EQ(avatar->pixelHeight(), c.storedH);
    }
}
