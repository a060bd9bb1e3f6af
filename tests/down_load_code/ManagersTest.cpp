// The pack managers end to end against a loopback material host, with a host whose queue
// the test drains on the main thread and a recording strip: the rows, the strip calls and
// the alerts of every step of an item's life.
#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/beauty_view/material_strip_maker.h"
#include "Classes/beauty_view/scroll_view_base.h"
#include "Classes/down_load_code/add_down_load_delegate.h"
#include "Classes/down_load_code/database_manager/DealImageDatabase.h"
#include "Classes/down_load_code/database_manager/beauty_frame_db.h"
#include "Classes/down_load_code/decorate_main_manager.h"
#include "Classes/down_load_code/down_load_base.h"
#include "Classes/down_load_code/frame_main_manager.h"
#include "Classes/down_load_code/material_strip.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Settings.h"
#include "kit/graphics/Image.h"
#include "kit/net/DiskCache.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImageView.h"
#include "tests/down_load_code/MaterialTestSupport.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

using nlohmann::json;
using razoz::test::CannedReply;
namespace mat = razoz::test::material;

std::string png(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(40 + (i * 31) % 173);
    return *kit::Image::createRGBA(w, h, std::move(px))->pngData();
}

// Queues what the managers give it; the test runs the queue on the main thread.
class DrainedHost : public add_down_load_delegate {
public:
    void down_load_all_info(const std::shared_ptr<down_load_base>& d) override {
        if (!d) return;
        std::lock_guard lock(mutex_);
        queue_.push_back(d);
    }
    void show_down_load_view(const std::shared_ptr<down_load_base_view>& panel) override { panels.push_back(panel); }
    void down_load_view_did_need_to_update() override { ++updates; }
    size_t queued() {
        std::lock_guard lock(mutex_);
        return queue_.size();
    }
    std::vector<std::string> queuedKeys() {
        std::lock_guard lock(mutex_);
        std::vector<std::string> keys;
        for (const auto& d : queue_) keys.push_back(d->return_down_load_img_str());
        return keys;
    }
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
    int updates = 0;

private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<down_load_base>> queue_;
};

// Records every call; a download request goes on to the manager as the real strips do.
class RecordingStrip : public material_strip {
public:
    explicit RecordingStrip(material_strip_order order) : order(std::move(order)), view_(kit::View::make()) {}
    kit::ViewPtr strip_view() override { return view_; }
    void downloading_by_key(const std::string& k) override { note("loading " + k); }
    void down_load_success(const std::string& k) override { note("success " + k); }
    void down_load_fail(const std::string& k) override { note("listed again " + k); }
    void down_load_normal_fail(const std::string& k) override { note("failed " + k); }
    void down_load_by_key(const std::string& k) override {
        note("request " + k);
        if (auto m = order.frame_show.lock()) m->download_frame_img_with_key(k);
        if (auto m = order.decorate_show.lock()) m->download_decorate_img_with_key(k);
    }
    void scroll_add_view_by_name(const std::string&, const std::string& k, const std::string& f) override {
        note("add " + k + " " + f);
    }
    void minus_down_load_count_label() override { note("badge down"); }
    void clear_and_reinit_pos(const material_store::PlaceMap&, const material_store::TextMap&,
                              const material_store::TextMap&, int count, const std::string&) override {
        note("rebuilt " + std::to_string(count));
    }
    std::vector<std::string> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    material_strip_order order;

private:
    void note(std::string c) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(c));
    }
    std::mutex mutex_;
    std::vector<std::string> calls_;
    kit::ViewPtr view_;
};

json frameItem(const std::string& thumb, int no, int type, std::vector<std::string> files) {
    json pics = json::array();
    for (const auto& f : files) pics.push_back({{"img", f}});
    return {{"id", std::to_string(no + 10)}, {"no", no}, {"type", type}, {"thumb", thumb},
            {"name", "框" + std::to_string(no)}, {"tj_id", "70" + std::to_string(no)}, {"pic", pics}};
}

