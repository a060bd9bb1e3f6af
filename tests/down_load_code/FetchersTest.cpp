// The free-collage catalogue fetcher against a loopback free-collage host: the catalogue it
// reads or was given, the failures that reach its delegate as none, and the overlay that goes
// in every case.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Classes/CameraNew/dealImagePart.h"
#include "Classes/down_load_code/down_load_xml_base.h"
#include "kit/foundation/Settings.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

using nlohmann::json;
using razoz::test::CannedReply;

constexpr const char* kPath = "/vexa_frames_i/frame_update160.json";

class FreeCollageListener : public down_load_freepuzzle_xml_dic_delegate {
public:
    void down_load_freepuzzle_xml_over(const std::optional<FrameCatalogue>& dic, const std::vector<std::string>* thumb,
                                       const std::vector<std::string>* big_thumb) override {
        ++calls;
        got = dic;
        gotThumb = thumb != nullptr;
        gotBig = big_thumb != nullptr;
    }
    int calls = 0;
    std::optional<FrameCatalogue> got;
    bool gotThumb = true, gotBig = true;
};

std::string catalogue() {
    json item = {{"id", "5"}, {"no", 1}, {"type", 2}, {"thumb", "fp1.png"}, {"name", "拼图框"}, {"tj_id", "9"},
                 {"pic", json::array({{{"img", "11fp1.png"}}})}};
    return json{{"frames", {{"frame", json::array({item})}}}}.dump();
}

class FreeCollageFetcher : public ::testing::Test {
protected:
    void SetUp() override {
        razoz::test::pointSettingsAt(server_);
        driver_.show(std::make_shared<kit::ViewController>());
    }
    // Starts a fetcher and waits for its delegate.
    void fetch(std::optional<FrameCatalogue> given) {
        auto fetcher = down_load_freepuzzle_xml_dic::init_with_xml(std::move(given));
        fetcher->setDelegate(listener_);
        fetcher->start();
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
    EXPECT_EQ(server_.requestCount(), 1u);
    ASSERT_TRUE(listener_->got);
    EXPECT_EQ(listener_->got->thumb, std::vector<std::string>{"fp1.png"});
    // The frame format has no decoration icon lists.
    EXPECT_FALSE(listener_->gotThumb);
    EXPECT_FALSE(listener_->gotBig);
}

TEST_F(FreeCollageFetcher, AGivenCatalogueIsPassedOnWithoutARequest) {
    FrameCatalogue held;
    held.thumb = {"held.png"};
    fetch(held);
    EXPECT_EQ(server_.requestCount(), 0u);
    ASSERT_TRUE(listener_->got);
    EXPECT_EQ(listener_->got->thumb, std::vector<std::string>{"held.png"});
}

TEST_F(FreeCollageFetcher, AFailedReadReachesTheDelegateAsNone) {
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
        listener_ = std::make_shared<FreeCollageListener>();
        server_.removeRoute("GET", kPath);
        if (c.reply) server_.route("GET", kPath, *c.reply);
        kit::Settings::shared().set(kit::Settings::kNetworkState, c.network);
        fetch(std::nullopt);
        EXPECT_FALSE(listener_->got);
        EXPECT_FALSE(listener_->gotThumb);
        EXPECT_FALSE(listener_->gotBig);
    }
    kit::Settings::shared().set(kit::Settings::kNetworkState, "wifi");
}

TEST_F(FreeCollageFetcher, ADelegateThatIsGoneIsNotToldAndTheOverlayStillGoes) {
    server_.route("GET", kPath, CannedReply::json(catalogue()));
    auto fetcher = down_load_freepuzzle_xml_dic::init_with_xml(std::nullopt);
    {
        auto gone = std::make_shared<FreeCollageListener>();
        fetcher->setDelegate(gone);
    }
    fetcher->start();
    EXPECT_NE(driver_.findByText(dealImagePart::kProgressText), nullptr);
    ASSERT_TRUE(driver_.pumpUntil([&] { return server_.requestCount(kPath) == 1; }));
    ASSERT_TRUE(driver_.pumpUntil([&] { return driver_.findByText(dealImagePart::kProgressText) == nullptr; }));
}

}  // namespace
