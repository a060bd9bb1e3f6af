// The download panel and the material centre against a loopback material host: icons that
// fail, select-all over the slots that were placed, a download's progress to its cover, the
// delete confirmation, the back button, and the centre's counts before and after downloads.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <nlohmann/json.hpp>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/down_load_code/DownloadHost.h"
#include "Classes/down_load_code/UIProgressBar.h"
#include "Classes/down_load_code/down_load_base_view.h"
#include "Classes/down_load_code/frame_main_manager.h"
#include "Classes/down_load_code/sucaiCentre.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/FlatPng.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

using nlohmann::json;
using razoz::test::CannedReply;

// Builds a patterned, not flat, RGBA picture: each byte is 70 + (i*17) % 151, so values run from
// 70 to 220 (i=0 gives 70, i=1 gives 87, i=9 gives 72). The encode result is dereferenced
// unchecked, so a failed encode stops the test rather than returning bytes.
std::string png(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(70 + (i * 17) % 151);
    return *kit::Image::createRGBA(w, h, std::move(px))->pngData();
}

// Records every delegate call in order: each download batch, each delete batch, and how many times
// the panel said it was leaving.
class PanelManager : public frame_down_load_delegate {
public:
    void down_load_frame(const std::vector<std::string>& keys) override { downloads.push_back(keys); }
    void delete_down_load_frame(const std::vector<std::string>& keys) override { deletions.push_back(keys); }
    void down_load_base_will_remove_from_superview() override { ++leaving; }
    std::vector<std::vector<std::string>> downloads, deletions;
    int leaving = 0;
};

class Panel : public ::testing::Test {
protected:
    // Every test runs on a fixed 320 by 480 screen against the loopback server, with the root
    // controller already on screen so panels added to it get laid out.
    void SetUp() override {
        kit::Screen::setOverrideSize(kit::Size{320, 480});
        razoz::test::pointSettingsAt(server_);
        driver_.show(root_);
    }
    // Clears the size override so later tests see the real screen.
    void TearDown() override { kit::Screen::setOverrideSize(std::nullopt); }
    // Lists holds only pointers, so the lists are copied into fixture members that outlive the
    // panel; offerNames reuses the offers list. The helper waits for the icon worker, then pumps
    // once more so results posted back to the main loop are applied before the caller looks at
    // slots.
    std::shared_ptr<frame_down_load_view> open(std::vector<std::string> offers, std::vector<std::string> manage,
                                               bool noStrip) {
        offers_ = std::move(offers);
        manage_ = std::move(manage);
        down_load_base_view::Lists lists;
        lists.offers = &offers_;
        lists.manage = &manage_;
        lists.offerNames = &offers_;
        lists.baseUrl = server_.url("/ios_food_frame/");
        lists.noStrip = noStrip;
        auto panel = down_load_base_view::initWithFrame<frame_down_load_view>(kit::Rect(0, 0, 320, 480), lists);
        panel->setDelegate(manager_);
        root_->view()->addSubview(panel);
        EXPECT_TRUE(driver_.pumpUntil([&] { return panel->iconWorkerDone(); }));
        driver_.pump();
        return panel;
    }
    // Serves a patterned square PNG under the panel's base path; a side under 50 gives a picture
    // the panel refuses.
    void serveIcon(const std::string& key, int side) {
        server_.route("GET", "/ios_food_frame/" + key, CannedReply::text(png(side, side)));
    }

    razoz::test::TempHome home_;
    razoz::test::FixtureServer server_;
    razoz::test::ScreenDriver driver_;
    std::shared_ptr<kit::ViewController> root_ = std::make_shared<kit::ViewController>();
    std::shared_ptr<PanelManager> manager_ = std::make_shared<PanelManager>();
    std::vector<std::string> offers_, manage_;
};