class Managers : public ::testing::Test {
protected:
    void SetUp() override {
        razoz::test::pointSettingsAt(server_);
        { DealImageDatabase create; }
        material_strips::setMaker([this](const material_strip_order& order) {
            strip_ = std::make_shared<RecordingStrip>(order);
            return strip_;
        });
        driver_.show(std::make_shared<kit::ViewController>());
    }
    void TearDown() override {
        material_strips::setMaker({});
        dismissAlerts();
    }
    static void dismissAlerts() {
        const auto shown = kit::Application::shared().visibleAlerts();
        for (const auto& a : shown) a->dismissWithClickedButtonIndex(0, false);
    }
    // Frames: A, B, C new (C's file is gone from the host), L listed at once.
    void serveFrames() {
        json items = json::array({frameItem("fa.png", 2, 2, {"11fa.png"}), frameItem("fb.png", 3, 2, {"11fb.png"}),
                                  frameItem("fc.png", 4, 2, {"11fc.png"}), frameItem("fl.png", 5, 1, {"11fl.png"})});
        server_.route("GET", "/ios_food_frame/frame_update.php", CannedReply::json(json{{"frames", {{"frame", items}}}}.dump()));
        // Icons of at least 50 pixels, the panel's least.
        for (const char* f : {"fa.png", "fb.png", "fc.png", "fl.png", "11fa.png", "11fb.png", "11fl.png"})
            server_.route("GET", std::string("/ios_food_frame/") + f, CannedReply::text(png(60, 60)));
    }
    std::shared_ptr<frame_main_manager> frames() {
        return frame_main_manager::create(server_.url("/ios_food_frame/frame_update.php"), host_,
                                          server_.url("/ios_food_frame/"));
    }
    std::string frameFlag(const std::string& key) {
        return mat::one("select frameFlag from frameInformation where frameImageName = '" + key + "'");
    }
    std::vector<std::string> alerts() {
        std::vector<std::string> out;
        for (const auto& a : kit::Application::shared().visibleAlerts()) out.push_back(a->message());
        return out;
    }

    razoz::test::TempHome home_;
    razoz::test::FixtureServer server_;
    razoz::test::ScreenDriver driver_;
    std::shared_ptr<DrainedHost> host_ = std::make_shared<DrainedHost>();
    std::shared_ptr<RecordingStrip> strip_;
};

TEST_F(Managers, AFramesLifeThroughTheTablesTheStripAndTheHost) {
    serveFrames();
    auto manager = frames();
    manager->down_load_by_xml();
    // The listed frame's icon is queued at once; once it is there the row is listed only.
    EXPECT_EQ(host_->queuedKeys(), std::vector<std::string>{"fl.png"});
    host_->runAll();
    EXPECT_EQ(frameFlag("fl.png"), "4");
    EXPECT_EQ(manager->return_download_able_count(), 4);

    ASSERT_NE(manager->init_frame_scroll({}, "beauty_SourcePicture.jpg", 2), nullptr);
    ASSERT_TRUE(strip_);
    EXPECT_EQ(strip_->order.kind, material_strip_kind::frame);
    EXPECT_EQ(strip_->order.count, 4);
    EXPECT_EQ(strip_->order.flag.at("fl.png"), "4");

    // Chosen in the panel with the strip shown: new frames get a cell in progress, the listed
    // one loads in place and is asked for a second time through the strip.
    manager->down_load_frame({"fa.png", "fc.png", "fl.png", "gone.png"});
    ASSERT_TRUE(driver_.pumpUntil([&] { return host_->queued() == 4; }));
    EXPECT_EQ(manager->pendingDownloads(), (std::vector<std::string>{"fa.png", "fc.png", "fl.png", "fl.png"}));
    EXPECT_EQ(frameFlag("fa.png"), "00");
    EXPECT_EQ(frameFlag("fl.png"), "00");
    EXPECT_EQ(strip_->calls(), (std::vector<std::string>{"add fa.png 00", "add fc.png 00", "loading fl.png",
                                                         "request fl.png", "loading fa.png"}));

    host_->runAll();
    EXPECT_EQ(frameFlag("fa.png"), "0");
    EXPECT_EQ(mat::one("select frameCount from frameInformation where frameImageName = 'fa.png'"), "0");
    EXPECT_EQ(frameFlag("fc.png"), "<none>");  // a failed new frame leaves no row
    EXPECT_EQ(frameFlag("fl.png"), "0");
    EXPECT_TRUE(manager->pendingDownloads().empty());
    const auto calls = strip_->calls();
    const std::vector<std::string> tail(calls.begin() + 5, calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"success fa.png", "loading fc.png", "failed fc.png", "loading fl.png",
                                              "success fl.png", "success fl.png"}));
    // A listed frame's second job finds it downloaded and writes it again; no new-frame
    // series ended, so no alert yet.
    EXPECT_TRUE(alerts().empty());

    // Deleting keeps the files; the row goes and the strip is rebuilt.
    manager->delete_down_load_frame({"fa.png"});
    EXPECT_EQ(frameFlag("fa.png"), "<none>");
    EXPECT_TRUE(kit::files::exists(kit::files::join(DealImageDatabase::materialFolder(), "11fa.png")));
    EXPECT_EQ(strip_->calls().back().rfind("rebuilt", 0), 0u);
}

