// The editor's material set-up against a loopback material host, its download host role,
// its frame file's life and the forwarding of the pack managers' strips.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/beauty_view/color_main_manager.h"
#include "Classes/beauty_view/vexa_camera_rotation_deal_process.h"
#include "Classes/down_load_code/DownloadHost.h"
#include "Classes/down_load_code/decorate_main_manager.h"
#include "Classes/down_load_code/frame_main_manager.h"
#include "kit/foundation/Files.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/Snapshot.h"
#include "kit/ui/Screen.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

using nlohmann::json;
using razoz::test::CannedReply;
using layout = vexa_camera_rotation_deal_process;

// One material pack as the fixture host serves it: the folder under the host root, the catalogue
// file in that folder, and the stem that starts its item file names.
struct Pack {
    const char* folder;
    const char* catalogue;
    const char* stem;
};

// In the order the set-up reads them.
const Pack kPacks[] = {
    {"ios_food_frame", "frame_update.php", "frame"},
    {"ios_food_decorate_smoke", "decorate_smoke_update.php", "smoke"},
    {"ios_food_decorate_words", "decorate_words_update.php", "words"},
    {"ios_food_decorate_cartoon", "decorate_cartoon_update.php", "cartoon"},
    {"ios_food_decorate_poster", "decorate_poster_update.php", "poster"},
};

