// The material downloaders against a loopback material host: the icon rules, which file
// lands under which name, the piece-kind flag, the progress steps, the short-name rules and
// what a failure midway leaves behind.
#include <gtest/gtest.h>

#include <mutex>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/down_load_code/UIProgressBar.h"
#include "Classes/down_load_code/decorate_down_load.h"
#include "Classes/down_load_code/frame_down_load.h"
#include "kit/foundation/Files.h"
#include "kit/graphics/Image.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/FlatPng.h"
#include "tests/support/TempHome.h"

namespace {

using razoz::test::CannedReply;

// Builds a w×h RGBA image and returns its PNG encoding. Each byte is shade plus (i·29) mod 131, so
// the pixels vary and the PNG has some body. With the default shade of 90, every byte lies between
// 90 and 220 and never wraps.
std::string png(int w, int h, uint8_t shade = 90) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(shade + (i * 29) % 131);
    return *kit::Image::createRGBA(w, h, std::move(px))->pngData();
}

// A whole picture of exactly `size` bytes: a small PNG and bytes after its end.
std::string pictureOfSize(size_t size) {
    // A 1×1 PNG is smaller than any size asked for here. Padding it with zero bytes gives a file
    // of the exact byte count, and its header still reads as a picture.
    std::string p = png(1, 1);
    EXPECT_LT(p.size(), size);
    p.resize(size, '\0');
    return p;
}

// Everything a downloader tells its manager and its panel, in order.
class Recorder : public frame_tubiao_down_load_delegate,
                 public frame_sub_down_load_delegate,
                 public frame_youhuo_down_load_delegate,
                 public decorate_tubiao_down_load_delegate,
                 public decorate_sub_down_load_delegate,
                 public down_load_data_for_change_progress {
public:
    // Icon successes from the frame job and the decoration job record the same "icon key" line, so
    // the text alone does not tell them apart.
    void down_load_frame_tubiao_success(const std::string& k) override { note("icon " + k); }
    void frame_down_load_succece(const std::string& k, const std::string& f) override { note("frame " + k + " " + f); }
    void frame_down_load_fail(const std::string& k) override { note("frame failed " + k); }
    void frame_youhuo_down_load_succece(const std::string& k, const std::string& f) override {
        note("listed " + k + " " + f);
    }
    void down_load_decorate_tubiao_success(const std::string& k) override { note("icon " + k); }
    void decorate_down_load_succece(const std::string& k) override { note("decoration " + k); }
    void decorate_down_load_fail(const std::string& k) override { note("decoration failed " + k); }
    void down_load_change_state_end(const std::string& k) override { note("panel end " + k); }
    void down_load_change_state_fail(const std::string& k) override { note("panel fail " + k); }
    // Returns a copy taken under the lock, so the caller can keep reading it while further notes
    // are appended.
    std::vector<std::string> events() {
        std::lock_guard lock(mutex_);
        return events_;
    }

private:
    void note(std::string e) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(e));
    }
    std::mutex mutex_;
    std::vector<std::string> events_;
};

class Downloaders : public ::testing::Test {
protected:
    // The app's host settings point at the loopback server before any job is made.
    void SetUp() override { razoz::test::pointSettingsAt(server_); }
    // The folder where the downloaders store what they fetch; each test checks file names under
    // it.
    std::string material(const std::string& name) { return kit::files::join(dealImagePart::materialFolder(), name); }
    // The base URL that every frame job fetches its names from.
    std::string folder() { return server_.url("/ios_food_frame/"); }
    // Every fixture file is served as an image/png reply under the frame folder.
    void serve(const std::string& name, std::string bytes) {
        server_.route("GET", "/ios_food_frame/" + name, CannedReply::text(std::move(bytes)).withContentType("image/png"));
    }
    template <typename T>
    std::shared_ptr<T> make(const std::string& key, std::vector<std::string> files) {
        // The job gets the key, the file names and the base URL. The recorder becomes both the
        // manager delegate and the progress panel, so events from both land in one ordered list.
        auto d = down_load_base::init_with_img<T>(key, std::move(files), folder());
        d->setDelegate(recorder_);
        d->setProgress_delegate(recorder_);
        return d;
    }

    // Declared first, so the temporary home exists before the server and the jobs use it, and it
    // is destroyed last.
    razoz::test::TempHome home_;
    razoz::test::FixtureServer server_;
    // Held by a shared pointer because the jobs are handed it as their delegates.
    std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
};

