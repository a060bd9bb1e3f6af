// The pack managers with the real strips against a loopback material host: a manager builds
// its strip, a download marks the item's cell, a success clears it, a new item is appended,
// and the strip's own cells and download-more button reach the manager.
#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>

#include "Classes/beauty_view/material_strip_maker.h"
#include "Classes/beauty_view/scroll_view_base.h"
#include "Classes/beauty_view/special_decorate.h"
#include "Classes/down_load_code/add_down_load_delegate.h"
#include "Classes/down_load_code/database_manager/DealImageDatabase.h"
#include "Classes/down_load_code/decorate_main_manager.h"
#include "Classes/down_load_code/down_load_base.h"
#include "Classes/down_load_code/frame_main_manager.h"
#include "Classes/widgets/create_active_factory.h"
#include "kit/graphics/Image.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

using nlohmann::json;
using razoz::test::CannedReply;

// Encodes a w×h RGBA picture as PNG, where byte i is 30 + (i*37)%181. For example, byte 0 is 30
// and byte 5 is 30 + 185%181 = 34.
std::string png(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(30 + (i * 37) % 181);
    return *kit::Image::createRGBA(w, h, std::move(px))->pngData();
}

// Keeps the managers' jobs until the test runs them on the main thread.
class HeldHost : public add_down_load_delegate {
public:
    // Null jobs are dropped. The rest are appended under the mutex, so queued() can poll the queue
    // while jobs are being added.
    void down_load_all_info(const std::shared_ptr<down_load_base>& d) override {
        if (!d) return;
        std::lock_guard lock(mutex_);
        queue_.push_back(d);
    }
    // Panels are only recorded, never shown, so a test can check that one was asked for.
    void show_down_load_view(const std::shared_ptr<down_load_base_view>& panel) override { panels.push_back(panel); }
    void down_load_view_did_need_to_update() override {}
    size_t queued() {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }
    // Runs jobs first in, first out until the queue is empty. Each job is taken off under the lock
    // but run outside it, so a job that queues another job does not deadlock, and the new job runs
    // in the same call.
    void runAll() {
        for (;;) {
            std::shared_ptr<down_load_base> head;
            {
                std::lock_guard lock(mutex_);
                if (queue_.empty()) return;
                head = queue_.front();
                queue_.erase(queue_.begin());
            }
            head->down_load();
        }
    }
    std::vector<std::shared_ptr<down_load_base_view>> panels;

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<down_load_base>> queue_;
};

// The screen a strip reports its choice to.
class Picker : public scroll_base_view_change_delegate, public frame_scroll_view_effect, public decorate_scroll_view_effect {
public:
    // Both effect callbacks record the picked key in the order the touches arrive.
    void frame_scroll_view_effect_change(const std::string& key) override { picked.push_back(key); }
    void decorate_scroll_view_effect_change(const std::string& key) override { picked.push_back(key); }
    std::vector<std::string> picked;
};

// Derives the other fields from no. For example, frameItem("fa.png", 2, 2) gives id "12", name
// "框2", tj_id "702" and the piece "11fa.png".
json frameItem(const std::string& thumb, int no, int type) {
    return {{"id", std::to_string(no + 10)}, {"no", no},          {"type", type}, {"thumb", thumb},
            {"name", "框" + std::to_string(no)}, {"tj_id", "70" + std::to_string(no)},
            {"pic", json::array({{{"img", "11" + thumb}}})}};
}