TEST_F(Managers, ASeriesOfNewFramesWithOneFailureGivesOneAlertAfterItsLastJob) {
    serveFrames();
    for (const auto& order : {std::vector<std::string>{"fa.png", "fc.png", "fb.png"},
                              std::vector<std::string>{"fa.png", "fb.png", "fc.png"}}) {
        SCOPED_TRACE(order[1]);
        auto manager = frames();
        manager->down_load_by_xml();
        host_->runAll();
        manager->init_frame_scroll({}, "beauty_SourcePicture.jpg", 2);
        manager->down_load_frame(order);
        host_->runAll();
        driver_.pump();
        EXPECT_EQ(alerts(), std::vector<std::string>{"有1个边框下载失败"});
        EXPECT_EQ(frame_main_manager::failureCount(), 0);  // the rebuild zeroed it
        dismissAlerts();
        manager->delete_down_load_frame({"fa.png", "fb.png"});
    }
}

TEST_F(Managers, APanelOffersWhatIsNotDownloadedAndListsWhatIs) {
    serveFrames();
    auto manager = frames();
    manager->down_load_by_xml();
    host_->runAll();
    manager->down_load_frame({"fa.png"});
    host_->runAll();
    // fb is in progress (offered again, frames only), fa downloaded, fl listed only.
    mat::exec("insert into frameInformation(frameImageName, frameName, frameFlag, frameId, framePosition, framePushId, "
              "frameCount) values('fb.png', 'x', '00', '01', 40, '1', '0')");
    mat::exec("insert into frameInformation(frameImageName, frameName, frameFlag, frameId, framePosition, framePushId, "
              "frameCount) values('old.png', 'y', '0', '02', 41, '1', '0')");
    manager->show_frame_down_load();
    ASSERT_TRUE(driver_.pumpUntil([&] { return host_->panels.size() == 1; }));
    auto panel = host_->panels[0];
    ASSERT_TRUE(driver_.pumpUntil([&] { return panel->iconWorkerDone(); }));
    driver_.pump();
    EXPECT_EQ(panel->placedKeys(), (std::vector<std::string>{"fb.png", "fc.png", "fl.png"}));
    // The manage list: downloaded frames the catalogue still names.
    panel->manage_event();
    panel->selectAllItem();
    EXPECT_EQ(panel->deleteSelection(), std::vector<std::string>{"fa.png"});
    EXPECT_EQ(host_->updates, 1);  // once after the panel's download loop, no strip
}

