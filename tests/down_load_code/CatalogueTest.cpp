// The pack managers' catalogue loads against a loopback material host: which replies they
// take, which items they keep, the icons they queue, and the icon downloader's file rules.
#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/down_load_code/add_down_load_delegate.h"
#include "Classes/down_load_code/decorate_main_manager.h"
#include "Classes/down_load_code/frame_down_load.h"
#include "Classes/down_load_code/frame_main_manager.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Settings.h"
#include "kit/graphics/Image.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"

namespace {

using razoz::test::CannedReply;
using nlohmann::json;

// Collects what the managers queue; runs nothing.
class CollectingHost : public add_down_load_delegate {
public:
    // Records each queued downloader's image key, or "(none)" for an empty pointer. The mutex
    // guards queued so that keys() returns a consistent copy.
    void down_load_all_info(const std::shared_ptr<down_load_base>& d) override {
        std::lock_guard lock(mutex);
        queued.push_back(d ? d->return_down_load_img_str() : "(none)");
    }
    std::vector<std::string> keys() {
        std::lock_guard lock(mutex);
        return queued;
    }
    std::mutex mutex;
    std::vector<std::string> queued;
};

// A checked square, well above the 100 bytes an icon needs.
std::string iconBytes() {
    // 40×40 RGBA is 6400 bytes. The (i*37)%251 pattern keeps the bytes varied, so the PNG stays
    // well above kMinIconBytes, unlike the 1×1 picture used later.
    std::vector<uint8_t> px(size_t(40) * 40 * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t((i * 37) % 251);
    return *kit::Image::createRGBA(40, 40, std::move(px))->pngData();
}

// Every item has id "7" and one file entry whose img is "11" followed by the thumb. For
// "frame_wood.png" that gives "11frame_wood.png".
json frameItem(const std::string& thumb, int type) {
    return {{"id", "7"}, {"no", 1}, {"type", type}, {"thumb", thumb}, {"name", "木纹"}, {"tj_id", "501"},
            {"pic", json::array({{{"img", "11" + thumb}}})}};
}

// Wraps items as {"frames": {"frame": [...]}}, the shape the frame manager reads.
std::string catalogue(const json& items) { return json{{"frames", {{"frame", items}}}}.dump(); }

class MaterialCatalogueTest : public ::testing::Test {
protected:
    // home_ is declared before server_, so the temporary home is in place before the server and
    // settings are touched, and it outlives them.
    void SetUp() override {
        razoz::test::pointSettingsAt(server_);
        host_ = std::make_shared<CollectingHost>();
    }
    // Each call makes a new manager, so a test can compare a fresh manager with one that has
    // already loaded. Icons are fetched relative to the folder URL given as the third argument.
    std::shared_ptr<frame_main_manager> frames() {
        return frame_main_manager::create(server_.url("/ios_food_frame/frame_update.php"), host_,
                                          server_.url("/ios_food_frame/"));
    }
    std::shared_ptr<decorate_main_manager> smoke() {
        return decorate_main_manager::create(server_.url("/ios_food_decorate_smoke/decorate_smoke_update.php"), host_,
                                             "beauty_decorate_smoke", server_.url("/ios_food_decorate_smoke/"));
    }
    std::string material(const std::string& name) {
        return kit::files::join(dealImagePart::materialFolder(), name);
    }

    razoz::test::TempHome home_;
    razoz::test::FixtureServer server_;
    std::shared_ptr<CollectingHost> host_;
};

// Of the seven items pushed, four are kept, in order. The "../" key, the item without a name and
// the bare string are dropped. Only type 1 items queue an icon: wood, and lace with its type given
// as text. The type 2 items film and num are kept but queue nothing.
TEST_F(MaterialCatalogueTest, FrameItemsKeptAndIconsQueuedForTypeOne) {
    json items = json::array();
    items.push_back(frameItem("frame_wood.png", 1));
    items.push_back(frameItem("frame_film.png", 2));
    json textual = frameItem("frame_lace.png", 1);
    textual["no"] = "3";
    textual["type"] = "1";  // integers may come as text
    textual.erase("pic");   // no files: kept, with none
    items.push_back(textual);
    json numericId = frameItem("frame_num.png", 2);
    numericId["id"] = 7;  // a number is read as its decimal text
    items.push_back(numericId);
    // Left out: an unsafe key, a missing name, not an object.
    items.push_back(frameItem("../escape.png", 1));
    json noName = frameItem("frame_anon.png", 1);
    noName.erase("name");
    items.push_back(noName);
    items.push_back("frame_text.png");
    server_.route("GET", "/ios_food_frame/frame_update.php", CannedReply::json(catalogue(items)));

    auto manager = frames();
    manager->down_load_by_xml();
    auto kept = manager->return_frame_xml_dic();
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->thumb, (std::vector<std::string>{"frame_wood.png", "frame_film.png", "frame_lace.png", "frame_num.png"}));
    EXPECT_EQ(kept->rec.at(0), std::vector<std::string>{"11frame_wood.png"});
    // no keeps the form it arrived in: lace's "3" is held as a string value.
    EXPECT_EQ(kept->framedownloadno[2], kit::Value(std::string("3")));
    EXPECT_TRUE(kept->rec.at(2).empty());
    EXPECT_EQ(kept->frameID[3], "7");
    EXPECT_EQ(host_->keys(), (std::vector<std::string>{"frame_wood.png", "frame_lace.png"}));
    auto request = server_.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->header("User-Agent").has_value());
}

