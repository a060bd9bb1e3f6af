// Save and share: the composed picture, the PNG in tmp/, the album copy with its notice or
// failure alert, the composer, the share picture code and the statistics events.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/beauty_view/BeautyMainView.h"
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/beauty_view/model/SharePicCode.h"
#include "Classes/beauty_view/vexa_camera_rotation_deal_process.h"
#include "Classes/posting/SendViewController.h"
#include "Classes/posting/model/ZorazShared.h"
#include "Classes/widgets/AppUtils.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DateText.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/media/PhotoAlbum.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Screen.h"
#include "tests/beauty_view/EditorSetUp.h"
#include "tests/camera/PipelineFixtures.h"
#include "tests/support/ui/ScreenDriver.h"

using layout = vexa_camera_rotation_deal_process;
using pipelinetest::photo;

namespace {

// 2013-03-01 12:34:56 in Shanghai.
constexpr double kWorkedExampleTime = 1362112496;
// Start code given to the stamp as the previous share picture name; in the rows below it yields
// source digit 5.
const std::string kCollageCode = "AM517649778537325152-92-695345";

// Hands out the given digits in turn, then zeros.
void pinDigits(std::vector<int> digits) {
    // The counter sits behind a shared pointer because the lambda is not mutable and is copied
    // into the random source, so every copy advances the same position. The int argument is
    // ignored.
    auto next = std::make_shared<size_t>(0);
    dealImagePart::setRandomSource([digits, next](int) { return *next < digits.size() ? digits[(*next)++] : 0; });
}

// Gathers every event_id=N from each reporting file into a multiset, so an event reported twice
// counts twice.
std::multiset<int> recordedEvents() {
    std::multiset<int> ids;
    static const std::regex id("event_id=([0-9]+)");
    for (const auto& file : Reporting::sharedInstance()->getReportingFiles()) {
        // A file that cannot be read adds no events instead of stopping the scan.
        const std::string text = kit::files::read(file).value_or("");
        for (std::sregex_iterator it(text.begin(), text.end(), id), end; it != end; ++it) ids.insert(std::stoi((*it)[1]));
    }
    return ids;
}

// Sets the device zone for the stamp's date text and resets it in the destructor, so the zone is
// undone even when an ASSERT returns from the test early.
class ZoneScope {
public:
    explicit ZoneScope(const std::string& zone) { kit::DateText::setDeviceZone(zone); }
    ~ZoneScope() { kit::DateText::setDeviceZone(""); }
};

}  // namespace

TEST(SharePicCode, WorkedExampleAndSourceDigits) {
    ZoneScope zone("Asia/Shanghai");
    pinDigits({7, 0, 4, 2});
    // Traced: 12:34 in Shanghai puts 201303011234 after FI; the collage start gives source digit 5
    // and 640x640 gives aspect digit 3, hence -53-; then the smart colour's b1, 00 and the
    // no-effect frame's 00 end the code.
    std::string code = share_pic_code::stamp(kCollageCode, kWorkedExampleTime, 640, 640);
    code = share_pic_code::withLookCodes(code, share_pic_code::colourCode("beauty_smart.jpg").code,
                                         share_pic_code::frameCode(dealImagePart::kNoEffect).code);
    EXPECT_EQ(code, "FI201303011234570420-53-b10000");

    struct Row {
        std::string start;
        char source;
    };
    // An FI code keeps its source digit when it is 1, 4 or 5 and turns 0 into 1; the full AM and
    // PR codes give 5 and 4; a short or empty start gives 1.
    for (const Row& r : {Row{kCollageCode, '5'}, Row{"PR145294212139855658-06-387231", '4'},
                         Row{"FI000000000000000000-10-000000", '1'}, Row{"FI000000000000000000-11-000000", '1'},
                         Row{"FI000000000000000000-41-000000", '4'}, Row{"FI000000000000000000-51-000000", '5'},
                         Row{"FI000000000000000000-01-000000", '1'}, Row{"AM5176", '1'}, Row{"", '1'}}) {
        SCOPED_TRACE(r.start);
        const std::string out = share_pic_code::stamp(r.start, kWorkedExampleTime, 480, 640);
        ASSERT_EQ(out.size(), 30u);
        // Index 21 holds the source digit and index 22 the aspect digit, which is 2 for 480x640 in
        // every row.
        EXPECT_EQ(out[21], r.source);
        EXPECT_EQ(out[22], '2');
        EXPECT_EQ(out.substr(0, 2), "FI");
        EXPECT_EQ(out[19], '0');
        EXPECT_EQ(out.substr(26, 2), "00");
    }
    // Empties the random source so the digits pinned above don't reach later tests.
    dealImagePart::setRandomSource({});
}

