/*
 * Exercises the profile editor and the older user-info editor against the fixture server and the
 * bundled read-only region database. SetUp fills a shared User record, and open() hands it to the
 * editor before pushing it, so a test that needs a different record changes user first and only
 * then calls open. The tests check the saved form fields, that the record changes only after a
 * 0000 result, the on-device refusal of an empty nickname, region text derived from ids, and icon
 * scaling, upload, caching and removal of temporary files.
 */
#include <gtest/gtest.h>

#include "Classes/accounts/ModifyPersonalInfoViewController.h"
#include "Classes/base/ImageCache.h"
#include "tests/support/AskedPicture.h"
#include "kit/data/Database.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "tests/accounts/AccountsFixture.h"
#include "tests/restaurant/ScreenSnapshot.h"

using namespace accounts_test;
using razoz::test::CannedReply;

namespace {

// Save and icon-upload endpoints; routes and request lookups must match these strings.
const std::string kSavePath = std::string(kMobileApi) + "User/update_info.php";
const std::string kIconPath = std::string(kMobileApi) + "User/update_icon.php";

// Solid RGBA picture with w*h*4 bytes, all 200; the size_t cast keeps the product out of int
// arithmetic.
kit::ImagePtr picture(int w, int h) {
    return kit::Image::createRGBA(w, h, std::vector<uint8_t>(size_t(w) * h * 4, 200));
}

class ProfileTest : public AccountsTest {
protected:
    std::shared_ptr<User> user = std::make_shared<User>();
    std::shared_ptr<kit::ViewController> root = std::make_shared<kit::ViewController>();
    std::shared_ptr<ModifyPersonalInfoViewController> screen = std::make_shared<ModifyPersonalInfoViewController>();
    std::shared_ptr<kit::NavigationController> nav;

    void SetUp() override {
        AccountsTest::SetUp();
        // CityDao reads region names through app->db, so the editor's region text depends on this
        // file opening.
        app->db = std::make_shared<kit::Database>(std::string(RAZOZ_TEST_BUNDLE_DIR) + "/food.sqlite");
        ASSERT_TRUE(app->db->open(kit::Database::OpenMode::ReadOnly));
        user->userid = "10086";
        user->name = "老厨";
        user->sex = "女";
        // Sent back unchanged as lid in the save form and used to derive the region text.
        user->location = "101029";
        user->city = "广东";
        user->signature = "爱吃";
        user->login_name = "cook@razoz.cn";
        // Points at the fixture server so loading the current icon needs no outside network.
        user->icon = server.url("/0/10086_64.jpg");
    }
    void open() {
        screen->setUpUserInfo(user);
        nav = driver.showInNavigation(root);
        nav->pushViewController(screen, false);
        driver.pump();
    }
    // Counts entries in the temp directory so the upload test can check that nothing is left
    // behind.
    size_t tempFiles() const { return kit::files::list(kit::Paths::tmp()).size(); }
};

TEST_F(ProfileTest, SaveSendsTheFormAndChangesTheRecordOnlyOnSuccess) {
    open();
    // isBoy is false because the record's sex is the female value.
    EXPECT_FALSE(screen->isBoy);
    // Whitespace-only passes the device check, since only the empty string is refused, and it is
    // sent untrimmed as nick.
    screen->tempNickName()->setText("  ");
    screen->onClickGirl();  // either button flips
    EXPECT_TRUE(screen->isBoy);
    // A result other than 0000 must show the failure alert and leave the record's name and sex as
    // they were.
    server.route("POST", kSavePath, CannedReply::xml("<xml><result>1001</result></xml>"));
    screen->save();
    ASSERT_TRUE(waitForRequests(kSavePath));
    // Sex goes out as text, and the region id is the record's own because no region was picked.
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"uid", "10086"}, {"nick", "  "}, {"sex", "男"}, {"lid", "101029"}, {"sign", "爱吃"}};
    EXPECT_EQ(server.requestsTo(kSavePath).back().formFields, fields);
    ASSERT_TRUE(driver.pumpUntil([&] { return alertTitle() == "修改资料失败"; }));
    driver.pressAlertButton("确定");
    EXPECT_EQ(user->name, "老厨");
    EXPECT_EQ(user->sex, "女");

    // The same screen saved again with success: only now are the edited values written into the
    // shared record, and the editor pops back to root.
    server.route("POST", kSavePath, CannedReply::xml("<xml><result>0000</result></xml>"));
    screen->save();
    ASSERT_TRUE(driver.pumpUntil([&] { return nav->topViewController() == root; }));
    EXPECT_EQ(user->name, "  ");
    EXPECT_EQ(user->sex, "男");
    // City must still hold text after a successful save.
    EXPECT_FALSE(user->city.empty());
}

TEST_F(ProfileTest, EmptyNicknameIsRefusedOnTheDevice) {
    open();
    restaurant_test::snapshotScreen(driver, "profile-editor");
    // Opening the region picker and dismissing it with button 0 must not change the empty-nickname
    // check that follows.
    screen->onClickLocation();
    restaurant_test::snapshotScreen(driver, "region-picker");
    ASSERT_TRUE(driver.sheet());
    driver.sheet()->dismissWithClickedButtonIndex(0, false);
    screen->tempNickName()->setText("");
    // Refused before any request: the alert is up at once and the server count stays 0.
    screen->save();
    EXPECT_EQ(alertTitle(), "昵称不能为空");
    EXPECT_EQ(server.requestCount(kSavePath), 0u);
}