TEST_F(Managers, ADownloadWhoseRowWasPurgedMeanwhileIsWrittenFromTheCatalogue) {
    serveFrames();
    auto manager = frames();
    manager->down_load_by_xml();
    host_->runAll();
    manager->down_load_frame({"fb.png"});
    // A newer table object's purge took the provisional row while the job waited.
    { beauty_frame_db purge; }
    EXPECT_EQ(frameFlag("fb.png"), "<none>");
    host_->runAll();
    EXPECT_EQ(frameFlag("fb.png"), "0");
    EXPECT_EQ(mat::one("select frameName from frameInformation where frameImageName = 'fb.png'"), "框3");
}

// Strips built from maps the caller gives: the big-frame flags follow every job result for
// the keys they hold, and nothing else enters them.
TEST_F(Managers, AStripFromGivenMapsKeepsItsFlagsInStepWithTheResults) {
    json items = json::array({frameItem("fa.png", 2, 2, {"11fa.png"}), frameItem("fb.png", 3, 2, {"11fb.png"}),
                              frameItem("fc.png", 4, 2, {"11fc.png"}), frameItem("fl.png", 5, 1, {"11fl.png"}),
                              frameItem("fm.png", 6, 1, {"11fm.png"})});
    server_.route("GET", "/ios_food_frame/frame_update.php", CannedReply::json(json{{"frames", {{"frame", items}}}}.dump()));
    // fc's and fm's pieces are gone from the host.
    for (const char* f : {"fa.png", "fb.png", "fc.png", "fl.png", "fm.png", "11fa.png", "11fb.png", "11fl.png"})
        server_.route("GET", std::string("/ios_food_frame/") + f, CannedReply::text(png(60, 60)));

    using Build = kit::ViewPtr (frame_main_manager::*)(std::weak_ptr<scroll_base_view_change_delegate>,
                                                       const material_store::PlaceMap&, const material_store::TextMap&,
                                                       const material_store::TextMap&, const std::string&);
    const struct {
        const char* name;
        Build build;
    } builders[] = {{"plain", &frame_main_manager::init_bs_frame_scroll},
                    {"no source", &frame_main_manager::init_bs_frame_no_source_scroll}};
    for (const auto& b : builders) {
        SCOPED_TRACE(b.name);
        mat::exec("delete from frameInformation where frameImageName in ('fa.png', 'fb.png', 'fc.png', 'fl.png', "
                  "'fm.png')");
        auto loader = frames();
        loader->down_load_by_xml();
        host_->runAll();
        ASSERT_EQ(frameFlag("fm.png"), "4");
        // A manager made now loads the listed two as listed.
        auto manager = frames();
        manager->down_load_by_xml();
        host_->runAll();
        // A failure before any strip; the build starts a new series.
        manager->down_load_frame({"fc.png"});
        host_->runAll();
        ASSERT_GT(frame_main_manager::failureCount(), 0);

        const material_store::TextMap given{
            {"fa.png", "x"}, {"fc.png", "x"}, {"fl.png", "4"}, {"fm.png", "y"}, {"zz.png", "1"}};
        ASSERT_NE((manager.get()->*b.build)({}, {{"fa.png", 1}, {"zz.png", 2}}, {{"fa.png", "甲"}}, given,
                                           "beauty_SourcePicture.jpg"),
                  nullptr);
        EXPECT_EQ(frame_main_manager::failureCount(), 0);
        EXPECT_EQ(strip_->order.kind, material_strip_kind::frame_without_more);
        EXPECT_EQ(strip_->order.frame, kit::Rect(0, 363.5, 320, 100));
        EXPECT_EQ(strip_->order.flag, given);
        EXPECT_EQ(strip_->order.name.at("fa.png"), "甲");
        EXPECT_EQ(manager->bsFlagMap(), given);

        manager->down_load_frame({"fa.png", "fb.png", "fc.png", "fl.png", "fm.png"});
        ASSERT_TRUE(driver_.pumpUntil([&] { return host_->queued() == 7; }));  // the listed two twice
        host_->runAll();
        driver_.pump();
        const material_store::TextMap after{
            {"fa.png", "0"}, {"fc.png", "x"}, {"fl.png", "0"}, {"fm.png", "4"}, {"zz.png", "1"}};
        EXPECT_EQ(manager->bsFlagMap(), after);
        manager->clear_frame_scroll_view();
        EXPECT_FALSE(manager->bsFlagMap());
        manager->set_bs_flag_for_key("fa.png", "4");  // no map held: nothing to keep
        EXPECT_FALSE(manager->bsFlagMap());
    }
}