// Three ways an icon fails: no route for gone.png, a picture too small, and a reply that is not a
// picture. With no slot placed the panel shows its empty text, and manage mode over an empty list
// shows the none-downloaded text.
TEST_F(Panel, IconsThatAllFailLeaveTheEmptyText) {
    serveIcon("small.png", 40);  // a picture under 50 pixels
    server_.route("GET", "/ios_food_frame/text.png", CannedReply::text(std::string(400, 'x')));
    auto panel = open({"gone.png", "small.png", "text.png"}, {}, true);
    EXPECT_TRUE(panel->placedKeys().empty());
    EXPECT_NE(driver_.findByText(down_load_base_view::kNoneLeft), nullptr);
    // Nothing that is not a picture is kept.
    EXPECT_FALSE(kit::files::exists(kit::files::join(dealImagePart::materialFolder(), "text.png")));
    panel->manage_event();
    EXPECT_NE(driver_.findByText(down_load_base_view::kNoneDownloaded), nullptr);
}

// b.png has no route, so only a.png and c.png are placed and slot 1 is c.png. Selecting all keeps
// the earlier pick first and appends the rest, giving c then a, and an out-of-range slot is
// ignored.
TEST_F(Panel, SelectAllTakesThePlacedSlotsAndADownloadEndsUnderItsCover) {
    serveIcon("a.png", 60);
    serveIcon("c.png", 60);
    auto panel = open({"a.png", "b.png", "c.png"}, {}, true);
    EXPECT_EQ(panel->placedKeys(), (std::vector<std::string>{"a.png", "c.png"}));
    panel->pressed_down_load_array(1);
    EXPECT_EQ(panel->downloadSelection(), std::vector<std::string>{"c.png"});
    panel->pressed_down_load_array(7);  // no such slot
    panel->selectAllItem();
    EXPECT_EQ(panel->downloadSelection(), (std::vector<std::string>{"c.png", "a.png"}));
    EXPECT_FALSE(panel->checkMarkForKey("a.png")->isHidden());

    // Opened without a strip, "下载" keeps the panel; the lent bar runs to "下载完毕".
    panel->pressed_down_load();
    // The manager gets the whole selection as one batch.
    EXPECT_EQ(manager_->downloads, (std::vector<std::vector<std::string>>{{"c.png", "a.png"}}));
    EXPECT_NE(panel->superview(), nullptr);
    auto bar = panel->return_progress_view_by_key("a.png");
    ASSERT_TRUE(bar);
    EXPECT_EQ(panel->labelForKey("a.png")->text(), "");
    // Labels exist for every offered key, placed or not; an unknown key gets none.
    EXPECT_EQ(panel->return_progress_view_by_key("b.png") != nullptr, true);  // a label, though never placed
    EXPECT_EQ(panel->return_progress_view_by_key("zzz.png"), nullptr);
    // Ending a download sets the done text, hides the bar, shows an imageless cover that takes
    // touches, and drops the key from the selection, leaving only c.png.
    panel->down_load_change_state_end("a.png");
    EXPECT_EQ(panel->labelForKey("a.png")->text(), down_load_base_view::kDone);
    EXPECT_TRUE(bar->isHidden());
    auto cover = panel->checkMarkForKey("a.png");
    EXPECT_FALSE(cover->isHidden());
    EXPECT_EQ(cover->image(), nullptr);
    EXPECT_TRUE(cover->isUserInteractionEnabled());
    EXPECT_EQ(panel->downloadSelection(), std::vector<std::string>{"c.png"});
    // A frame panel names its failures.
    panel->down_load_change_state_fail("c.png");
    EXPECT_EQ(panel->labelForKey("c.png")->text(), down_load_base_view::kFailed);
}

// A cell's button in a grid, by its tag.
kit::Button* cellButton(const kit::ScrollView& grid, int tag) {
    // Scans only the grid's direct subviews and returns the first button with that tag, or null.
    for (const auto& v : grid.subviews())
        if (auto* b = dynamic_cast<kit::Button*>(v.get()); b && b->tag() == tag) return b;
    return nullptr;
}