TEST_F(Downloaders, TheIconNeedsAHundredBytesOfPictureAndIsNotFetchedTwice) {
    struct Case {
        size_t size;
        bool kept;
    };
    // 99 bytes is one short of the 100-byte minimum for keeping an icon; 100 is exactly at it.
    for (const Case c : {Case{99, false}, Case{100, true}}) {
        SCOPED_TRACE(c.size);
        // The file is removed first, so the second case fetches again instead of finding the first
        // case's file.
        kit::files::remove(material("f.png"));
        serve("f.png", pictureOfSize(c.size));
        // An icon job takes no file list; only its key is fetched.
        auto icon = make<frame_tubiao_down_load>("f.png", {});
        icon->down_load();
        EXPECT_EQ(kit::files::exists(material("f.png")), c.kept);
        // A short icon ends the icon job silently.
        EXPECT_EQ(recorder_->events().size(), c.kept ? 1u : 0u);
    }
    // Present: reported at once, without a request, whatever its size.
    server_.clearRequests();
    // A four-byte file is far below the minimum but is already present.
    kit::files::writeAtomic(material("small.png"), "tiny");
    make<decorate_tubiao_down_load>("small.png", {})->down_load();
    // Zero requests since the clear show that the local file answered without a fetch.
    EXPECT_EQ(server_.requestCount(), 0u);
    EXPECT_EQ(recorder_->events().back(), "icon small.png");
}

TEST_F(Downloaders, FilesLandUnderTheirPrefixOrAspectCodeAndTheCountGivesTheFlag) {
    // f.png is the key. The pieces carry up_, center_, down_ and bf_ prefixes, and the w-files
    // have pixel shapes of 1:1, 3:4, 4:3, 9:16 and 16:9.
    serve("f.png", png(40, 40));
    const std::vector<std::string> pieces = {"up_a.png", "center_a.png", "down_a.png", "bf_a.png"};
    for (const auto& p : pieces) serve(p, png(10, 10));
    serve("w11.png", png(40, 40));
    serve("w34.png", png(30, 40));
    serve("w43.png", png(40, 30));
    serve("w916.png", png(36, 64));
    serve("w169.png", png(64, 36));
    // 50×20 is 5:2, which matches none of the five shapes.
    serve("odd.png", png(50, 20));
    struct Case {
        std::vector<std::string> files;
        const char* flag;
    };
    // Flag 1 comes with nine files (four pieces and all five shapes) and with seven (four pieces
    // and the first three shapes). Four pieces alone give 2. Every other count here, including
    // none, gives 0: the six- and eight-file rows hold all four pieces and still get 0.
    const Case cases[] = {
        {{"up_a.png", "center_a.png", "down_a.png", "bf_a.png", "w11.png", "w34.png", "w43.png", "w916.png", "w169.png"}, "1"},
        {{"up_a.png", "center_a.png", "down_a.png", "bf_a.png", "w11.png", "w34.png", "w43.png"}, "1"},
        {pieces, "2"},
        {{"w11.png", "w34.png", "w43.png"}, "0"},
        {{"w11.png", "w34.png", "w43.png", "w916.png", "w169.png"}, "0"},
        {{"up_a.png", "center_a.png", "down_a.png", "bf_a.png", "w11.png", "w34.png"}, "0"},
        {{"up_a.png", "center_a.png", "down_a.png", "bf_a.png", "w11.png", "w34.png", "w43.png", "w916.png"}, "0"},
        {{}, "0"},
    };
    for (const Case& c : cases) {
        // Every case has a different file count, so the count names the failing row.
        SCOPED_TRACE(c.files.size());
        // Events pile up across cases, so each case reads only what was added after this mark.
        auto before = recorder_->events().size();
        make<frame_down_load>("f.png", c.files)->down_load();
        auto events = recorder_->events();
        // Each job adds exactly two events: the manager's success with the flag, then the panel's
        // end.
        ASSERT_EQ(events.size(), before + 2);
        EXPECT_EQ(events[before], std::string("frame f.png ") + c.flag);
        EXPECT_EQ(events[before + 1], "panel end f.png");
    }
    // A piece keeps its prefix and takes the key as its name, so up_a.png becomes up_f.png. A
    // whole picture takes its shape code before the key, so w34.png (30×40) becomes 34f.png.
    for (const char* name : {"up_f.png", "center_f.png", "down_f.png", "bf_f.png", "11f.png", "34f.png", "43f.png",
                             "916f.png", "169f.png"})
        EXPECT_TRUE(kit::files::exists(material(name))) << name;
    // A whole picture of no known aspect goes under 0; the listed-frame job always says "0".
    make<frame_youhuo_down_load>("f.png", {"odd.png", "up_a.png", "center_a.png", "down_a.png", "bf_a.png", "w11.png",
                                           "w34.png"})
        ->down_load();
    // The listed job stores odd.png as 0f.png and the others as usual.
    EXPECT_TRUE(kit::files::exists(material("0f.png")));
    // The listed job's report is second to last because the panel's end follows it, as with
    // frame_down_load above.
    EXPECT_EQ(recorder_->events()[recorder_->events().size() - 2], "listed f.png 0");
}

