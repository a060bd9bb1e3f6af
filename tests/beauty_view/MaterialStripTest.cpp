// The material strips: cell and download-cell geometry, the place walk with missing files,
// the worker's cells with the selection and the notification, scrolling the selection into
// view, taps by flag, download states during a build, teardown, and the decoration grid.
#include <gtest/gtest.h>

#include <thread>

#include "Classes/beauty_view/scroll_view_base.h"
#include "Classes/beauty_view/special_decorate.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/OutsidePictures.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "tests/beauty_view/ToolFixtures.h"
#include "tests/support/Background.h"
#include "tests/support/PoolHold.h"

using tooltest::expectNear;

namespace {

// Answers every strip call and counts them.
class StripListener : public scroll_base_view_change_delegate,
                      public color_scroll_view_effect,
                      public frame_scroll_view_effect,
                      public frame_show_down_load_view_delegate {
public:
    void color_scroll_view_effect_change(const std::string& key) override { picked.push_back(key); }
    void frame_scroll_view_effect_change(const std::string& key) override { picked.push_back(key); }
    void show_frame_down_load() override { ++panels; }
    void download_frame_img_with_key(const std::string& key) override { downloads.push_back(key); }
    std::vector<std::string> picked, downloads;
    int panels = 0;
};

class MaterialStrip : public tooltest::ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        refreshes_ = kit::NotificationCenter::defaultCenter().addObserver(
            scroll_view_base::kRefreshNotification, [this](const kit::Notification&) { ++refreshCount_; });
    }
    // n items t00.png... in the material folder, at places 0..n-1, all of one flag.
    void items(int n, const std::string& flag = "1") {
        for (int i = 0; i < n; ++i) {
            const std::string key = name(i);
            putMaterial(key, tooltest::RecordingPixels::make(8, 8, 90));
            pos_[key] = i;
            names_[key] = "n" + std::to_string(i);
            flags_[key] = flag;
        }
    }
    static std::string name(int i) { return (i < 10 ? "t0" : "t") + std::to_string(i) + ".png"; }
    template <typename Strip>
    std::shared_ptr<Strip> strip(const std::string& key = {}) {
        auto s = kit::View::make<Strip>(kit::Rect{0, 0, 320, 100});
        s->initWithFrame(pos_, names_, flags_, key);
        return s;
    }
    void finish(const std::shared_ptr<scroll_view_base>& s) {
        ASSERT_TRUE(driver_.pumpUntil([&] { return !s->isBuilding(); }));
    }
    // Every picture asked for has come and its answer has run.
    void settle() {
        ASSERT_TRUE(driver_.pumpUntil(
            [] { return razoz::test::backgroundIdle() && kit::RunLoop::main().pendingWork({}) == 0; }));
    }

    scroll_view_base::PlaceMap pos_;
    scroll_view_base::TextMap names_, flags_;
    kit::Observation refreshes_;
    int refreshCount_ = 0;
};

}  // namespace

TEST_F(MaterialStrip, ColourStripCellsMarksAndContentWidth) {
    items(3);
    auto s = strip<color_scroll_view>(name(1));
    finish(s);
    auto source = s->cellForKey("beauty_SourcePicture.jpg");
    ASSERT_NE(source, nullptr);
    expectNear(source->frame(), {2.5, 100.0 / 6 + 1, 70.080864, 70.080864});
    expectNear(s->effectFrames().at("beauty_SourcePicture.jpg"), {15.5, 25.666667, 44.080864, 44.080864});
    EXPECT_EQ(source->nameLabel()->text(), "原图");
    EXPECT_NEAR(s->cellForKey(name(0))->frame().x(), 58.5, 1e-9);
    EXPECT_NEAR(s->contentSize().width, 56 * (3 + 1) + 20, 1e-9);
    // The selected built-in look is marked at once; hidden indicators for the plain strip.
    expectNear(s->selectionMark()->frame(), s->effectFrames().at(name(1)));
    EXPECT_FALSE(s->showsHorizontalScrollIndicator());
    EXPECT_EQ(refreshCount_, 1);
}

TEST_F(MaterialStrip, MissingFilesCloseTheGapAndPlacesAreCountedOnce) {
    items(4);
    kit::files::remove(kit::files::join(dealImagePart::materialFolder(), name(1)));
    pos_["zz_same_place.png"] = 2;  // shares place 2 with t02; the map's first key wins
    putMaterial("zz_same_place.png", tooltest::RecordingPixels::make(8, 8, 90));
    flags_["zz_same_place.png"] = "1";
    pos_["far.png"] = 9;  // beyond the number of entries (6) plus 2
    putMaterial("far.png", tooltest::RecordingPixels::make(8, 8, 90));
    flags_["far.png"] = "1";
    auto s = strip<color_scroll_view>();
    finish(s);
    std::vector<std::string> order;
    for (const auto& c : s->cells()) order.push_back(c->key());
    EXPECT_EQ(order, (std::vector<std::string>{"beauty_SourcePicture.jpg", name(0), name(2), name(3)}));
    EXPECT_NEAR(s->cellForKey(name(2))->frame().x(), 58.5 + 56, 1e-9);
    EXPECT_EQ(s->leftNeighbours().at(name(2)), name(0));
    EXPECT_EQ(s->rightNeighbours().at("beauty_SourcePicture.jpg"), name(0));
    EXPECT_EQ(s->leftNeighbours().count(name(1)), 0u);
}