// Null counts as outside the budget. The sides are widened to 64 bits before multiplying so a
// large picture's area cannot overflow int.
bool withinIconBudget(const kit::ImagePtr& picture) {
    return picture && uint64_t(picture->pixelWidth()) * uint64_t(picture->pixelHeight()) <= kit::kOutsideIconPixels;
}

// A reply is a picture by its header: one that declares more than a PNG may is never kept,
// and one within that is kept and shown reduced to the icon budget, from the icon or from
// its large icon.
TEST_F(Panel, AnIconDeclaringAHugePictureIsRefusedOrShownReduced) {
    // large is an outside picture that is still kept; vast declares more than is allowed and is
    // never written. small.png has a 60-pixel icon, but its entry in bigIcons points at the large
    // picture; the empty entries give the other two keys no large icon.
    const std::string large = razoz::test::flatPng(1200, 1200), vast = razoz::test::flatPng(8000, 8000);
    ASSERT_TRUE(kit::isOutsidePicture(large));
    server_.route("GET", "/ios_food_frame/large.png", CannedReply::text(large));
    server_.route("GET", "/ios_food_frame/vast.png", CannedReply::text(vast));
    serveIcon("small.png", 60);
    server_.route("GET", "/ios_food_frame/big_small.png", CannedReply::text(large));
    std::vector<std::string> bigIcons = {"", "", "big_small.png"};
    offers_ = {"vast.png", "large.png", "small.png"};
    manage_ = {};
    down_load_base_view::Lists lists;
    lists.offers = &offers_;
    lists.manage = &manage_;
    lists.bigIcons = &bigIcons;
    lists.baseUrl = server_.url("/ios_food_frame/");
    auto panel = down_load_base_view::initWithFrame<frame_down_load_view>(kit::Rect(0, 0, 320, 480), lists);
    root_->view()->addSubview(panel);
    // Decoding 1200 and 8000 pixel pictures can be slow, hence the longer wait.
    ASSERT_TRUE(driver_.pumpUntil([&] { return panel->iconWorkerDone(); }, std::chrono::seconds(30)));
    driver_.pump();

    EXPECT_FALSE(kit::files::exists(kit::files::join(dealImagePart::materialFolder(), "vast.png")));
    EXPECT_TRUE(kit::files::exists(kit::files::join(dealImagePart::materialFolder(), "large.png")));
    // The large icon of small.png is stored under the key with "120" appended, apart from its
    // icon.
    EXPECT_TRUE(kit::files::exists(kit::files::join(dealImagePart::materialFolder(), "small.png120")));
    ASSERT_EQ(panel->placedKeys(), (std::vector<std::string>{"large.png", "small.png"}));
    for (int n : {0, 1}) {
        SCOPED_TRACE(n);
        auto* button = cellButton(*panel->downloadGrid(), n);
        ASSERT_NE(button, nullptr);
        const kit::ImagePtr shown = button->imageForState(kit::ControlStates::Normal);
        EXPECT_TRUE(withinIconBudget(shown));
        ASSERT_TRUE(shown);
        // Wider than 60 shows each cell took the reduced large picture, even for small.png whose
        // own icon is 60 wide.
        EXPECT_GT(shown->pixelWidth(), 60);  // the large icon, not the icon
    }
}