class PackStrips : public ::testing::Test {
protected:
    // The database object is built and destroyed at once, within its own scope. installStrips lets
    // the managers build the real strips, and the root screen is shown so that strips added to it
    // can be tapped.
    void SetUp() override {
        razoz::test::pointSettingsAt(server_);
        { DealImageDatabase create; }
        material_strips::installStrips();
        driver_.show(root_);
    }
    void TearDown() override {
        // Resets the strip maker and closes any alert left open, so neither one carries over into
        // the next test.
        material_strips::setMaker({});
        dismissAlerts();
    }
    static void dismissAlerts() {
        // Each visible alert is closed through button 0, without animation.
        for (const auto& a : kit::Application::shared().visibleAlerts()) a->dismissWithClickedButtonIndex(0, false);
    }
    // New frames fa and fb (fb's piece is gone from the host), fl listed at once.
    void serveFrames() {
        // fa and fb are type 2 and fl is type 1.
        json items = json::array({frameItem("fa.png", 2, 2), frameItem("fb.png", 3, 2), frameItem("fl.png", 5, 1)});
        server_.route("GET", "/ios_food_frame/frame_update.php",
                      CannedReply::json(json{{"frames", {{"frame", items}}}}.dump()));
        // "11fb.png" has no route, so downloading fb's piece fails, while fa and fl download in
        // full.
        for (const char* f : {"fa.png", "fb.png", "fl.png", "11fa.png", "11fl.png"})
            server_.route("GET", std::string("/ios_food_frame/") + f, CannedReply::text(png(60, 60)));
    }
    std::shared_ptr<frame_main_manager> frames() {
        // The manager reads its catalogue through the fixture URLs and queues its jobs on the held
        // host, which runs nothing until runAll.
        auto m = frame_main_manager::create(server_.url("/ios_food_frame/frame_update.php"), host_,
                                            server_.url("/ios_food_frame/"));
        m->down_load_by_xml();
        host_->runAll();  // the listed frame's icon
        return m;
    }
    std::shared_ptr<frame_scroll_view> frameStrip(frame_main_manager& m, int type) {
        // Returns null when the manager's strip is not a frame strip. Otherwise the strip is put
        // on the root view, and the wait covers initOver, so cells placed by the worker are
        // present before any check.
        auto strip = std::dynamic_pointer_cast<frame_scroll_view>(
            m.init_frame_scroll(picker_, "beauty_SourcePicture.jpg", type));
        if (strip) {
            root_->view()->addSubview(strip);
            EXPECT_TRUE(driver_.pumpUntil([&] { return strip->initOver(); }));
        }
        return strip;
    }

    // Scrolls the key's cell into the window and touches it.
    void touchCell(scroll_view_base& strip, const std::string& key) {
        auto cell = strip.cellForKey(key);
        ASSERT_NE(cell, nullptr) << key;
        // The offset puts the cell 60 points in from the strip's left edge, inside the visible
        // window, so the tap lands on it.
        strip.setContentOffset({cell->frame().x() - 60, 0});
        ASSERT_TRUE(driver_.tap(cell.get())) << key;
    }

    razoz::test::TempHome home_;
    razoz::test::FixtureServer server_;
    razoz::test::ScreenDriver driver_;
    std::shared_ptr<kit::ViewController> root_ = std::make_shared<kit::ViewController>();
    std::shared_ptr<HeldHost> host_ = std::make_shared<HeldHost>();
    std::shared_ptr<Picker> picker_ = std::make_shared<Picker>();
};

TEST_F(PackStrips, TheFrameManagerBuildsTheFrameStripOfItsType) {
    serveFrames();
    auto manager = frames();
    struct Case {
        int type;
        bool more;
    };
    // Type 2 strips get a download-more button and a badge; the type 1 strip gets neither.
    for (const Case c : {Case{2, true}, Case{1, false}}) {
        SCOPED_TRACE(c.type);
        auto strip = frameStrip(*manager, c.type);
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->frame(), kit::Rect(0, 363.5, 320, 100));
        EXPECT_EQ(strip->show_delegate().get(), static_cast<frame_show_down_load_view_delegate*>(manager.get()));
        EXPECT_EQ(strip->stripDelegate(), picker_);
        EXPECT_NE(strip->cellForKey("beauty_noframe.png"), nullptr);
        EXPECT_EQ(strip->downloadButton() != nullptr, c.more);
        if (c.more) {
            // With this catalogue, the badge starts at 3.
            EXPECT_EQ(strip->countLabel()->text(), "3");
            // The listed frame has its cell, masked until it is downloaded.
            auto listed = strip->cellForKey("fl.png");
            ASSERT_NE(listed, nullptr);
            // The type 1 frame is listed at once with the kListed flag, and its mask stays visible
            // until a download completes.
            EXPECT_EQ(listed->flag(), strip_flag::kListed);
            EXPECT_FALSE(listed->mask()->isHidden());
        }
        // The manager reports a strip while one is held.
        EXPECT_TRUE(manager->hasStrip());
    }
}