TEST_F(MaterialStrip, WorkerCellsFollowWithTheMarkAndOneNotification) {
    items(3);
    flags_[name(1)] = "0";
    flags_[name(2)] = "4";
    auto s = strip<color_scroll_view>(name(2));
    // Built-in cells are in when the build returns; the others wait for the worker.
    EXPECT_NE(s->cellForKey(name(0)), nullptr);
    EXPECT_EQ(s->cellForKey(name(2)), nullptr);
    EXPECT_TRUE(s->isBuilding());
    expectNear(s->selectionMark()->frame(), s->effectFrames().at("beauty_SourcePicture.jpg"));
    finish(s);
    ASSERT_NE(s->cellForKey(name(2)), nullptr);
    expectNear(s->selectionMark()->frame(), s->effectFrames().at(name(2)));
    EXPECT_EQ(s->cellForKey(name(2))->mask()->image(), kit::Image::named(scroll_unit::kListedMask));
    EXPECT_EQ(s->cellForKey(name(1))->mask(), nullptr);
    EXPECT_EQ(refreshCount_, 1);
    EXPECT_TRUE(s->initOver());
    // A selected key that is in no map leaves the mark on the source cell.
    auto other = strip<color_scroll_view>("nowhere.png");
    finish(other);
    expectNear(other->selectionMark()->frame(), other->effectFrames().at("beauty_SourcePicture.jpg"));
}

TEST_F(MaterialStrip, SelectionScrollsIntoViewByItsPlace) {
    struct Row {
        int items, selected;
        double offset;
    };
    // Mark x of the k-th look: 56k + 15.5; the end of the strip: 56 (items + 1).
    for (const Row& r : {Row{7, 6, 351.5 - 280}, Row{20, 6, 351.5 - 112}, Row{7, 2, 0}, Row{20, 3, 183.5 - 112}}) {
        SCOPED_TRACE(testing::Message() << r.items << " items, look " << r.selected);
        pos_.clear();
        items(r.items, "0");  // all from the worker, which scrolls at its end
        auto s = strip<color_scroll_view>(name(r.selected - 1));
        finish(s);
        EXPECT_NEAR(s->contentOffset().x, r.offset, 1e-6);
    }
}

TEST_F(MaterialStrip, DownloadCellAndBadge) {
    items(2);
    auto s = kit::View::make<frame_scroll_view>(kit::Rect{0, 0, 320, 100});
    s->initWithFrame(pos_, names_, flags_, 3, "");
    finish(s);
    expectNear(s->downloadButton()->frame(), {10, 100.0 / 6 + 11, 40.431267, 40.431267});
    expectNear(s->downloadMoreLabel()->frame(), {-20, 69, 100, 100.0 / 7 + 2});
    EXPECT_NEAR(s->cellForKey("beauty_noframe.png")->frame().x(), 58.5, 1e-9);
    EXPECT_EQ(s->countLabel()->text(), "3");
    // After the build every appended cell and every finished download lowers the badge.
    s->scroll_add_view_by_name("n", name(0), "0");
    s->minus_down_load_count_label();
    EXPECT_EQ(s->countLabel()->text(), "1");
    // A pack whose names are all two blanks shows no "下载更多".
    for (auto& [k, n] : names_) n = "  ";
    auto blank = kit::View::make<frame_scroll_view>(kit::Rect{0, 0, 320, 100});
    blank->initWithFrame(pos_, names_, flags_, 0, "");
    EXPECT_EQ(blank->downloadMoreLabel()->parent(), nullptr);
    finish(blank);
}