TEST(SharePicCode, AspectDigitsAndLookCodes) {
    struct Aspect {
        double w, h;
        char digit;
    };
    // Square gives 3; 4:3 portrait and landscape give 2 and 1; 16:9 portrait and landscape give 5
    // and 4; any other shape, including a zero size, gives 6.
    for (const Aspect& a : {Aspect{640, 640, '3'}, Aspect{480, 640, '2'}, Aspect{640, 480, '1'}, Aspect{360, 640, '5'},
                            Aspect{640, 360, '4'}, Aspect{640, 200, '6'}, Aspect{0, 0, '6'}}) {
        EXPECT_EQ(share_pic_code::aspectDigit(a.w, a.h), a.digit) << a.w << "x" << a.h;
    }
    EXPECT_EQ(share_pic_code::colourCode("beauty_LomoFi.jpg").code, "bb");
    EXPECT_EQ(share_pic_code::colourCode("beauty_LomoFi.jpg").event, 109019);
    EXPECT_EQ(share_pic_code::colourCode("beauty_huali.jpg").event, 0);
    EXPECT_EQ(share_pic_code::colourCode("beauty_lomofi.jpg").code, "00");  // exact spellings only
    EXPECT_EQ(share_pic_code::frameCode("beauty_frameOfDish.jpg").code, "a1");
    EXPECT_EQ(share_pic_code::frameCode("beauty_frameOfDish.jpg").event, 109103);
    // Numbered frames 1 to 9 give b1 to b9 and 10 gives ba; 0 and 11 lie outside that range and
    // give 00.
    EXPECT_EQ(share_pic_code::frameCode("beauty_frame_sekuai1.jpg").code, "b1");
    EXPECT_EQ(share_pic_code::frameCode("beauty_frame_sekuai9.jpg").code, "b9");
    EXPECT_EQ(share_pic_code::frameCode("beauty_frame_sekuai10.jpg").code, "ba");
    EXPECT_EQ(share_pic_code::frameCode("beauty_frame_sekuai11.jpg").code, "00");
    EXPECT_EQ(share_pic_code::frameCode("beauty_frame_sekuai0.jpg").code, "00");
    // A code of the wrong length is reset before the look codes go in.
    EXPECT_EQ(share_pic_code::withLookCodes("FI00", "b1", "a2"), "FI000000000000000000-11-b100a2");
}

