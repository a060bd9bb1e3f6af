// The catalogue fetchers (frames, decorations, free-collage frames) against a loopback host:
// the catalogue each reads or was given, the failures that reach its delegate as none, and
// the overlay that goes in every case.
#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/down_load_code/down_load_xml_base.h"
#include "kit/foundation/Settings.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

using nlohmann::json;
using razoz::test::CannedReply;

// The free-collage catalogue path. It is served under /collage when the free-collage host setting
// points there, and at the server root in the failure cases.
constexpr const char* kPath = "/vexa_frames_i/frame_update160.json";

class FreeCollageListener : public down_load_freepuzzle_xml_dic_delegate {
public:
    void down_load_freepuzzle_xml_over(const std::optional<FrameCatalogue>& dic, const std::vector<std::string>* thumb,
                                       const std::vector<std::string>* big_thumb) override {
        ++calls;
        got = dic;
        // Only whether each icon-list pointer was null is kept. Both flags start true, so seeing
        // them false proves the callback ran with null.
        gotThumb = thumb != nullptr;
        gotBig = big_thumb != nullptr;
    }
    int calls = 0;
    std::optional<FrameCatalogue> got;
    bool gotThumb = true, gotBig = true;
};

// One frame entry in the nested frames.frame array; its thumb, fp1.png, should reach the
// listener's thumb list.
std::string catalogue() {
    json item = {{"id", "5"}, {"no", 1}, {"type", 2}, {"thumb", "fp1.png"}, {"name", "拼图框"}, {"tj_id", "9"},
                 {"pic", json::array({{{"img", "11fp1.png"}}})}};
    return json{{"frames", {{"frame", json::array({item})}}}}.dump();
}

class FreeCollageFetcher : public ::testing::Test {
protected:
    void SetUp() override {
        razoz::test::pointSettingsAt(server_);
        // A shown view controller gives the fetcher's progress overlay somewhere to appear, so
        // fetch() can check that it has gone.
        driver_.show(std::make_shared<kit::ViewController>());
    }
    // Starts a fetcher and waits for its delegate.
    void fetch(std::optional<FrameCatalogue> given) {
        // With a catalogue given, the fetcher passes it on; with none, it reads its host.
        auto fetcher = down_load_freepuzzle_xml_dic::init_with_xml(std::move(given));
        fetcher->setDelegate(listener_);
        fetcher->start();
        // The UI loop is pumped until the listener has been called once. The overlay must be gone
        // by then.
        ASSERT_TRUE(driver_.pumpUntil([&] { return listener_->calls == 1; }));
        EXPECT_EQ(driver_.findByText(dealImagePart::kProgressText), nullptr);
    }

    razoz::test::TempHome home_;
    razoz::test::FixtureServer server_;
    razoz::test::ScreenDriver driver_;
    std::shared_ptr<FreeCollageListener> listener_ = std::make_shared<FreeCollageListener>();
};

TEST_F(FreeCollageFetcher, ReadsTheFreeCollageHostAndPassesNoIconLists) {
    // Its own host, apart from the material host.
    kit::Settings::shared().set(HttpOperator::kFreeCollageHostSetting, server_.url("/collage"));
    server_.route("GET", std::string("/collage") + kPath, CannedReply::json(catalogue()));
    fetch(std::nullopt);
    // One request in all: the catalogue from the free-collage host, and nothing from the material
    // host.
    EXPECT_EQ(server_.requestCount(), 1u);
    ASSERT_TRUE(listener_->got);
    EXPECT_EQ(listener_->got->thumb, std::vector<std::string>{"fp1.png"});
    // The frame format has no decoration icon lists.
    EXPECT_FALSE(listener_->gotThumb);
    EXPECT_FALSE(listener_->gotBig);
}

TEST_F(FreeCollageFetcher, AGivenCatalogueIsPassedOnWithoutARequest) {
    FrameCatalogue held;
    // Only the thumb list is filled, which is enough to recognise the catalogue when it comes
    // back.
    held.thumb = {"held.png"};
    fetch(held);
    // A given catalogue needs no request at all.
    EXPECT_EQ(server_.requestCount(), 0u);
    ASSERT_TRUE(listener_->got);
    EXPECT_EQ(listener_->got->thumb, std::vector<std::string>{"held.png"});
}