// The downloaded icons of the manage grid decode on the worker pool: the panel is built with
// a wheel in each such cell, and each picture arrives when the main loop runs, reduced to the
// icon budget. A file that does not decode gives way to the bundle's picture of its name, and
// a key without a file shows the bundle's at once.
TEST_F(Panel, DownloadedIconsArriveAfterThePanelIsBuilt) {
    // The folder holds a 60-pixel picture, a 1200-pixel one and a file that is not a picture;
    // beautyEffect.png has no file at all. Both bundle pictures must exist for the fallbacks to be
    // checked.
    const std::string folder = dealImagePart::materialFolder();
    kit::files::makeDirectories(folder);
    kit::files::writeAtomic(kit::files::join(folder, "d.png"), png(60, 60));
    kit::files::writeAtomic(kit::files::join(folder, "large.png"), razoz::test::flatPng(1200, 1200));
    kit::files::writeAtomic(kit::files::join(folder, "beautyEffectOver.png"), "not a picture");
    const kit::ImagePtr bundled = kit::Image::named("beautyEffect.png");
    ASSERT_TRUE(bundled);
    ASSERT_TRUE(kit::Image::named("beautyEffectOver.png"));
    offers_ = {};
    manage_ = {"d.png", "large.png", "beautyEffectOver.png", "beautyEffect.png"};
    down_load_base_view::Lists lists;
    lists.offers = &offers_;
    lists.manage = &manage_;
    lists.baseUrl = server_.url("/ios_food_frame/");
    auto panel = down_load_base_view::initWithFrame<frame_down_load_view>(kit::Rect(0, 0, 320, 480), lists);
    root_->view()->addSubview(panel);
    const auto& grid = *panel->manageGrid();
    auto picture = [&](int tag) {
        auto* b = cellButton(grid, tag);
        return b ? b->imageForState(kit::ControlStates::Normal) : nullptr;
    };
    // A cell is still waiting while its button holds an ActivityIndicatorView among its subviews.
    auto waiting = [&](int tag) {
        auto* b = cellButton(grid, tag);
        if (!b) return false;
        const auto& subs = b->subviews();
        return std::any_of(subs.begin(), subs.end(),
                           [](const auto& v) { return dynamic_cast<kit::ActivityIndicatorView*>(v.get()) != nullptr; });
    };
    // Built: nothing decoded yet.
    for (int tag : {0, 1, 2}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(picture(tag), nullptr);
        EXPECT_TRUE(waiting(tag));
    }
    // The key without a file gets the bundle's picture at build time and never shows a wheel.
    EXPECT_EQ(picture(3), bundled);
    EXPECT_FALSE(waiting(3));

    ASSERT_TRUE(driver_.pumpUntil([&] { return picture(0) && picture(1) && picture(2); }, std::chrono::seconds(30)));
    EXPECT_EQ(picture(0)->pixelWidth(), 60);
    EXPECT_TRUE(withinIconBudget(picture(1)));
    // The undecodable file falls back to the bundle picture of the same name.
    EXPECT_EQ(picture(2), kit::Image::named("beautyEffectOver.png"));
    for (int tag : {0, 1, 2}) EXPECT_FALSE(waiting(tag)) << tag;
    // The cells answer taps as before.
    panel->manage_event();
    // Lays the views out so the tap hits the button at its placed frame; the tap selects by tag,
    // so tag 1 deletes large.png.
    driver_.layout();
    ASSERT_TRUE(driver_.tap(cellButton(grid, 1)));
    EXPECT_EQ(panel->deleteSelection(), std::vector<std::string>{"large.png"});
}

// Counts only leave notices, for the decoration panel's delegate type.
class PanelDecorateManager : public decorate_down_load_delegate {
public:
    void down_load_base_will_remove_from_superview() override { ++leaving; }
    int leaving = 0;
};

// Counts how often the hosting screen is told the panel is going.
class PanelHost : public down_load_base_view_removeFromView {
public:
    void down_load_base_view_removeFromSuperView() override { ++told; }
    int told = 0;
};