// A reply is a picture by its header, which nothing decodes: a PNG declaring more pixels than
// any outside picture may have fails the job however small it is, and a picture cut short
// after its header is kept under the aspect code its header gives (the editor's decode of
// the file is what copes with the missing rows).
TEST_F(Downloaders, TheHeaderAloneTellsAPictureAndItsAspect) {
    // At 400×300 the shape is 4:3, so a file kept from this picture is named 43g.png.
    const std::string whole = png(400, 300);
    struct Case {
        const char* what;
        std::string reply;
        const char* stored;  // nothing when the job fails
    };
    // flatPng declares 8000×8000 in its header. The first 100 bytes of the 400×300 PNG still hold
    // a header that reads 4:3. The 500 x's carry no header at all.
    const Case cases[] = {
        {"declares 8000 x 8000", razoz::test::flatPng(8000, 8000), nullptr},
        {"not a picture", std::string(500, 'x'), nullptr},
        {"cut after its header", whole.substr(0, 100), "43g.png"},
    };
    serve("g.png", png(40, 40));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every name an outcome could leave is removed first, so a file found afterwards came from
        // this case.
        for (const char* name : {"11g.png", "43g.png", "0g.png"}) kit::files::remove(material(name));
        serve("w.png", c.reply);
        make<frame_down_load>("g.png", {"w.png"})->down_load();
        // A kept file ends with the panel's end; a rejected one ends with the manager's failure.
        EXPECT_EQ(recorder_->events().back(), c.stored ? "panel end g.png" : "frame failed g.png");
        if (c.stored) {
            // The stored bytes equal the reply byte for byte, so a cut-short reply is saved as
            // received, not re-encoded.
            EXPECT_EQ(kit::files::read(material(c.stored)), c.reply);
        } else {
            for (const char* name : {"11g.png", "43g.png", "0g.png"}) EXPECT_FALSE(kit::files::exists(material(name)));
        }
    }
}

TEST_F(Downloaders, ShortNamesAndTheProgressBar) {
    serve("f.png", png(40, 40));
    serve("abcde", png(40, 40));   // five characters: fetched, not counted
    serve("up_a.png", png(10, 10));
    // abcd has four characters and is neither fetched nor counted. abcde is fetched but not
    // counted. up_a.png is the one name that counts, which makes the total 1.
    auto job = make<frame_down_load>("f.png", {"abcd", "abcde", "up_a.png"});
    EXPECT_EQ(job->progressTotal(), 1);
    auto bar = kit::View::make<UIProgressBar>(kit::Rect(0, 0, 120, 24));
    job->set_progressed_view(bar);
    job->down_load();
    // One step per name (the four-character one too), then six closing steps.
    EXPECT_EQ(job->downLoadCount(), 3 + down_load_base::kClosingSteps);
    EXPECT_EQ(server_.requestCount("/ios_food_frame/abcd"), 0u);
    EXPECT_EQ(server_.requestCount("/ios_food_frame/abcde"), 1u);
    // abcde served a 40×40 picture, which is 1:1, so it is stored as 11f.png.
    EXPECT_TRUE(kit::files::exists(material("11f.png")));
    // The bar is hidden again once the job ends.
    EXPECT_TRUE(bar->isHidden());
    // Three names is a count that earns neither 1 nor 2, so the flag is 0.
    EXPECT_EQ(recorder_->events().front(), "frame f.png 0");

    // No name that counts: the bar shows full, never a division by zero.
    auto none = make<frame_down_load>("f.png", {"abcd"});
    auto full = kit::View::make<UIProgressBar>(kit::Rect(0, 0, 120, 24));
    none->set_progressed_view(full);
    none->down_load();
    EXPECT_FLOAT_EQ(full->currentValue(), 1.0f);
}