TEST_F(MaterialStrip, TapsByFlagAndTheManagersCalls) {
    items(4, "1");
    flags_[name(1)] = "4";
    flags_[name(2)] = "00";
    flags_[name(3)] = "2";
    auto listener = std::make_shared<StripListener>();
    auto s = kit::View::make<frame_scroll_view>(kit::Rect{0, 0, 320, 100});
    s->initWithFrame(pos_, names_, flags_, 0, "");
    s->setStripDelegate(listener);
    s->setShow_delegate(listener);
    finish(s);
    driver_.window().addSubview(s);
    struct Row {
        int item;
        std::vector<std::string> picked, downloads;
        const char* flagAfter;
    };
    for (const Row& r : {Row{0, {name(0)}, {}, "1"}, Row{2, {}, {}, "00"}, Row{3, {}, {}, "2"},
                         Row{1, {}, {name(1)}, "00"}}) {
        SCOPED_TRACE(r.item);
        listener->picked.clear();
        listener->downloads.clear();
        auto cell = s->cellForKey(name(r.item));
        ASSERT_TRUE(driver_.tap(cell.get()));
        EXPECT_EQ(listener->picked, r.picked);
        EXPECT_EQ(listener->downloads, r.downloads);
        EXPECT_EQ(cell->flag(), r.flagAfter);
    }
    EXPECT_EQ(s->cellForKey(name(1))->mask()->image(), kit::Image::named(scroll_unit::kLoadingMask));
    s->downloadButton()->sendActionsForControlEvents(kit::ControlEvent::TouchUpInside);
    EXPECT_EQ(listener->panels, 1);
    // The manager's states, each for its own key only.
    s->down_load_fail(name(1));
    EXPECT_EQ(s->cellForKey(name(1))->flag(), "4");
    EXPECT_EQ(s->cellForKey(name(2))->flag(), "00");
    s->down_load_normal_fail(name(2));
    EXPECT_NEAR(s->cellForKey(name(2))->mask()->alpha(), 0.7, 1e-9);
    s->downloading_by_key(name(1));
    EXPECT_FALSE(s->downloadButton()->isEnabled());
    s->down_load_success(name(1));
    EXPECT_TRUE(s->cellForKey(name(1))->mask()->isHidden());
    EXPECT_EQ(s->cellForKey(name(1))->flag(), "0");
    EXPECT_TRUE(s->downloadButton()->isEnabled());
}

TEST_F(MaterialStrip, SuccessDuringABuildWaitsForItsLastCellAndTeardownStopsIt) {
    items(2, "4");
    auto s = strip<color_scroll_view>();
    s->down_load_success(name(1));  // the cell is not there yet
    EXPECT_EQ(s->cellForKey(name(1)), nullptr);
    finish(s);
    EXPECT_EQ(s->cellForKey(name(1))->flag(), "0");
    EXPECT_TRUE(s->cellForKey(name(1))->mask()->isHidden());
    EXPECT_EQ(s->cellForKey(name(0))->flag(), "4");

    // A strip let go of while its worker runs gets no further cell.
    auto gone = strip<color_scroll_view>();
    gone->teardown();
    finish(gone);
    EXPECT_EQ(gone->cells().size(), 1u);
    // And one released outright is simply not answered.
    std::weak_ptr<scroll_view_base> released = strip<color_scroll_view>();
    const int before = refreshCount_;
    driver_.pump();
    EXPECT_TRUE(released.expired());
    EXPECT_EQ(refreshCount_, before);
}

TEST_F(MaterialStrip, StripsBuiltOffTheMainThreadCallsComeBackToIt) {
    items(1, "4");
    auto s = strip<color_scroll_view>();
    finish(s);
    std::thread worker([s] {
        s->down_load_success(name(0));
        s->scroll_add_view_by_name("new", name(0) + "x", "0");
    });
    worker.join();
    EXPECT_EQ(s->cellForKey(name(0))->flag(), "4");  // queued for the main thread
    ASSERT_TRUE(driver_.pumpUntil([&] { return s->cellForKey(name(0))->flag() == "0"; }));
    EXPECT_EQ(s->cells().size(), 3u);
}

// Downloaded pictures are outside pictures: a cell placed at once (a built-in flag, an
// appended download) shows an empty thumbnail until the door answers; the build's cells come
// with theirs.
TEST_F(MaterialStrip, DownloadedPicturesComeFromTheDoorIntoTheirCells) {
    items(2, "1");
    putMaterial("late.png", tooltest::RecordingPixels::make(12, 6, 90));
    putMaterial("worker.png", tooltest::RecordingPixels::make(6, 12, 90));
    pos_["worker.png"] = 2;
    flags_["worker.png"] = "0";
    kit::outside_pictures::resetCounts();
    auto s = strip<color_scroll_view>();
    ASSERT_NE(s->cellForKey(name(0)), nullptr);
    EXPECT_EQ(s->cellForKey(name(0))->thumbnail()->image(), nullptr);
    finish(s);
    ASSERT_NE(s->cellForKey("worker.png"), nullptr);
    ASSERT_NE(s->cellForKey("worker.png")->thumbnail()->image(), nullptr);
    EXPECT_EQ(s->cellForKey("worker.png")->thumbnail()->image()->pixelHeight(), 12);

    s->scroll_add_view_by_name("late", "late.png", "0");
    auto late = s->cellForKey("late.png");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->thumbnail()->image(), nullptr) << "decoded in the call";
    settle();
    for (const auto& key : {name(0), name(1), std::string("late.png")}) {
        SCOPED_TRACE(key);
        ASSERT_NE(s->cellForKey(key)->thumbnail()->image(), nullptr);
    }
    EXPECT_EQ(late->thumbnail()->image()->pixelWidth(), 12);
    EXPECT_EQ(kit::outside_pictures::counts().asked, 4u);

    // A file that is no picture leaves its cell empty; nothing else is asked for it.
    putMaterialBytes("broken.png", "not a picture");
    s->scroll_add_view_by_name("broken", "broken.png", "0");
    settle();
    EXPECT_EQ(s->cellForKey("broken.png")->thumbnail()->image(), nullptr);
}