// Leaving towards another screen: who is told, whether the counts refresh, whether the panel
// stays, and that a second press finds nobody to tell.
TEST_F(Panel, GoingToAnotherScreenTellsTheManagerAndTheHostOnce) {
    // The notification is checked against twice c.countsChanged because a second press posts it
    // again while the manager and host are not told a second time.
    const struct {
        const char* name;
        bool decoration;
        bool cover;
        int told;
        int countsChanged;
        bool stays;
    } cases[] = {
        {"frame, cover", false, true, 1, 1, false},
        {"decoration, cover", true, true, 1, 1, false},
        {"decoration, photo", true, false, 1, 0, true},
        {"frame, photo", false, false, 0, 0, true},  // the frame panel has no photo exit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        offers_ = {};
        manage_ = {};
        down_load_base_view::Lists lists;
        lists.offers = &offers_;
        lists.manage = &manage_;
        lists.baseUrl = server_.url("/ios_food_frame/");
        auto frameManager = std::make_shared<PanelManager>();
        auto decorationManager = std::make_shared<PanelDecorateManager>();
        std::shared_ptr<down_load_base_view> panel;
        if (c.decoration) {
            panel = down_load_base_view::initWithFrame<decorate_down_load_view>(kit::Rect(0, 0, 320, 480), lists);
            panel->setDelegate(decorationManager);
        } else {
            panel = down_load_base_view::initWithFrame<frame_down_load_view>(kit::Rect(0, 0, 320, 480), lists);
            panel->setDelegate(frameManager);
        }
        auto host = std::make_shared<PanelHost>();
        panel->setRemove_delegate(host);
        root_->view()->addSubview(panel);
        // Even with empty lists the worker must finish before presses are counted.
        ASSERT_TRUE(driver_.pumpUntil([&] { return panel->iconWorkerDone(); }));
        int countsChanged = 0;
        auto watch = kit::NotificationCenter::defaultCenter().addObserver(
            down_load_base_view::kCountChanged, [&](const kit::Notification&) { ++countsChanged; });

        for (int press = 0; press < 2; ++press) {
            if (c.cover) panel->pressed_goto_cover();
            else panel->pressed_goto_photo();
        }
        EXPECT_EQ(frameManager->leaving + decorationManager->leaving, c.told);
        EXPECT_EQ(host->told, c.told);
        EXPECT_EQ(countsChanged, c.countsChanged * 2);  // only the notification repeats
        EXPECT_EQ(panel->superview() != nullptr, c.stays);
        // Removed so the next case starts with an empty root view.
        panel->removeFromSuperview();
    }
}