TEST_F(Managers, LookupsInTheLoadedMaps) {
    serveFrames();
    auto manager = frames();
    manager->down_load_by_xml();
    manager->down_load_frame({"fa.png"});
    host_->runAll();
    manager->init_frame_scroll({}, "beauty_SourcePicture.jpg", 2);
    EXPECT_EQ(manager->frame_name_by_key("fa.png"), "框2");
    EXPECT_EQ(manager->frame_name_by_key("nothing.png"), "无");
    EXPECT_EQ(manager->return_frame_id_by_key("fa.png"), dealImagePart::getFFfromStr("12"));
    EXPECT_EQ(manager->return_frame_id_by_key("nothing.png"), "00");
    EXPECT_FALSE(manager->_return_frame_id_by_name("nothing.png"));
    EXPECT_EQ(manager->return_push_id().at("fa.png"), "702");
    mat::exec("insert into frameInformation(frameImageName, frameName, frameFlag, frameId, framePosition, framePushId, "
              "frameCount) values('late.png', 'z', '0', '03', 50, '1', '0')");
    manager->reset_frame_all();
    EXPECT_EQ(manager->allFlagMap().at("late.png"), "0");
}

// Decorations: smoke and poster kinds over one host.
class DecorationManagers : public Managers {
protected:
    void serveKind(const std::string& folder, const std::string& catalogue, const std::string& stem) {
        json items = json::array();
        for (int n = 1; n <= 3; ++n) {
            const std::string thumb = stem + std::to_string(n) + ".png";
            items.push_back({{"tj_id", "8" + std::to_string(n)}, {"thumb", thumb}, {"no", n + 20}, {"type", n == 3 ? 1 : 2},
                             {"pic", json::array({"big_" + thumb})}});
            server_.route("GET", "/" + folder + "/" + thumb, CannedReply::text(png(60, 60)));
            // The second item's full picture is gone from the host.
            if (n != 2) server_.route("GET", "/" + folder + "/big_" + thumb, CannedReply::text(png(120, 120)));
        }
        server_.route("GET", "/" + folder + "/" + catalogue, CannedReply::json(json{{"frames", {{"frame", items}}}}.dump()));
    }
    std::shared_ptr<decorate_main_manager> kind(const std::string& folder, const std::string& catalogue,
                                                const std::string& cls) {
        return decorate_main_manager::create(server_.url("/" + folder + "/" + catalogue), host_, cls,
                                             server_.url("/" + folder + "/"));
    }
};