// Encodes a 32×32 RGBA picture as PNG, where byte i is shade + (i*13)%97, wrapped to eight bits.
// For example, with shade 40, byte 0 is 40 and byte 8 is 40 + 104%97 = 47. Because serveMaterials
// passes n*40, the two items of a pack get different bytes.
std::string iconBytes(uint8_t shade) {
    std::vector<uint8_t> px(size_t(32) * 32 * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(shade + (i * 13) % 97);
    return *kit::Image::createRGBA(32, 32, std::move(px))->pngData();
}

// Two items per pack: "<stem>_1.png" of type 1 (its icon fetched at once), "<stem>_2.png" of
// type 2.
void serveMaterials(razoz::test::FixtureServer& server) {
    // Each pack gets a two-item catalogue and a route for each item's thumbnail. Frame items carry
    // an id and a pic list of objects with "img". Decoration items carry a plain list of big
    // picture names.
    for (const Pack& p : kPacks) {
        const bool frames = std::string(p.stem) == "frame";
        json items = json::array();
        for (int n = 1; n <= 2; ++n) {
            const std::string thumb = std::string(p.stem) + "_" + std::to_string(n) + ".png";
            // Both "no" and "type" are n, so item 1 is type 1 and item 2 is type 2. tj_id becomes
            // "501" or "502".
            json item = {{"thumb", thumb}, {"name", "样"}, {"tj_id", "50" + std::to_string(n)}, {"no", n}, {"type", n}};
            if (frames) {
                item["id"] = std::to_string(n);
                // The frame piece name is the thumbnail with "11" in front, for example
                // "11frame_1.png".
                item["pic"] = json::array({{{"img", "11" + thumb}}});
            } else {
                item["pic"] = json::array({"big_" + thumb});
            }
            items.push_back(item);
            // Type 2 thumbnails are routed too. So when their files turn out absent, it is because
            // the set-up never asked for them, not because the host could not answer.
            server.route("GET", "/" + std::string(p.folder) + "/" + thumb,
                         CannedReply::text(iconBytes(uint8_t(n * 40))).withContentType("image/png"));
        }
        // The catalogue body has the shape {"frames": {"frame": [items]}}.
        server.route("GET", "/" + std::string(p.folder) + "/" + p.catalogue,
                     CannedReply::json(json{{"frames", {{"frame", items}}}}.dump()));
    }
}

// Full path that a downloaded item with this file name has in the material folder.
std::string material(const std::string& name) { return kit::files::join(dealImagePart::materialFolder(), name); }

class MaterialSetUp : public ::testing::Test {
protected:
    // Fixes the screen at 320×480 and points the settings at this test's fixture server, so the
    // editor's catalogue URLs resolve to the loopback host.
    void SetUp() override {
        kit::Screen::setOverrideSize(kit::Size{320, 480});
        razoz::test::pointSettingsAt(server_);
    }
    // Clears the override so later tests see the real screen size.
    void TearDown() override { kit::Screen::setOverrideSize(std::nullopt); }

    razoz::test::TempHome home_;
    razoz::test::FixtureServer server_;
    razoz::test::ScreenDriver driver_;
};

TEST_F(MaterialSetUp, ANewEditorReadsTheFiveCataloguesInOrderThenFetchesTheIcons) {
    serveMaterials(server_);
    auto editor = BeautyMainViewController::create();
    driver_.showInNavigation(editor);
    std::vector<std::string> icons;
    for (const Pack& p : kPacks) icons.push_back(std::string(p.stem) + "_1.png");
    // The wait ends only when every type 1 icon is on disk and the editor's download host holds no
    // all-info job. Without the second condition, it could end while catalogue work is still
    // queued.
    ASSERT_TRUE(driver_.pumpUntil([&] {
        for (const auto& icon : icons)
            if (!kit::files::exists(material(icon))) return false;
        return !editor->downloadHost()->_all_down_load_info().has_value();
    }));

    std::vector<std::string> catalogues, fetched;
    // Paths containing ".php" are catalogue reads. Every other request is cut to its file name so
    // it can be compared directly with the icon names.
    for (const auto& r : server_.requests()) {
        if (r.path.find(".php") != std::string::npos) {
            catalogues.push_back(r.path);
        } else {
            fetched.push_back(r.path.substr(r.path.rfind('/') + 1));
        }
    }
    std::vector<std::string> expected;
    for (const Pack& p : kPacks) expected.push_back("/" + std::string(p.folder) + "/" + p.catalogue);
    // Exact equality means each catalogue was read once, in the kPacks order: frame, smoke, words,
    // cartoon, poster.
    EXPECT_EQ(catalogues, expected);
    // One worker: the icons come one after another, in the order their catalogues were read;
    // items of type 2 are not fetched.
    EXPECT_EQ(fetched, icons);
    for (const Pack& p : kPacks) EXPECT_FALSE(kit::files::exists(material(std::string(p.stem) + "_2.png")));
    // The stored poster icon decodes back into an image, so the saved file holds the PNG bytes
    // served.
    EXPECT_NE(kit::Image::fromFile(material("poster_1.png")), nullptr);

    // The managers the tools ask through the editor are the set-up's.
    ASSERT_NE(editor->color_main(), nullptr);
    ASSERT_NE(editor->frame_main(), nullptr);
    // The frame manager got its catalogue URL and its base URL from the set-up. The base is the
    // pack folder with a trailing slash.
    EXPECT_EQ(editor->frame_main()->xmlLink(), server_.url("/ios_food_frame/frame_update.php"));
    EXPECT_EQ(editor->frame_main()->baseUrl(), server_.url("/ios_food_frame/"));
    EXPECT_EQ(editor->decorate_lovely_main()->tableClass(), "beauty_decorate_loverly");
    EXPECT_EQ(editor->decorate_poster_main()->return_decorate_xml_dic()->decorate_thumb.size(), 2u);
    // Compared as add_down_load_delegate pointers: the frame manager's download-and-view delegate
    // is the editor object itself.
    EXPECT_EQ(editor->frame_main()->down_and_view_delegate().get(), static_cast<add_down_load_delegate*>(editor.get()));
}

TEST_F(MaterialSetUp, ASecondSetUpReturnsAtOnceWhileOneRuns) {
    serveMaterials(server_);
    std::mutex mutex;
    std::condition_variable cv;
    bool arrived = false, open = false;
    const std::string frames = "/ios_food_frame/frame_update.php";
    // The frame catalogue is answered only once the test has tried a second set-up.
    server_.handle("GET", frames, [&](const razoz::test::RecordedRequest&) {
        std::unique_lock lock(mutex);
        arrived = true;
        cv.notify_all();
        cv.wait(lock, [&] { return open; });
        return CannedReply::json(R"({"frames": {"frame": []}})");
    });
    auto editor = BeautyMainViewController::create();
    {
        std::unique_lock lock(mutex);
        // Blocks until the catalogue request has reached the handler, so the first set-up is
        // certainly running before the second one is tried.
        cv.wait(lock, [&] { return arrived; });
    }
    editor->download_special_frame();  // would block on the held catalogue if it ran
    // A count still at one shows the second call asked for nothing.
    EXPECT_EQ(server_.requestCount(frames), 1u);
    {
        // Setting open under the lock and notifying releases the handler, so the first set-up can
        // go on to the remaining catalogues.
        std::lock_guard lock(mutex);
        open = true;
        cv.notify_all();
    }
    const std::string poster = "/ios_food_decorate_poster/decorate_poster_update.php";
    // The poster catalogue is read last, so one poster request shows the first set-up ran to its
    // end. The frame count staying at one shows the second call also left nothing queued to run
    // afterwards.
    ASSERT_TRUE(driver_.pumpUntil([&] { return server_.requestCount(poster) == 1; }));
    EXPECT_EQ(server_.requestCount(frames), 1u);
}

TEST_F(MaterialSetUp, TheFrameFileGoesWhenTheEditorLeavesTheStackNotWhenAnOlderEditorEnds) {
    // The file path comes from the layout helper, so the editor and this test refer to the same
    // frame file.
    const std::string frameFile = layout::tmpFile(layout::kCurrentFrameFile);
    auto nav = driver_.showInNavigation(std::make_shared<kit::ViewController>());
    // Later keeps the editor from starting its material set-up, so this test needs no host routes.
    auto older = BeautyMainViewController::create(BeautyMainViewController::MaterialSetUp::Later);
    nav->pushViewController(older, false);
    // Pumping lets the push take effect before the frame file is written.
    driver_.pump();
    ASSERT_TRUE(kit::writePngFile(kit::Image::createRGBA(2, 2, std::vector<uint8_t>(16, 200)), frameFile));
    // Popping the editor off the stack and pumping must remove the frame file.
    nav->popViewController(false);
    driver_.pump();
    EXPECT_FALSE(kit::files::exists(frameFile));

    // The older editor lives on (a download holds it) while a newer one has its frame file.
    auto newer = BeautyMainViewController::create(BeautyMainViewController::MaterialSetUp::Later);
    nav->pushViewController(newer, false);
    driver_.pump();
    ASSERT_TRUE(kit::writePngFile(kit::Image::createRGBA(2, 2, std::vector<uint8_t>(16, 90)), frameFile));
    // Dropping the last test reference to the older, already popped editor must leave alone the
    // file that the newer editor now has.
    older.reset();
    EXPECT_TRUE(kit::files::exists(frameFile));
    // Pushing another screen over the editor keeps it on the stack, and its file.
    nav->pushViewController(std::make_shared<kit::ViewController>(), false);
    driver_.pump();
    EXPECT_TRUE(kit::files::exists(frameFile));
}

TEST_F(MaterialSetUp, PanelsGoOnTheEditorsViewInTheSharedSlot) {
    auto editor = BeautyMainViewController::create(BeautyMainViewController::MaterialSetUp::Later);
    driver_.showInNavigation(editor);
    const std::vector<std::string> none;
    // Both lists are empty and the base URL is the frame folder. initWithFrame builds a frame
    // download panel from them, or returns null, which the next assertion checks.
    down_load_base_view::Lists lists;
    lists.offers = &none;
    lists.manage = &none;
    lists.baseUrl = server_.url("/ios_food_frame/");
    auto panel = down_load_base_view::initWithFrame<frame_down_load_view>(kit::Rect(0, 0, 320, 480), lists);
    ASSERT_TRUE(panel);
    // Showing the panel puts it on the editor's view and makes the editor its remove delegate,
    // checked as a down_load_base_view_removeFromView pointer.
    editor->show_down_load_view(panel);
    EXPECT_EQ(panel->superview(), editor->view());
    EXPECT_EQ(panel->removeDelegate().get(), static_cast<down_load_base_view_removeFromView*>(editor.get()));
    // An editor created afterwards sees the same panel through its download host, so the current
    // panel sits in a slot shared between editors.
    auto other = BeautyMainViewController::create(BeautyMainViewController::MaterialSetUp::Later);
    EXPECT_EQ(other->downloadHost()->currentPanel(), panel);
    // Opened from a strip, "下载" closes it and tells the host.
    ASSERT_TRUE(driver_.tapText("下载"));
    EXPECT_EQ(panel->superview(), nullptr);
    EXPECT_EQ(other->downloadHost()->currentPanel(), nullptr);
}

}  // namespace