// Each test starts from an editor pushed onto a fresh navigation stack on a 320x480 screen, with
// the clock fixed at the worked-example time.
class EditorSave : public pipelinetest::PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        kit::Screen::setOverrideSize(kit::Size{320, 480});
        ZorazShared::sharedData().clear();
        nav_ = driver_.showInNavigation(std::make_shared<kit::ViewController>());
        std::string setUp;
        // The marker must exist before the push loads the editor's view, because loading starts
        // the background set-up that deletes it; written later, the wait below could not tell
        // whether the set-up had run.
        ASSERT_TRUE(editorsetup::mark(setUp));
        editor_ = BeautyMainViewController::create();
        nav_->pushViewController(editor_, false);
        ASSERT_TRUE(driver_.pumpUntil([&] { return editorsetup::ran(setUp); }));
    }
    void TearDown() override {
        // Album failures are switched off and any progress overlay is waited out before the screen
        // size and the base fixture are reset.
        kit::PhotoAlbum::shared().setFailsWrites(false);
        settle();
        kit::Screen::setOverrideSize(std::nullopt);
        PipelineTest::TearDown();
    }
    void settle() {
        ASSERT_TRUE(driver_.pumpUntil([&] { return driver_.findByText(dealImagePart::kProgressText) == nullptr; }));
    }
    void open(const kit::ImagePtr& p) {
        editor_->fromBili(p);
        settle();
    }
    // Presses save and share and waits for the composer.
    std::shared_ptr<SendViewController> save() {
        // The composer counts as open once the stack is longer than before the press; the cast
        // gives nullptr when the new top is not a SendViewController.
        const size_t before = nav_->viewControllers().size();
        editor_->mainScreen()->pressedShare();
        EXPECT_TRUE(driver_.pumpUntil([&] { return nav_->viewControllers().size() > before; }));
        return std::dynamic_pointer_cast<SendViewController>(nav_->topViewController());
    }
    bool albumAnswered() {
        auto& app = kit::Application::shared();
        // The album write answers asynchronously, with a HUD on success or an alert on failure;
        // either history entry means it has answered.
        return !app.hudHistory().empty() || !app.alertHistory().empty();
    }
    std::string savedFile() const { return layout::tmpFile(BeautyMainViewController::kSaveFile); }

    // The stamp reads this clock, and the saved notice hides only when the test advances it.
    kit::ManualClock clock_{kit::Clock::fromSeconds(kWorkedExampleTime)};
    razoz::test::ScreenDriver driver_;
    std::shared_ptr<kit::NavigationController> nav_;
    std::shared_ptr<BeautyMainViewController> editor_;
};

TEST_F(EditorSave, WorkedExampleThroughTheEditor) {
    ZoneScope zone("Asia/Shanghai");
    // The save starts from the collage code as the share picture name and replaces it with a new
    // stamp.
    ZorazShared::sharedData().setSharePicName(kCollageCode);
    open(photo(64, 64));
    const size_t albumBefore = kit::PhotoAlbum::shared().assets().size();
    // Pinned just before the save, so its stamp draws 7, 0, 4, 2 in turn and matches the
    // SharePicCode worked example.
    pinDigits({7, 0, 4, 2});
    auto composer = save();
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(ZorazShared::sharedData().sharePicName, "FI201303011234570420-53-b10000");
    EXPECT_EQ(composer->title(), "分享");
    EXPECT_EQ(composer->beautyType(), "normal");
    EXPECT_TRUE(composer->retakePhoto());
    EXPECT_TRUE(kit::Application::shared().isStatusBarHidden());
    EXPECT_EQ(driver_.findByText(dealImagePart::kProgressText), nullptr);
    // The composed picture at 640, the same in tmp/ and in the album.
    ASSERT_NE(composer->image(), nullptr);
    EXPECT_EQ(composer->image()->size(), (kit::Size{640, 640}));
    EXPECT_TRUE(pipelinetest::sameBytes(kit::Image::fromFile(savedFile()), composer->image()));
    // Assets are counted only after the album has answered, because the copy is written
    // asynchronously.
    ASSERT_TRUE(driver_.pumpUntil([&] { return albumAnswered(); }));
    ASSERT_EQ(kit::PhotoAlbum::shared().assets().size(), albumBefore + 1);
    // The start state: sharpen 23 and the smart colour.
    const auto events = recordedEvents();
    EXPECT_EQ(events, (std::multiset<int>{109050, 109109}));

    // Saved notice on the window, hiding after a second of the clock.
    auto& app = kit::Application::shared();
    ASSERT_EQ(app.hudHistory().size(), 1u);
    auto hud = app.hudHistory()[0];
    EXPECT_EQ(hud->animationType(), kit::ProgressHUDAnimation::Zoom);
    EXPECT_NE(driver_.findByText("图片已保存"), nullptr);
    EXPECT_EQ(hud->customView()->frame().size, (kit::Size{100, 50}));
    // Just past one second; without this advance the manual clock never reaches the hide time.
    clock_.advance(kit::seconds(1.1));
    EXPECT_TRUE(driver_.pumpUntil([&] { return app.visibleHUDs().empty(); }));

    // Back from the composer shows the main screen; a second save restamps everything.
    composer->goBack();
    driver_.pump();
    EXPECT_EQ(nav_->topViewController(), editor_);
    EXPECT_EQ(editor_->getTraveView(), BeautyMainViewController::kMainScreen);
    // Slot 0 holds the colour and slot 2 the frame; these looks become bb and b3 in the next
    // stamp.
    editor_->return_effectArry()[0] = "beauty_LomoFi.jpg";
    editor_->return_effectArry()[2] = "beauty_frame_sekuai3.jpg";
    // An hour later the time part reads 1334, and the pinned digits 1, 2, 3, 4 replace 7, 0, 4, 2.
    clock_.advance(kit::seconds(3600));
    pinDigits({1, 2, 3, 4});
    auto again = save();
    ASSERT_NE(again, nullptr);
    // The -53- stays because the restamped FI code keeps source digit 5 and the picture is still
    // 640x640.
    EXPECT_EQ(ZorazShared::sharedData().sharePicName, "FI201303011334512340-53-bb00b3");
    dealImagePart::setRandomSource({});
}