TEST_F(PackStrips, ADownloadMarksItsCellAndSuccessAppendsAUsableFrame) {
    serveFrames();
    auto manager = frames();
    auto strip = frameStrip(*manager, 2);
    ASSERT_NE(strip, nullptr);

    // Requesting two downloads queues two jobs on the host and gives both keys cells marked
    // kLoading. The wait requires both before checking.
    manager->down_load_frame({"fa.png", "fb.png"});
    ASSERT_TRUE(driver_.pumpUntil([&] { return host_->queued() == 2 && strip->cellForKey("fb.png"); }));
    for (const char* key : {"fa.png", "fb.png"}) {
        auto cell = strip->cellForKey(key);
        ASSERT_NE(cell, nullptr) << key;
        EXPECT_EQ(cell->flag(), strip_flag::kLoading) << key;
    }

    // fa downloads while fb fails on its missing piece. Pumping then lets the manager's results
    // reach the screen.
    host_->runAll();
    driver_.pump();
    // One frame failed: one alert, and the strip is rebuilt from the tables.
    ASSERT_EQ(kit::Application::shared().visibleAlerts().size(), 1u);
    EXPECT_EQ(kit::Application::shared().visibleAlerts()[0]->message(), "有1个边框下载失败");
    dismissAlerts();
    // After the alert, the strip rebuilds from the tables. The wait needs both the end of the
    // build and fa's cell.
    ASSERT_TRUE(driver_.pumpUntil([&] { return strip->initOver() && strip->cellForKey("fa.png"); }));
    auto done = strip->cellForKey("fa.png");
    EXPECT_EQ(done->flag(), strip_flag::kDownloaded);
    EXPECT_EQ(strip->cellForKey("fb.png"), nullptr) << "a failed new frame keeps no cell";
    // The badge text and the strip's count both equal the manager's downloadable count after the
    // partial success.
    EXPECT_EQ(strip->countLabel()->text(), std::to_string(manager->return_download_able_count()));
    EXPECT_EQ(strip->count(), manager->return_download_able_count());

    // The new frame is usable: a touch picks it.
    touchCell(*strip, "fa.png");
    EXPECT_EQ(picker_->picked, std::vector<std::string>{"fa.png"});
}

TEST_F(PackStrips, TheStripsCellsAndButtonReachTheManager) {
    serveFrames();
    auto manager = frames();
    auto strip = frameStrip(*manager, 2);
    ASSERT_NE(strip, nullptr);

    // A touch on the listed cell asks for its download through the manager.
    touchCell(*strip, "fl.png");
    // Touching the listed cell queues exactly one job through the manager and flags the cell as
    // kLoading, without picking it.
    ASSERT_TRUE(driver_.pumpUntil([&] { return host_->queued() == 1; }));
    EXPECT_EQ(strip->cellForKey("fl.png")->flag(), strip_flag::kLoading);
    EXPECT_TRUE(picker_->picked.empty()) << "a frame not yet downloaded is not picked";
    host_->runAll();
    // Once the job runs, the cell's mask hides and its flag becomes kDownloaded.
    ASSERT_TRUE(driver_.pumpUntil([&] { return strip->cellForKey("fl.png")->mask()->isHidden(); }));
    EXPECT_EQ(strip->cellForKey("fl.png")->flag(), strip_flag::kDownloaded);

    // The download-more button opens the panel on the host.
    strip->setContentOffset({0, 0});
    ASSERT_TRUE(driver_.tap(strip->downloadButton().get()));
    ASSERT_TRUE(driver_.pumpUntil([&] { return !host_->panels.empty(); }));
}