TEST_F(ProfileTest, RegionTextNeedsAnIdLongerThanTwo) {
    // A two-character id is too short to name a region, so the placeholder shows even though city
    // holds text.
    user->location = "10";
    user->city = "广东";
    open();
    EXPECT_EQ(screen->locationText(), "请选择");
    // The picked item's id becomes the temporary id, and the shown text is derived from that id
    // rather than from the item's name, which here is the placeholder.
    screen->didPickLocation(nullptr, PickItem::withNameAndId("请选择", "101029"));
    EXPECT_EQ(screen->tempLocationId(), "101029");
    EXPECT_NE(screen->locationText(), "请选择");
}

TEST_F(ProfileTest, PictureIsScaledToTwoHundredPointsAndUploaded) {
    // Scaled to a width of 200 keeping the ratio: 480 * 200 / 640 = 150. The 120x300 picture stays
    // 120 wide, so narrow pictures are not enlarged.
    auto scaled = ModifyPersonalInfoViewController::iconForUpload(picture(640, 480));
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->size().width, 200);
    EXPECT_EQ(scaled->size().height, 150);
    EXPECT_EQ(ModifyPersonalInfoViewController::iconForUpload(picture(120, 300))->size().width, 120);

    open();
    const size_t before = tempFiles();
    server.route("POST", kIconPath, CannedReply::xml("<xml><result>0000</result><icon>/0/10086_64.jpg</icon></xml>"));
    // The upload must use the fourth value, the 640x480 picture, not the 900x900 one, since the
    // part decodes to 200x150.
    screen->imagePickerControllerDidFinishPickingMediaWithInfo(
        nullptr, kit::PickedMediaInfo{"public.image", picture(900, 900), "", picture(640, 480)});
    ASSERT_TRUE(waitForRequests(kIconPath));
    auto r = server.requestsTo(kIconPath).back();
    EXPECT_EQ(r.field("uid"), "10086");
    auto part = r.part("icon");
    ASSERT_TRUE(part);
    EXPECT_EQ(part->contentType, "image/jpeg");
    auto sent = kit::Image::decode(part->data);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->pixelWidth(), 200);
    EXPECT_EQ(sent->pixelHeight(), 150);
    // The loading view stops animating once the upload reply has been handled.
    ASSERT_TRUE(driver.pumpUntil([&] { return !screen->loadingview()->isAnimating(); }));
    // The cache key is built from the icon host setting plus the path in the reply's icon element,
    // not from the fixture server URL.
    const std::string cached = "http://" + kit::Settings::shared().get(kit::Settings::kIconHost) + "/0/10086_64.jpg";
    EXPECT_TRUE(razoz::test::cachedPicture(ImageCache::keyFor(cached)));
    EXPECT_EQ(tempFiles(), before) << "reply and picture files are removed after use";
}

TEST_F(ProfileTest, FailedUploadReturnsToTheRoot) {
    open();
    // A 0000 result without an icon element still counts as a failed upload.
    server.route("POST", kIconPath, CannedReply::xml("<xml><result>0000</result></xml>"));
    screen->imagePickerControllerDidFinishPickingMediaWithInfo(
        nullptr, kit::PickedMediaInfo{"public.image", picture(100, 100), "", nullptr});
    ASSERT_TRUE(driver.pumpUntil([&] { return alertTitle() == "上传头像失败"; }));
    // The pending icon is already cleared while the alert is up.
    EXPECT_FALSE(screen->iconToUpload());
    driver.pressAlertButton("确定");
    driver.pump();
    // Confirming the alert pops the editor back to root.
    EXPECT_EQ(nav->topViewController(), root);
}

}  // namespace

#include "Classes/accounts/ModifyUserInfoViewController.h"

namespace {

// Counts DidModifyInfo calls so the test can wait for the older editor's save to finish.
struct ModifiedRecorder : ModifyInfoDelegate {
    int told = 0;
    void DidModifyInfo(const std::shared_ptr<User>&) override { ++told; }
};

TEST_F(ProfileTest, OlderEditorSendsTheRecordsRegionAndKeepsIt) {
    // Built straight from the shared record with no second argument.
    auto older = ModifyUserInfoViewController::initWithUser(user, nullptr);
    auto told = std::make_shared<ModifiedRecorder>();
    older->setDelegate(told);
    nav = driver.showInNavigation(root);
    nav->pushViewController(older, false);
    driver.pump();
    EXPECT_FALSE(older->isBoy);
    // Turns the female record into a male one for the save.
    older->flipSex();
    server.route("POST", kSavePath, CannedReply::xml("<xml><result>0000</result></xml>"));
    older->save();
    ASSERT_TRUE(waitForRequests(kSavePath));
    auto r = server.requestsTo(kSavePath).back();
    EXPECT_EQ(r.field("lid"), "101029");
    EXPECT_EQ(r.field("sex"), "男");
    // The delegate is told exactly once, after the success reply.
    ASSERT_TRUE(driver.pumpUntil([&] { return told->told == 1; }));
    EXPECT_EQ(user->location, "101029") << "the region this screen never picks stays as it was";
    EXPECT_EQ(user->sex, "男");
}

}  // namespace