TEST_F(EditorSave, EventsFollowTheAdjustmentValues) {
    struct Row {
        std::vector<float> values;
        std::multiset<int> events;
    };
    // In the last value, magnitudes up to 0.01 report nothing and 0.011 or -0.02 report 109051.
    // Values 2 and 3 report nothing at 0.9 and 0.5 but report 109049 and 109050 at -1.2 and 23.7.
    for (const Row& r : {Row{{0, 0, 0, 0, 0.01f}, {}}, Row{{0, 0, 0, 0, 0.011f}, {109051}},
                         Row{{0, 0, 0, 0, -0.02f}, {109051}}, Row{{0, 0, 0.9f, 0.5f, 0}, {}},
                         Row{{0, 0, -1.2f, 23.7f, 0}, {109049, 109050}}}) {
        // Reporting files are deleted before each row so only that row's report is counted.
        for (const auto& f : Reporting::sharedInstance()->getReportingFiles()) kit::files::remove(f);
        editor_->ReturnSeniorValueArray() = r.values;
        editor_->return_effectArry()[0] = dealImagePart::kNoEffect;
        editor_->reportThread();
        EXPECT_EQ(recordedEvents(), r.events) << r.values[2] << " " << r.values[3] << " " << r.values[4];
    }
}

TEST_F(EditorSave, SplicedCollageSavesThePhotoAlone) {
    auto p = photo(60, 80);
    auto collage = kit::View::make<kit::View>(kit::Rect{0, 0, 300, 400});
    collage->addSubview(kit::View::make<kit::ImageView>(p));
    // The collage is handed in as a spliced picture holding photo p, and a frame image is set on
    // top before the save.
    editor_->fromPintu(collage, 0, 3);
    editor_->mainScreen()->frameImageView()->setImage(photo(60, 80));
    auto composer = save();
    ASSERT_NE(composer, nullptr);
    // Byte equality with p means the composed picture is the photo alone, not scaled to 640 and
    // without the frame image.
    EXPECT_TRUE(pipelinetest::sameBytes(composer->image(), p));
    EXPECT_TRUE(pipelinetest::sameBytes(kit::Image::fromFile(savedFile()), p));
    driver_.pumpUntil([&] { return albumAnswered(); });
}

TEST_F(EditorSave, AlbumFailureAlertsAndShowsTheNoticeOnce) {
    kit::UserDefaults::standard().setBool("ios6alert", true);
    open(photo(48, 64));
    // Album writes fail from here on, after the photo has been opened.
    kit::PhotoAlbum::shared().setFailsWrites(true);
    const size_t albumBefore = kit::PhotoAlbum::shared().assets().size();
    auto composer = save();
    ASSERT_NE(composer, nullptr);  // opened before the album answers
    ASSERT_TRUE(driver_.pumpUntil([&] { return albumAnswered(); }));
    auto& app = kit::Application::shared();
    // One alert with a single button and no HUD: a failed write gets the alert instead of the
    // saved notice.
    ASSERT_EQ(app.alertHistory().size(), 1u);
    EXPECT_EQ(app.alertHistory()[0]->title(), "保存图片失败");
    EXPECT_EQ(app.alertHistory()[0]->buttonTitles(), std::vector<std::string>{"确定"});
    EXPECT_NE(AppUtils::currentNotice(), nullptr);
    EXPECT_TRUE(app.hudHistory().empty());
    EXPECT_EQ(kit::PhotoAlbum::shared().assets().size(), albumBefore);
    // The picture is still composed, scaled from 48x64 to 480x640.
    EXPECT_EQ(composer->image()->size(), (kit::Size{480, 640}));
}