// The closings that wait for the icon worker: nothing while it fetches, then the selection
// goes to the manager (or nothing does) and the panel leaves without telling it so.
TEST_F(Panel, ClosingsAfterTheIconWorkerWaitForIt) {
    // The reply to slow.png is held until the promise is set, keeping the icon worker mid-fetch
    // while each closing action runs. A fresh promise and handler per case are needed because a
    // promise can be fulfilled only once.
    enum Kind { Download, Delete, Leave };
    const struct {
        const char* name;
        Kind kind;
        std::vector<std::vector<std::string>> downloads, deletions;
    } cases[] = {
        {"download", Download, {{"slow.png"}}, {}},
        {"delete", Delete, {}, {{"m.png"}}},
        {"leave", Leave, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto release = std::make_shared<std::promise<void>>();
        std::shared_future<void> released = release->get_future().share();
        server_.handle("GET", "/ios_food_frame/slow.png", [released](const razoz::test::RecordedRequest&) {
            released.wait();
            return CannedReply::text(png(60, 60));
        });
        // The earlier case's fetch left slow.png in the material folder; removing it and the
        // request log lets the request count below start from zero.
        kit::files::remove(kit::files::join(dealImagePart::materialFolder(), "slow.png"));
        server_.clearRequests();
        manager_ = std::make_shared<PanelManager>();
        offers_ = {"slow.png"};
        manage_ = {"m.png"};
        down_load_base_view::Lists lists;
        lists.offers = &offers_;
        lists.manage = &manage_;
        lists.baseUrl = server_.url("/ios_food_frame/");
        auto panel = down_load_base_view::initWithFrame<frame_down_load_view>(kit::Rect(0, 0, 320, 480), lists);
        panel->setDelegate(manager_);
        root_->view()->addSubview(panel);
        // m.png is selected for deletion before anything else happens.
        panel->pressed_delete_array(0);
        const auto act = [&] {
            if (c.kind == Download) panel->chect_state_change_down_load();
            else if (c.kind == Delete) panel->check_delete_event();
            else panel->chect_state_change_delete();
        };

        // The action runs while the worker is blocked, then the reply is released before
        // asserting, so a failed wait never leaves the server handler stuck.
        bool waiting = driver_.pumpUntil([&] { return server_.requestCount("/ios_food_frame/slow.png") == 1; });
        act();
        release->set_value();
        ASSERT_TRUE(waiting);
        // While the worker fetched, the action neither closed the panel nor reached the manager.
        EXPECT_NE(panel->superview(), nullptr);
        EXPECT_TRUE(manager_->downloads.empty());
        EXPECT_TRUE(manager_->deletions.empty());

        // Once the worker is done, slot 0 is picked and the same action closes the panel; the
        // manager gets the selection for its kind and never a leave notice.
        ASSERT_TRUE(driver_.pumpUntil([&] { return panel->iconWorkerDone(); }));
        driver_.pump();
        panel->pressed_down_load_array(0);
        act();
        EXPECT_EQ(panel->superview(), nullptr);
        EXPECT_EQ(manager_->downloads, c.downloads);
        EXPECT_EQ(manager_->deletions, c.deletions);
        EXPECT_EQ(manager_->leaving, 0);
    }
}

// Only d.png has a file; e.png is listed for management without one.
TEST_F(Panel, DeletingAsksFirstAndTheBackButtonClosesOnce) {
    kit::files::makeDirectories(dealImagePart::materialFolder());
    kit::files::writeAtomic(kit::files::join(dealImagePart::materialFolder(), "d.png"), png(60, 60));
    auto panel = open({}, {"d.png", "e.png"}, false);
    panel->manage_event();
    EXPECT_TRUE(panel->inManageMode());
    // Deleting with nothing selected only raises an alert, which is dismissed.
    panel->delete_event();
    ASSERT_TRUE(driver_.alert());
    EXPECT_EQ(driver_.alert()->message(), "没有选中要删除的");
    ASSERT_TRUE(driver_.pressAlertButton("确定"));
    panel->pressed_delete_array(1);
    panel->delete_event();
    ASSERT_TRUE(driver_.alert());
    EXPECT_EQ(driver_.alert()->message(), "是否要删除?");
    // Declining the confirmation sends nothing to the manager.
    ASSERT_TRUE(driver_.pressAlertButton("否"));
    EXPECT_TRUE(manager_->deletions.empty());
    // Back in manage mode returns to the download list with the pack's title.
    panel->setTitleText("边框");
    // In manage mode the back press returns to the download list and shows the set title without
    // leaving.
    panel->pressed_delete();
    EXPECT_FALSE(panel->inManageMode());
    EXPECT_NE(driver_.findByText("边框"), nullptr);
    EXPECT_EQ(manager_->leaving, 0);
    panel->manage_event();
    // The e.png selection survived the trip back to the download list, so confirming deletes it,
    // notifies the manager once and removes the panel.
    panel->delete_event();
    ASSERT_TRUE(driver_.pressAlertButton("是"));
    EXPECT_EQ(manager_->deletions, (std::vector<std::vector<std::string>>{{"e.png"}}));
    EXPECT_EQ(manager_->leaving, 1);
    EXPECT_EQ(panel->superview(), nullptr);

    auto other = open({}, {}, false);
    // Outside manage mode the back press closes the panel; the second press finds it gone, so
    // leaving rises by one, not two.
    other->pressed_delete();
    other->pressed_delete();
    EXPECT_EQ(manager_->leaving, 2);
    EXPECT_EQ(other->superview(), nullptr);
}

// The centre over a material host with two new frames, one listed-only frame and one smoke
// decoration.
class Centre : public Panel {
protected:
    // Frames n=1..3 are served with their thumbs and their "11"-prefixed pictures; n=3 has type 1,
    // the others type 2. For n=2 the entry is id "2", no 22, thumb cf2.png, tj_id "92", picture
    // 11cf2.png. One smoke decoration is also served.
    void SetUp() override {
        Panel::SetUp();
        json frames = json::array();
        for (int n = 1; n <= 3; ++n) {
            const std::string thumb = "cf" + std::to_string(n) + ".png";
            frames.push_back({{"id", std::to_string(n)}, {"no", n + 20}, {"type", n == 3 ? 1 : 2}, {"thumb", thumb},
                              {"name", "框" + std::to_string(n)}, {"tj_id", "9" + std::to_string(n)},
                              {"pic", json::array({{{"img", "11" + thumb}}})}});
            serveIcon(thumb, 60);
            serveIcon("11" + thumb, 60);
        }
        server_.route("GET", "/ios_food_frame/frame_update.php", CannedReply::json(json{{"frames", {{"frame", frames}}}}.dump()));
        json smoke = json::array({{{"tj_id", "1"}, {"thumb", "cs1.png"}, {"no", 30}, {"type", 2},
                                   {"pic", json::array({"big_cs1.png"})}}});
        server_.route("GET", "/ios_food_decorate_smoke/decorate_smoke_update.php",
                      CannedReply::json(json{{"frames", {{"frame", smoke}}}}.dump()));
    }
};

TEST_F(Centre, CountsShowAndDropWhenAPanelWithDownloadsCloses) {
    auto centre = std::make_shared<sucaiCentre>();
    root_->presentViewController(std::make_shared<kit::NavigationController>(centre), false);
    driver_.pump();
    ASSERT_TRUE(driver_.pumpUntil([&] { return centre->prepared(); }));
    // Counts are read only after the centre is prepared and its download host has finished with
    // its catalogue info.
    ASSERT_TRUE(driver_.pumpUntil([&] { return !centre->downloadHost()->_all_down_load_info().has_value(); }));
    EXPECT_EQ(centre->frameCount(), 3);
    EXPECT_EQ(centre->decorationCount(), 1);
    EXPECT_EQ(centre->puzzleCount(), 0);  // its catalogue is not served
    EXPECT_NE(driver_.findByText("3"), nullptr);

    // The decoration group opens with its four kinds; the counts stay.
    centre->head_btn_event(0);
    driver_.pump();
    EXPECT_TRUE(centre->decorationGroupOpen());
    EXPECT_NE(driver_.findByText("海报"), nullptr);

    centre->head_btn_event(1);
    ASSERT_TRUE(driver_.pumpUntil([&] { return centre->downloadHost()->currentPanel() != nullptr; }));
    auto panel = centre->downloadHost()->currentPanel();
    ASSERT_TRUE(driver_.pumpUntil([&] { return panel->iconWorkerDone(); }));
    driver_.pump();
    EXPECT_EQ(panel->placedKeys().size(), 3u);
    // A new frame and the listed-only one.
    panel->pressed_down_load_array(0);
    panel->pressed_down_load_array(2);
    ASSERT_TRUE(driver_.tapText("下载"));
    ASSERT_TRUE(driver_.pumpUntil([&] {
        return panel->labelForKey("cf1.png")->text() == down_load_base_view::kDone &&
               panel->labelForKey("cf3.png")->text() == down_load_base_view::kDone;
    }));
    EXPECT_EQ(centre->frameCount(), 3);  // counted again only when the panel goes
    panel->pressed_delete();
    driver_.pump();
    // Closing the panel recounts frames: of three, only cf2.png is still undownloaded, so the
    // count drops to 1 and the host has no current panel.
    EXPECT_EQ(centre->frameCount(), 1);
    EXPECT_EQ(centre->downloadHost()->currentPanel(), nullptr);
    EXPECT_NE(driver_.findByText("1"), nullptr);

    // The bar's back item dismisses the centre.
    centre->goBack();
    driver_.pump();
    EXPECT_EQ(root_->presentedViewController(), nullptr);
}

}  // namespace