TEST_F(DecorationManagers, InProgressIsNotOfferedTheBadgeStepsAndFailuresAddUpAcrossKinds) {
    serveKind("ios_food_decorate_smoke", "decorate_smoke_update.php", "s");
    serveKind("ios_food_decorate_poster", "decorate_poster_update.php", "p");
    auto smoke = kind("ios_food_decorate_smoke", "decorate_smoke_update.php", "beauty_decorate_smoke");
    auto poster = kind("ios_food_decorate_poster", "decorate_poster_update.php", "beauty_decorate_post");
    smoke->down_load_by_xml();
    poster->down_load_by_xml();
    host_->runAll();
    EXPECT_EQ(mat::one("select decorate_flag from decorate_smoke_information where decorate_img = 's3.png'"), "4");
    EXPECT_EQ(smoke->return_download_able_count(), 3);

    // The editor's strip; a listed item chosen in the panel lowers the badge at once.
    ASSERT_NE(smoke->init_special_decorate_scroll({}, "beauty_noframe.png"), nullptr);
    EXPECT_EQ(strip_->order.kind, material_strip_kind::special_decorate);
    EXPECT_EQ(strip_->order.count, 3);
    auto smokeStrip = strip_;
    smoke->down_load_decorate({"s3.png"});
    EXPECT_EQ(smokeStrip->calls(), (std::vector<std::string>{"loading s3.png", "request s3.png", "badge down",
                                                             "loading s3.png"}));
    ASSERT_TRUE(driver_.pumpUntil([&] { return host_->queued() == 2; }));
    host_->runAll();

    // Two new ones; opened again while they are in progress, nothing is offered.
    smoke->down_load_decorate({"s1.png", "s2.png"});
    smoke->show_decorate_down_load();
    ASSERT_TRUE(driver_.pumpUntil([&] { return host_->panels.size() == 1; }));
    ASSERT_TRUE(driver_.pumpUntil([&] { return host_->panels[0]->iconWorkerDone(); }));
    driver_.pump();
    EXPECT_TRUE(host_->panels[0]->placedKeys().empty());

    // s2's full picture is gone: it fails last in its series, one alert, and the rebuild
    // zeroes the shared counter.
    host_->runAll();
    driver_.pump();
    EXPECT_EQ(alerts(), std::vector<std::string>{"有1个下载失败"});
    EXPECT_EQ(decorate_main_manager::failureCount(), 0);
    dismissAlerts();

    // Without a strip the counter only grows: two kinds fail, the next alert shows the sum.
    smoke->clear_decorate_scroll_view();
    poster->down_load_decorate({"p2.png"});
    host_->runAll();
    EXPECT_EQ(decorate_main_manager::failureCount(), 1);
    smoke->down_load_decorate({"s2.png"});
    host_->runAll();
    EXPECT_EQ(decorate_main_manager::failureCount(), 2);
    EXPECT_TRUE(alerts().empty());
    ASSERT_NE(poster->init_decorate_scroll({}, "beauty_noframe.png"), nullptr);
    poster->down_load_decorate({"p2.png"});
    host_->runAll();
    driver_.pump();
    EXPECT_EQ(alerts(), std::vector<std::string>{"有3个下载失败"});
}

TEST_F(DecorationManagers, ADownloadedItemThatLeftTheCatalogueIsStillListedForDeletion) {
    serveKind("ios_food_puzzle", "puzzle_update.php", "b");
    auto backgrounds = kind("ios_food_puzzle", "puzzle_update.php", "beauty_puzzle_background_db");
    backgrounds->down_load_by_xml();
    backgrounds->down_load_decorate({"b1.png"});
    host_->runAll();
    // The catalogue no longer names it.
    server_.route("GET", "/ios_food_puzzle/puzzle_update.php", CannedReply::json(R"({"frames": {"frame": []}})"));
    kit::DiskCache::shared().remove(kit::Digest::md5Hex(server_.url("/ios_food_puzzle/puzzle_update.php")));
    auto fresh = kind("ios_food_puzzle", "puzzle_update.php", "beauty_puzzle_background_db");
    fresh->down_load_by_xml();
    EXPECT_EQ(fresh->return_download_able_count(), 0);
    fresh->show_decorate_down_load();
    ASSERT_TRUE(driver_.pumpUntil([&] { return host_->panels.size() == 1; }));
    auto panel = host_->panels[0];
    panel->manage_event();
    panel->selectAllItem();
    EXPECT_EQ(panel->deleteSelection(), std::vector<std::string>{"b1.png"});
    EXPECT_EQ(panel->titleText(), "自由拼图背景");

    // Offline: no catalogue, a badge of 0, and the strip of the table's backgrounds.
    kit::Settings::shared().set(kit::Settings::kNetworkState, "none");
    auto offline = kind("ios_food_puzzle", "puzzle_update.php", "beauty_puzzle_background_db");
    offline->down_load_by_xml();
    ASSERT_NE(offline->init_decorate_scroll({}, "beauty_noframe.png"), nullptr);
    EXPECT_EQ(strip_->order.count, 0);
    EXPECT_EQ(strip_->order.frame, kit::Rect(0, -35, 320, 100));
    EXPECT_FALSE(strip_->order.pos.empty());
    kit::Settings::shared().set(kit::Settings::kNetworkState, "wifi");
}