// The bundle's pictures of the cells a build leaves to the worker are read there: with every
// worker busy the main loop places none of those cells.
TEST_F(MaterialStrip, TheBuildsBundlePicturesAreReadOnAWorker) {
    const std::vector<std::string> keys{"xx0.png", "xx1.png"};
    for (size_t i = 0; i < keys.size(); ++i) {
        pos_[keys[i]] = int(i);
        names_[keys[i]] = "x" + std::to_string(i);
        flags_[keys[i]] = "0";
    }
    std::shared_ptr<color_scroll_view> s;
    {
        razoz::test::PoolHold hold;
        s = strip<color_scroll_view>();
        driver_.pump();
        EXPECT_TRUE(s->isBuilding());
        EXPECT_EQ(s->cellForKey(keys[0]), nullptr) << "the main loop read the bundle's pictures";
    }
    finish(s);
    for (const auto& key : keys) {
        SCOPED_TRACE(key);
        ASSERT_NE(s->cellForKey(key), nullptr);
        ASSERT_NE(s->cellForKey(key)->thumbnail()->image(), nullptr);
        EXPECT_EQ(s->cellForKey(key)->thumbnail()->image(), kit::Image::named(key));
    }
    EXPECT_EQ(refreshCount_, 1);
}

// A strip let go of, or rebuilt, while its cells' pictures are on their way hears nothing of
// them: the cells it held stay empty.
TEST_F(MaterialStrip, PicturesOfAStripGoneOrRebuiltAreNotAnswered) {
    items(2, "1");
    auto s = strip<color_scroll_view>();
    // Nothing is pumped until the strip goes: every answer would come after.
    auto kept = s->cellForKey(name(0));
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->thumbnail()->image(), nullptr);
    s->clear_and_reinit_pos(pos_, names_, flags_, "");
    auto again = s->cellForKey(name(0));
    ASSERT_NE(again, kept);
    auto appended = (s->scroll_add_view_by_name("n", name(1), "1"), s->cells().back());
    s.reset();
    settle();
    EXPECT_EQ(kept->thumbnail()->image(), nullptr);
    EXPECT_EQ(again->thumbnail()->image(), nullptr);
    EXPECT_EQ(appended->thumbnail()->image(), nullptr);
}

namespace {

class DecorationGrid : public MaterialStrip, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        tall_ = GetParam();
        MaterialStrip::SetUp();
    }
};

}  // namespace

TEST_P(DecorationGrid, SlotsPagesAndBadge) {
    const int perPage = tall_ ? 15 : 12;
    items(perPage - 2);  // button and source cell fill the first page with these
    auto s = kit::View::make<special_decorate>(kit::Rect{0, 50, 320, tall_ ? 418.0 : 330.0});
    s->initWithFrame(pos_, names_, flags_, 0, "");
    finish(s);
    EXPECT_EQ(s->countLabel()->text(), "0");
    EXPECT_NEAR(s->contentSize().width, 320, 1e-9);
    EXPECT_EQ(s->downloadButton()->center(), (kit::Point{65, 47.5}));
    EXPECT_EQ(s->cellForKey("beauty_noframe.png")->center(), (kit::Point{162.5, 47.5}));
    const kit::Point last = s->cellForKey(name(perPage - 3))->center();
    EXPECT_NEAR(last.y, 47.5 + 83 * (perPage / 3 - 1), 1e-4);  // 379.5 on the 4-inch screen
    EXPECT_TRUE(s->selectionMark()->isHidden());
    // The next slot starts page 2.
    s->scroll_add_view_by_name("n", name(0) + "x", "1");
    EXPECT_EQ(s->cellForKey(name(0) + "x")->center(), (kit::Point{385, 47.5}));
    EXPECT_NEAR(s->contentSize().width, 640, 1e-9);
    EXPECT_EQ(s->countLabel()->text(), "-1");
    EXPECT_EQ(special_decorate::slotsPerPage(), perPage);
}

INSTANTIATE_TEST_SUITE_P(BothScreens, DecorationGrid, testing::Bool());