TEST_F(EditorSave, UnwritableTmpStillOpensTheComposer) {
    open(photo(64, 48));
    // A folder where the file goes: the write fails, nothing else does.
    ASSERT_TRUE(kit::files::makeDirectories(savedFile()));
    auto composer = save();
    ASSERT_NE(composer, nullptr);
    // 64x48 scales to 640x480, and the composer gets the picture even though the tmp write failed.
    EXPECT_EQ(composer->image()->size(), (kit::Size{640, 480}));
    ASSERT_TRUE(driver_.pumpUntil([&] { return albumAnswered(); }));
    // The album copy still succeeds and shows its one notice, so the album save does not depend on
    // the tmp file.
    EXPECT_EQ(kit::Application::shared().hudHistory().size(), 1u);
}

TEST_F(EditorSave, NothingIsComposedWithoutSavedPositions) {
    // Replacing the source without opening a photo leaves no saved positions, so nothing is
    // composed.
    editor_->replaceSourceImage(photo(8, 8));
    EXPECT_EQ(editor_->compose_beauty_img(), nullptr);
}

TEST_F(EditorSave, SaveTipSwitchIsStoredAndItsConfirmTakesTheTipAway) {
    // A hand-built tip on the window, with the tagged switch picture and a check button, for
    // checkAction and sureBtn to act on.
    auto tip = std::make_shared<kit::View>(kit::Rect{20, 100, 280, 200});
    tip->setTag(BeautyMainViewController::kSaveTipTag);
    auto picture = std::make_shared<kit::ImageView>(kit::Rect{10, 10, 20, 20});
    picture->setTag(BeautyMainViewController::kSaveTipSwitchImageTag);
    tip->addSubview(picture);
    auto check = std::make_shared<kit::Button>(kit::Rect{10, 10, 20, 20});
    tip->addSubview(check);
    driver_.window().addSubview(tip);
    auto& defaults = kit::UserDefaults::standard();
    defaults.setBool(BeautyMainViewController::kAlertSaveKey, false);

    // Each press flips the switch, its picture and the stored choice.
    for (bool expected : {true, false, true}) {
        SCOPED_TRACE(expected);
        // The picture is reset before each press, so the on or off image checked afterwards can
        // only come from that press.
        picture->setImage(photo(2, 2));
        editor_->checkAction(check.get());
        EXPECT_EQ(check->isSelected(), expected);
        EXPECT_EQ(picture->image(), kit::Image::named(expected ? "on.png" : "off.png"));
        EXPECT_EQ(defaults.boolForKey(BeautyMainViewController::kAlertSaveKey), expected);
    }
    // Written at once, not only held in memory.
    const std::string stored = kit::files::read(defaults.filePath()).value_or("");
    EXPECT_NE(stored.find(BeautyMainViewController::kAlertSaveKey), std::string::npos) << stored;
    // Reloads the defaults from disk; reading true shows that the last press was written through.
    kit::UserDefaults::resetForHome();
    EXPECT_TRUE(kit::UserDefaults::standard().boolForKey(BeautyMainViewController::kAlertSaveKey));

    editor_->sureBtn(nullptr);
    EXPECT_EQ(tip->superview(), nullptr);
    EXPECT_EQ(driver_.window().viewWithTag(BeautyMainViewController::kSaveTipTag), nullptr);
    // Without a tip both do no harm; the switch is still stored.
    editor_->checkAction(check.get());
    editor_->sureBtn(nullptr);
    EXPECT_FALSE(defaults.boolForKey(BeautyMainViewController::kAlertSaveKey));
}