// The background strips the collage screen does not use: without a source cell a series of
// downloads ends in a rebuild; without the download-more cell there is no badge to count.
TEST_F(DecorationManagers, TheBackgroundStripsWithoutSourceOrDownloadMoreCell) {
    serveKind("ios_food_puzzle", "puzzle_update.php", "b");
    using Build = kit::ViewPtr (decorate_main_manager::*)(std::weak_ptr<scroll_base_view_change_delegate>,
                                                          const std::string&);
    const struct {
        const char* name;
        Build build;
        kit::Rect frame;
        int count;
        bool special;
        std::string afterQueueing;
    } cases[] = {
        {"no source", &decorate_main_manager::init_decorate_no_source_scroll, kit::Rect(0, -35, 320, 100), 3, true,
         "rebuilt 2"},
        {"no download-more", &decorate_main_manager::init_decorate_no_scroll, kit::Rect(20, 365.5, 280, 85), 0, false,
         "loading b1.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mat::exec("delete from decorate_beauty_puzzle_background_information where decorate_img in ('b1.png', 'b2.png', 'b3.png')");
        auto manager = kind("ios_food_puzzle", "puzzle_update.php", "beauty_puzzle_background_db");
        manager->down_load_by_xml();
        host_->runAll();
        ASSERT_NE((manager.get()->*c.build)({}, "beauty_noframe.png"), nullptr);
        EXPECT_EQ(strip_->order.kind, material_strip_kind::decorate);
        EXPECT_EQ(strip_->order.frame, c.frame);
        EXPECT_EQ(strip_->order.count, c.count);
        EXPECT_EQ(manager->showsSpecialType(), c.special);
        manager->down_load_decorate({"b1.png"});
        driver_.pump();
        ASSERT_FALSE(strip_->calls().empty());
        EXPECT_EQ(strip_->calls().back(), c.afterQueueing);
        host_->runAll();
        EXPECT_EQ(manager->flagMap().at("b1.png"), "0");
    }
}

}  // namespace

namespace {

class ListedFrames : public Managers {};

}  // namespace