// Each case first loads one good item into a fresh manager, then serves the case's reply. Failed
// transfers (404, 500, a cut body, a chunked body with no length, an empty body) keep the held
// item and set err_msg to "其他错误". A complete reply that is not a catalogue replaces the held
// catalogue with an empty one.
TEST_F(MaterialCatalogueTest, ARefusedReplyKeepsTheCatalogueHeldBeforeAWholeNonCatalogueEmptiesIt) {
    const std::string good = catalogue(json::array({frameItem("frame_wood.png", 2)}));
    struct Case {
        const char* what;
        CannedReply reply;
        size_t itemsAfter;  // 1: the catalogue held before stays
    };
    const Case cases[] = {
        {"404", CannedReply::json(good, 404), 1},
        {"500", CannedReply::json(good, 500), 1},
        {"cut short", CannedReply::json(good).cut(10), 1},
        {"no length", CannedReply::json(good).inChunks(), 1},
        {"empty", CannedReply::json(""), 1},
        // A whole reply that is no catalogue reads as a catalogue of nothing.
        {"not JSON", CannedReply::json("<html>busy</html>"), 0},
        {"no frames", CannedReply::json(R"({"frame": []})"), 0},
        {"frames not a list", CannedReply::json(R"({"frames": {"frame": {}}})"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto manager = frames();
        server_.route("GET", "/ios_food_frame/frame_update.php", CannedReply::json(good));
        manager->down_load_by_xml();
        ASSERT_TRUE(manager->return_frame_xml_dic());
        server_.route("GET", "/ios_food_frame/frame_update.php", c.reply);
        manager->down_load_by_xml();
        ASSERT_TRUE(manager->return_frame_xml_dic());
        EXPECT_EQ(manager->return_frame_xml_dic()->thumb.size(), c.itemsAfter);
        if (c.itemsAfter == 1) {
            EXPECT_EQ(manager->err_msg(), "其他错误");
        }
    }
    // The good item is type 2, so no case queues an icon.
    EXPECT_TRUE(host_->keys().empty());
}

// The route holds two replies. The test expects the first request to get "not a catalogue" and the
// second to get the real catalogue.
TEST_F(MaterialCatalogueTest, DecorationCatalogueIsCachedOnlyOnceItReads) {
    const std::string path = "/ios_food_decorate_smoke/decorate_smoke_update.php";
    json item = {{"tj_id", "601"}, {"thumb", "smoke_steam.png"}, {"pic", json::array({"big_smoke_steam.png"})},
                 {"no", 1}, {"type", 1}};
    // unnamed is copied before name is set, so it has no name. In this catalogue it is still kept,
    // whereas the frame catalogue drops an item without a name.
    json unnamed = item;
    unnamed["thumb"] = "smoke_cloud.png";
    item["name"] = "热气";
    // wrong is copied after name is set, so it is dropped only for its empty pic list.
    json wrong = item;
    wrong["pic"] = json::array();  // no picture: left out
    server_.route("GET", path,
                  std::vector<CannedReply>{CannedReply::json("not a catalogue"),
                                           CannedReply::json(catalogue(json::array({item, unnamed, wrong})))});

    // A reply that does not read is not kept: the next read asks again.
    auto first = smoke();
    first->down_load_by_xml();
    EXPECT_EQ(server_.requestCount(path), 1u);
    // An unreadable reply still leaves a dictionary, but an empty one, and it is not cached. That
    // is why the next manager requests again and the count reaches 2.
    ASSERT_TRUE(first->return_decorate_xml_dic());
    EXPECT_TRUE(first->return_decorate_xml_dic()->decorate_thumb.empty());
    auto manager = smoke();
    manager->down_load_by_xml();
    EXPECT_EQ(server_.requestCount(path), 2u);
    ASSERT_TRUE(manager->return_decorate_xml_dic());
    EXPECT_EQ(manager->return_decorate_xml_dic()->decorate_thumb,
              (std::vector<std::string>{"smoke_steam.png", "smoke_cloud.png"}));
    EXPECT_EQ(manager->return_decorate_xml_dic()->decorate_name, std::vector<std::string>{"热气"});
    EXPECT_EQ(manager->currentKey(), "beauty_SourcePicture.jpg");
    EXPECT_EQ(manager->tableClass(), "beauty_decorate_smoke");

    // Now it is cached: a new manager reads it without a request.
    auto again = smoke();
    again->down_load_by_xml();
    EXPECT_EQ(server_.requestCount(path), 2u);
    EXPECT_EQ(again->return_decorate_xml_dic()->decorate_thumb.size(), 2u);

    // Offline the cache is not consulted.
    kit::Settings::shared().set(kit::Settings::kNetworkState, "none");
    auto offline = smoke();
    offline->down_load_by_xml();
    EXPECT_FALSE(offline->return_decorate_xml_dic());
    EXPECT_EQ(offline->err_msg(), "没有网络");
    kit::Settings::shared().set(kit::Settings::kNetworkState, "wifi");
    // Two managers read the catalogue (manager and again), and each queues both type 1 icons,
    // hence four keys. first and offline queue nothing.
    EXPECT_EQ(host_->keys(), (std::vector<std::string>{"smoke_steam.png", "smoke_cloud.png", "smoke_steam.png",
                                                       "smoke_cloud.png"}));
}

// Records each key the downloader reports as successful.
class IconDelegate : public frame_tubiao_down_load_delegate {
public:
    void down_load_frame_tubiao_success(const std::string& key) override { done.push_back(key); }
    std::vector<std::string> done;
};

// Before each case the icon file is removed, so each case starts with nothing stored. Only a
// complete PNG at or above kMinIconBytes is written and reported. The folder never holds more than
// that one file, so a rejected download leaves no partial file behind.
TEST_F(MaterialCatalogueTest, AnIconIsStoredOnlyWhenItIsAWholePicture) {
    const std::string icon = iconBytes();
    const std::string tiny = *kit::Image::createRGBA(1, 1, {1, 2, 3, 255})->pngData();
    // This guard makes sure the "too short" case really tests the size rule and is not passing for
    // some other reason.
    ASSERT_LT(tiny.size(), down_load_base::kMinIconBytes);
    struct Case {
        const char* what;
        CannedReply reply;
        bool stored;
    };
    const Case cases[] = {
        {"picture", CannedReply(CannedReply::text(icon).withContentType("image/png")), true},
        {"404", CannedReply::text(icon, 404), false},
        {"cut short", CannedReply::text(icon).cut(icon.size() / 2), false},
        {"not a picture", CannedReply::text(std::string(300, 'x')), false},
        {"too short", CannedReply::text(tiny), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kit::files::remove(material("frame_wood.png"));
        server_.route("GET", "/ios_food_frame/frame_wood.png", c.reply);
        auto delegate = std::make_shared<IconDelegate>();
        // The icon is requested at the folder URL plus the key, which is the route set just above.
        auto d = down_load_base::init_with_img<frame_tubiao_down_load>("frame_wood.png", {}, server_.url("/ios_food_frame/"));
        ASSERT_TRUE(d);
        d->setDelegate(delegate);
        d->down_load();
        EXPECT_EQ(kit::files::exists(material("frame_wood.png")), c.stored);
        EXPECT_EQ(delegate->done.size(), c.stored ? 1u : 0u);
        // Nothing else is left in the folder.
        EXPECT_LE(kit::files::list(dealImagePart::materialFolder()).size(), 1u);
    }
    // Already there: no request, reported all the same.
    server_.clearRequests();
    // With the file already present, no request is made, yet success is still reported once.
    kit::files::writeAtomic(material("frame_wood.png"), icon);
    auto delegate = std::make_shared<IconDelegate>();
    auto d = down_load_base::init_with_img<frame_tubiao_down_load>("frame_wood.png", {}, server_.url("/ios_food_frame/"));
    d->setDelegate(delegate);
    d->down_load();
    EXPECT_EQ(delegate->done, std::vector<std::string>{"frame_wood.png"});
    EXPECT_EQ(server_.requestCount(), 0u);
    // Keys that are no plain file name, or no folder, make no downloader.
    EXPECT_EQ(down_load_base::init_with_img<frame_tubiao_down_load>("../frame.png", {}, server_.url("/")), nullptr);
    EXPECT_EQ(down_load_base::init_with_img<frame_tubiao_down_load>("", {}, server_.url("/")), nullptr);
    EXPECT_EQ(down_load_base::init_with_img<frame_tubiao_down_load>("a.png", {}, ""), nullptr);
}

}  // namespace