TEST_F(Downloaders, AFailureMidwayKeepsTheEarlierFilesAndTellsThePanelFirst) {
    serve("f.png", png(40, 40));
    serve("up_a.png", png(10, 10));
    serve("center_a.png", png(10, 10));
    // The third piece gets a 404, so the failure falls between earlier successes and a later
    // piece.
    server_.route("GET", "/ios_food_frame/down_a.png", CannedReply::text("gone", 404));
    serve("bf_a.png", png(10, 10));
    // Pieces are fetched in list order, so up and center are stored before down fails.
    make<frame_down_load>("f.png", {"up_a.png", "center_a.png", "down_a.png", "bf_a.png"})->down_load();
    EXPECT_TRUE(kit::files::exists(material("up_f.png")));
    EXPECT_TRUE(kit::files::exists(material("center_f.png")));
    EXPECT_FALSE(kit::files::exists(material("down_f.png")));
    // bf_a.png is never requested: the job stops at the first failure.
    EXPECT_EQ(server_.requestCount("/ios_food_frame/bf_a.png"), 0u);
    // The panel hears of the failure before the manager does, and no success or end is reported.
    EXPECT_EQ(recorder_->events(), (std::vector<std::string>{"panel fail f.png", "frame failed f.png"}));

    // A reply that is no picture fails the same way; so does a missing icon.
    serve("w11.png", std::string(500, 'x'));
    // 500 x's have no picture header, so the job fails on them just as on a 404.
    make<frame_down_load>("f.png", {"w11.png"})->down_load();
    EXPECT_EQ(recorder_->events().back(), "frame failed f.png");
    // nothing.png has no route, so the icon fetch fails first. up_a.png's single request is still
    // the one from the first job, so this job never asked for it.
    make<frame_down_load>("nothing.png", {"up_a.png"})->down_load();
    EXPECT_EQ(recorder_->events().back(), "frame failed nothing.png");
    EXPECT_EQ(server_.requestCount("/ios_food_frame/up_a.png"), 1u);
}

TEST_F(Downloaders, ADecorationsFullPictureIsFetchedOnce) {
    // Decorations live under their own folder, apart from the frame folder.
    server_.route("GET", "/ios_food_decorate_smoke/s.png", CannedReply::text(png(60, 60)));
    server_.route("GET", "/ios_food_decorate_smoke/big_s.png", CannedReply::text(png(200, 200)));
    // Each call builds a fresh job with the same key and URL. Only the manager delegate is set, so
    // no panel events appear.
    auto job = [&] {
        auto d = down_load_base::init_with_img<decorate_down_load>("s.png", {"big_s.png"},
                                                                   server_.url("/ios_food_decorate_smoke/"));
        d->setDelegate(recorder_);
        return d;
    };
    job()->down_load();
    // The full picture is stored under its own name in the material folder.
    EXPECT_TRUE(kit::files::exists(material("big_s.png")));
    // The second job finds both files present and requests neither again, yet it still reports
    // success.
    job()->down_load();
    EXPECT_EQ(server_.requestCount("/ios_food_decorate_smoke/big_s.png"), 1u);
    EXPECT_EQ(server_.requestCount("/ios_food_decorate_smoke/s.png"), 1u);
    EXPECT_EQ(recorder_->events(), (std::vector<std::string>{"decoration s.png", "decoration s.png"}));
}

TEST(ProgressBar, FillEndsByTheSpecifiedRanges) {
    UIProgressBar bar(kit::Rect(0, 0, 120, 24));  // c = 12
    struct Case {
        float value;
        std::optional<double> end;
    };
    // Zero and −1 give no fill end at all, which differs from an end at 0. On the 120-point width,
    // 0.05 ends at 12, 0.5 at 72, 0.9 at the full 120, and 0.95 at 116.
    for (const Case c : {Case{0, std::nullopt}, Case{0.05f, 12}, Case{0.5f, 72}, Case{0.9f, 120}, Case{0.95f, 116},
                         Case{-1, std::nullopt}}) {
        SCOPED_TRACE(c.value);
        bar.setCurrentValue(c.value);
        // Presence is compared first, so a missing end fails plainly before it is dereferenced.
        ASSERT_EQ(bar.fillEnd().has_value(), c.end.has_value());
        if (c.end) {
            EXPECT_NEAR(*bar.fillEnd(), *c.end, 1e-3);
        }
    }
    bar.setMaxValue(0);  // no range: full or empty, never a division by zero
    bar.setCurrentValue(0.3f);
    // With a maximum of 0, a value of 0.3 ends at 116.
    EXPECT_NEAR(*bar.fillEnd(), 116, 1e-3);
}

}  // namespace