TEST_F(FreeCollageFetcher, AFailedReadReachesTheDelegateAsNone) {
    // The offline case serves a good catalogue, so only the network state can explain the none it
    // gets.
    const struct {
        const char* name;
        std::optional<CannedReply> reply;
        const char* network;
    } cases[] = {
        {"offline", CannedReply::json(catalogue()), "none"},
        {"status 500", CannedReply::text("busy", 500), "wifi"},
        {"absent", std::nullopt, "wifi"},
        {"cut short", CannedReply::json(catalogue()).cut(20), "wifi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh listener per case, so the previous case's result cannot carry over, and its true
        // defaults must be turned false.
        listener_ = std::make_shared<FreeCollageListener>();
        // The previous case's route is removed, so the absent case really has no reply.
        server_.removeRoute("GET", kPath);
        if (c.reply) server_.route("GET", kPath, *c.reply);
        kit::Settings::shared().set(kit::Settings::kNetworkState, c.network);
        fetch(std::nullopt);
        EXPECT_FALSE(listener_->got);
        EXPECT_FALSE(listener_->gotThumb);
        EXPECT_FALSE(listener_->gotBig);
    }
    // Set back to wifi, whatever the last case left, for the tests that follow.
    kit::Settings::shared().set(kit::Settings::kNetworkState, "wifi");
}

TEST_F(FreeCollageFetcher, ADelegateThatIsGoneIsNotToldAndTheOverlayStillGoes) {
    server_.route("GET", kPath, CannedReply::json(catalogue()));
    auto fetcher = down_load_freepuzzle_xml_dic::init_with_xml(std::nullopt);
    {
        // The only owner of the listener is destroyed at the brace, before start, so the fetcher's
        // delegate no longer exists.
        auto gone = std::make_shared<FreeCollageListener>();
        fetcher->setDelegate(gone);
    }
    fetcher->start();
    // The overlay appears as soon as start returns, before any reply.
    EXPECT_NE(driver_.findByText(dealImagePart::kProgressText), nullptr);
    // The pump waits for the request and then for the overlay to go, which shows that the fetch
    // ran to its end with nobody to tell.
    ASSERT_TRUE(driver_.pumpUntil([&] { return server_.requestCount(kPath) == 1; }));
    ASSERT_TRUE(driver_.pumpUntil([&] { return driver_.findByText(dealImagePart::kProgressText) == nullptr; }));
}

// --- the frame and decoration fetchers

class FrameListener : public down_load_frame_xml_dic_delegate {
public:
    void down_load_frame_xml_over(const std::optional<FrameCatalogue>& dic, const std::vector<std::string>* thumb,
                                  const std::vector<std::string>* big_thumb) override {
        ++calls;
        got = dic;
        // The list is copied so it can still be compared after the call; a null pointer becomes
        // none.
        gotThumb = thumb ? std::optional(*thumb) : std::nullopt;
        gotBig = big_thumb != nullptr;
    }
    int calls = 0;
    std::optional<FrameCatalogue> got;
    std::optional<std::vector<std::string>> gotThumb;
    bool gotBig = true;
};

class DecorationListener : public down_load_decorate_xml_dic_delegate {
public:
    void down_load_decorate_xml_over(const std::optional<DecorateCatalogue>& dic,
                                     const std::vector<std::string>* thumb,
                                     const std::vector<std::string>* big_thumb) override {
        ++calls;
        got = dic;
        gotThumb = thumb ? std::optional(*thumb) : std::nullopt;
        // Both lists are copied, so an empty list stays distinct from a null one.
        gotBig = big_thumb ? std::optional(*big_thumb) : std::nullopt;
    }
    int calls = 0;
    std::optional<DecorateCatalogue> got;
    std::optional<std::vector<std::string>> gotThumb, gotBig;
};

// A listener that implements no callback of either fetcher.
class DeafListener : public base_delegate {};

// The frame catalogue comes from a fixed path on the material host, while the decoration fetcher
// is handed its full URL.
constexpr const char* kFramePath = "/ios_food_frame/frame_update.php";
constexpr const char* kSmokePath = "/ios_food_decorate_smoke/decorate_smoke_update.php";

std::string frameCatalogue() {
    json item = {{"id", "7"}, {"no", 1}, {"type", 1}, {"thumb", "frame_wood.png"}, {"name", "木纹"}, {"tj_id", "501"},
                 {"pic", json::array({{{"img", "11frame_wood.png"}}})}};
    return json{{"frames", {{"frame", json::array({item})}}}}.dump();
}

// Unlike a frame item, a decoration item's pic is a plain list of names.
std::string smokeCatalogue() {
    json item = {{"tj_id", "601"}, {"thumb", "smoke_steam.png"}, {"pic", json::array({"big_smoke_steam.png"})},
                 {"no", 1}, {"type", 1}, {"name", "热气"}};
    return json{{"frames", {{"frame", json::array({item})}}}}.dump();
}

class PackFetchers : public ::testing::Test {
protected:
    void SetUp() override {
        razoz::test::pointSettingsAt(server_);
        driver_.show(std::make_shared<kit::ViewController>());
    }
    // Starts the fetcher with the delegate and waits until the overlay went and `told` holds.
    void run(const std::shared_ptr<down_load_xml_base>& fetcher, std::shared_ptr<base_delegate> delegate,
             const std::function<bool()>& told) {
        // A null fetcher stops the helper before it is used.
        ASSERT_TRUE(fetcher);
        fetcher->setDelegate(delegate);
        fetcher->start();
        // The overlay must be up right after start.
        EXPECT_NE(driver_.findByText(dealImagePart::kProgressText), nullptr);
        // Both conditions are checked in one pump because the callback and the overlay's removal
        // may arrive in either order.
        ASSERT_TRUE(driver_.pumpUntil([&] {
            return told() && driver_.findByText(dealImagePart::kProgressText) == nullptr;
        }));
    }
    std::string smokeUrl() const { return server_.url(kSmokePath); }

    razoz::test::TempHome home_;
    razoz::test::FixtureServer server_;
    razoz::test::ScreenDriver driver_;
};

TEST_F(PackFetchers, FrameFetcherReadsTheMaterialHostsFrameCatalogue) {
    server_.route("GET", kFramePath, CannedReply::json(frameCatalogue()));
    auto listener = std::make_shared<FrameListener>();
    run(down_load_frame_xml_dic::init_with_xml(std::nullopt), listener, [&] { return listener->calls == 1; });
    EXPECT_EQ(server_.requestCount(kFramePath), 1u);
    ASSERT_TRUE(listener->got);
    EXPECT_EQ(listener->got->name, std::vector<std::string>{"木纹"});
    EXPECT_EQ(listener->gotThumb, std::vector<std::string>{"frame_wood.png"});
    // Frames have no large icons: none even for a good catalogue.
    EXPECT_FALSE(listener->gotBig);
}

TEST_F(PackFetchers, DecorationFetcherReadsItsUrlAndPassesAnEmptyLargeIconList) {
    server_.route("GET", kSmokePath, CannedReply::json(smokeCatalogue()));
    auto listener = std::make_shared<DecorationListener>();
    run(down_load_decorate_xml_dic::init_with_xml(std::nullopt, smokeUrl()), listener,
        [&] { return listener->calls == 1; });
    EXPECT_EQ(server_.requestCount(kSmokePath), 1u);
    ASSERT_TRUE(listener->got);
    EXPECT_EQ(listener->got->decorate_name, std::vector<std::string>{"热气"});
    EXPECT_EQ(listener->gotThumb, std::vector<std::string>{"smoke_steam.png"});
    // The decoration fetcher passes its large icons as a present but empty list, not as null.
    EXPECT_EQ(listener->gotBig, std::vector<std::string>{});
}

TEST_F(PackFetchers, GivenCataloguesArePassedOnWithoutARequest) {
    FrameCatalogue frames;
    frames.thumb = {"held_frame.png"};
    auto frameListener = std::make_shared<FrameListener>();
    run(down_load_frame_xml_dic::init_with_xml(frames), frameListener, [&] { return frameListener->calls == 1; });
    // The given catalogue comes back unchanged, and the thumb list passed alongside it is that
    // catalogue's own.
    EXPECT_EQ(frameListener->got, frames);
    EXPECT_EQ(frameListener->gotThumb, frames.thumb);

    DecorateCatalogue decorations;
    decorations.decorate_thumb = {"held_smoke.png"};
    auto decorationListener = std::make_shared<DecorationListener>();
    run(down_load_decorate_xml_dic::init_with_xml(decorations, smokeUrl()), decorationListener,
        [&] { return decorationListener->calls == 1; });
    EXPECT_EQ(decorationListener->got, decorations);
    EXPECT_EQ(decorationListener->gotThumb, decorations.decorate_thumb);
    // No request in total for both fetchers.
    EXPECT_EQ(server_.requestCount(), 0u);
}

TEST_F(PackFetchers, FailedReadsReachTheDelegatesAsNoneInAllThreeArguments) {
    const struct {
        const char* name;
        std::optional<CannedReply> reply;
        const char* network;
    } cases[] = {
        {"offline", std::nullopt, "none"},
        {"status 500", CannedReply::text("busy", 500), "wifi"},
        {"absent", std::nullopt, "wifi"},
        {"cut short", CannedReply::json(frameCatalogue()).cut(20), "wifi"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both fetchers' routes are replaced for each case.
        for (const char* path : {kFramePath, kSmokePath}) {
            server_.removeRoute("GET", path);
            if (c.reply) server_.route("GET", path, *c.reply);
        }
        kit::Settings::shared().set(kit::Settings::kNetworkState, c.network);
        auto frames = std::make_shared<FrameListener>();
        run(down_load_frame_xml_dic::init_with_xml(std::nullopt), frames, [&] { return frames->calls == 1; });
        EXPECT_FALSE(frames->got);
        EXPECT_FALSE(frames->gotThumb);
        EXPECT_FALSE(frames->gotBig);
        auto decorations = std::make_shared<DecorationListener>();
        run(down_load_decorate_xml_dic::init_with_xml(std::nullopt, smokeUrl()), decorations,
            [&] { return decorations->calls == 1; });
        EXPECT_FALSE(decorations->got);
        EXPECT_FALSE(decorations->gotThumb);
        EXPECT_FALSE(decorations->gotBig);
    }
    kit::Settings::shared().set(kit::Settings::kNetworkState, "wifi");
}

TEST_F(PackFetchers, ADecorationFetcherNeedsAUrl) {
    // An empty URL makes init_with_xml return null, even when a given catalogue would need no
    // request.
    EXPECT_FALSE(down_load_decorate_xml_dic::init_with_xml(std::nullopt, ""));
    EXPECT_FALSE(down_load_decorate_xml_dic::init_with_xml(DecorateCatalogue{}, ""));
}

TEST_F(PackFetchers, ADelegateWithoutTheCallbackOnlySeesTheOverlayGo) {
    server_.route("GET", kFramePath, CannedReply::json(frameCatalogue()));
    server_.route("GET", kSmokePath, CannedReply::json(smokeCatalogue()));
    // The predicates count requests because this listener can record nothing.
    auto deaf = std::make_shared<DeafListener>();
    run(down_load_frame_xml_dic::init_with_xml(std::nullopt), deaf,
        [&] { return server_.requestCount(kFramePath) == 1; });
    // The same listener is reused for the decoration fetcher; it gets no callback from either.
    run(down_load_decorate_xml_dic::init_with_xml(std::nullopt, smokeUrl()), deaf,
        [&] { return server_.requestCount(kSmokePath) == 1; });
}

}  // namespace