// Listed-only frames of every shape wait in the editor's strip with the listed mark: pieces,
// whole pictures of the three common aspects and whole pictures of only the tall and wide
// ones, beside frames downloaded before the strip was built.
TEST_F(ListedFrames, EveryListedFrameShowsTheListedMarkInTheStrip) {
    struct Item {
        const char* key;
        int type;
        std::vector<std::string> files;
        std::vector<std::pair<int, int>> sizes;
    };
    const std::vector<Item> plan = {
        {"frame_wood.png", 1, {"11frame_wood.png", "34frame_wood.png", "43frame_wood.png"}, {{300, 300}, {300, 400}, {400, 300}}},
        {"frame_lace.png", 1, {"11frame_lace.png", "34frame_lace.png", "43frame_lace.png", "916frame_lace.png", "169frame_lace.png"},
         {{300, 300}, {300, 400}, {400, 300}, {225, 400}, {400, 225}}},
        {"frame_film.png", 2, {"11frame_film.png"}, {{300, 300}}},
        {"frame_gold.png", 1, {"up_1_frame_gold.png", "up_2_frame_gold.png", "up_3_frame_gold.png"}, {{120, 60}, {120, 60}, {120, 60}}},
        {"frame_bamboo.png", 2, {"up_frame_bamboo.png"}, {{120, 60}}},
        {"frame_tile.png", 2, {"up_frame_tile.png"}, {{120, 60}}},
        {"frame_paper.png", 1, {"916frame_paper.png", "169frame_paper.png"}, {{225, 400}, {400, 225}}},
    };
    json items = json::array();
    int no = 1;
    for (const Item& item : plan) {
        json j = frameItem(item.key, no, item.type, item.files);
        if (no % 2 == 0) j["no"] = std::to_string(no);  // places come both ways
        items.push_back(j);
        server_.route("GET", std::string("/ios_food_frame/") + item.key, CannedReply::text(png(60, 60)));
        for (size_t i = 0; i < item.files.size(); ++i)
            server_.route("GET", "/ios_food_frame/" + item.files[i],
                          CannedReply::text(png(item.sizes[i].first, item.sizes[i].second)));
        ++no;
    }
    server_.route("GET", "/ios_food_frame/frame_update.php", CannedReply::json(json{{"frames", {{"frame", items}}}}.dump()));
    auto manager = frames();
    manager->down_load_by_xml();
    host_->runAll();
    // The first two downloaded, as from the material centre.
    manager->down_load_frame({"frame_wood.png", "frame_lace.png"});
    ASSERT_TRUE(driver_.pumpUntil([&] { return host_->queued() == 2; }));
    host_->runAll();
    EXPECT_EQ(frameFlag("frame_wood.png"), "0");
    EXPECT_EQ(frameFlag("frame_lace.png"), "0");

    material_strips::setMaker({});
    material_strips::installStrips();
    auto editorFrames = frames();
    editorFrames->down_load_by_xml();
    host_->runAll();
    for (const char* key : {"frame_gold.png", "frame_paper.png"}) EXPECT_EQ(frameFlag(key), "4") << key;
    auto strip = std::dynamic_pointer_cast<scroll_view_base>(
        editorFrames->init_frame_scroll({}, "beauty_SourcePicture.jpg", 2));
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(driver_.pumpUntil([&] { return !strip->isBuilding(); }));
    for (const char* key : {"frame_gold.png", "frame_paper.png"}) {
        SCOPED_TRACE(key);
        auto cell = strip->cellForKey(key);
        ASSERT_NE(cell, nullptr);
        ASSERT_NE(cell->mask(), nullptr);
        EXPECT_EQ(cell->mask()->image(), kit::Image::named(scroll_unit::kListedMask));
        EXPECT_FALSE(cell->mask()->isHidden());
    }
    for (const char* key : {"frame_wood.png", "frame_lace.png"}) {
        auto cell = strip->cellForKey(key);
        ASSERT_NE(cell, nullptr) << key;
        EXPECT_TRUE(!cell->mask() || cell->mask()->isHidden()) << key;
    }

    // A drag along the strip that starts on a listed cell only scrolls: nothing is downloaded
    // and the cell keeps its mark.
    driver_.window().addSubview(strip);
    driver_.layout();
    auto paper = strip->cellForKey("frame_paper.png");
    // The cell scrolled into view near the right end, where a finger starts a drag to the left.
    strip->setContentOffset({paper->frame().x() - 220, 0});
    const kit::Point offset = strip->contentOffset();
    const kit::Rect inWindow = paper->convertRectTo(paper->bounds(), nullptr);
    const kit::Point from{inWindow.x() + inWindow.width() / 2, inWindow.y() + inWindow.height() / 2};
    driver_.window().drag(from, {from.x - 150, from.y});
    driver_.pump();
    EXPECT_EQ(host_->queued(), 0u);
    EXPECT_EQ(frameFlag("frame_paper.png"), "4");
    EXPECT_EQ(paper->mask()->image(), kit::Image::named(scroll_unit::kListedMask));
    EXPECT_GT(strip->contentOffset().x, offset.x);
    // A tap on it still downloads it.
    const kit::Rect moved = paper->convertRectTo(paper->bounds(), nullptr);
    driver_.window().tap({moved.x() + moved.width() / 2, moved.y() + moved.height() / 2});
    EXPECT_TRUE(driver_.pumpUntil([&] { return host_->queued() == 1; }));
}