TEST_F(PackStrips, AStripTheScreenLetGoIsToldNothing) {
    serveFrames();
    auto manager = frames();
    auto strip = frameStrip(*manager, 2);
    ASSERT_NE(strip, nullptr);
    // One job is queued and then the strip is dropped, so the job finishes with no strip on the
    // manager.
    manager->down_load_frame({"fa.png"});
    ASSERT_TRUE(driver_.pumpUntil([&] { return host_->queued() == 1; }));
    strip->removeFromSuperview();
    strip.reset();
    EXPECT_FALSE(manager->hasStrip());
    host_->runAll();
    driver_.pump();
    // After the job runs without a strip, the manager keeps no pending download.
    EXPECT_TRUE(manager->pendingDownloads().empty());
}

TEST_F(PackStrips, TheDecorationManagerBuildsTheEditorGridAndTheCollageStrip) {
    const std::string folder = "/ios_food_decorate_smoke/";
    json items = json::array();
    // Two type 2 smoke items, s1 and s2, with "no" values 21 and 22, each with a routed thumbnail
    // and a routed big picture.
    for (int n = 1; n <= 2; ++n) {
        const std::string thumb = "s" + std::to_string(n) + ".png";
        items.push_back({{"tj_id", "8" + std::to_string(n)}, {"thumb", thumb}, {"no", n + 20}, {"type", 2},
                         {"pic", json::array({"big_" + thumb})}});
        server_.route("GET", folder + thumb, CannedReply::text(png(60, 60)));
        server_.route("GET", folder + "big_" + thumb, CannedReply::text(png(120, 120)));
    }
    server_.route("GET", folder + "decorate_smoke_update.php", CannedReply::json(json{{"frames", {{"frame", items}}}}.dump()));
    // Along with the catalogue and base URLs, the manager gets the "beauty_decorate_smoke" table
    // name.
    auto manager = decorate_main_manager::create(server_.url(folder + "decorate_smoke_update.php"), host_,
                                                 "beauty_decorate_smoke", server_.url(folder));
    manager->down_load_by_xml();
    host_->runAll();

    auto grid = std::dynamic_pointer_cast<special_decorate>(manager->init_special_decorate_scroll(picker_, "beauty_noframe.png"));
    ASSERT_NE(grid, nullptr);
    root_->view()->addSubview(grid);
    // The grid's frame is what the autoresize helper gives for the rect (0, 100, 640, 660) with
    // arguments 0 and 2.
    EXPECT_EQ(grid->frame(), create_active_factory::autoresize_to_main_bound(kit::Rect(0, 100, 640, 660), 0, 2));
    EXPECT_TRUE(grid->isPagingEnabled());
    EXPECT_TRUE(grid->isDirectionalLockEnabled());
    EXPECT_TRUE(grid->bounces());
    EXPECT_EQ(grid->show_delegate().get(), static_cast<decorate_show_down_load_view_delegate*>(manager.get()));
    ASSERT_TRUE(driver_.pumpUntil([&] { return grid->initOver(); }));

    // Downloading s1 adds a kLoading cell to the grid. Running the held job then turns it to
    // kDownloaded.
    manager->down_load_decorate({"s1.png"});
    ASSERT_TRUE(driver_.pumpUntil([&] { return grid->cellForKey("s1.png") != nullptr; }));
    EXPECT_EQ(grid->cellForKey("s1.png")->flag(), strip_flag::kLoading);
    host_->runAll();
    ASSERT_TRUE(driver_.pumpUntil([&] {
        auto cell = grid->cellForKey("s1.png");
        return cell && cell->flag() == strip_flag::kDownloaded;
    }));

    // The collage backgrounds' strip of the same manager.
    auto strip = std::dynamic_pointer_cast<decorate_scroll_view>(manager->init_decorate_scroll(picker_, "beauty_noframe.png"));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<special_decorate>(strip), nullptr);
    EXPECT_EQ(strip->frame(), kit::Rect(0, -35, 320, 100));
    ASSERT_TRUE(driver_.pumpUntil([&] { return strip->initOver(); }));
    // The collage strip, built after the download, already holds s1's cell and has a download-more
    // button.
    EXPECT_NE(strip->cellForKey("s1.png"), nullptr);
    EXPECT_NE(strip->downloadButton(), nullptr);
}

}  // namespace
