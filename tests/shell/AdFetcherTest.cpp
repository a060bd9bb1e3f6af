/*
 * Tests VexaAdvertisingNet against a local fixture server that serves the ad-info XML and picture
 * files. The fixture's fetch helper hands the net an Answers delegate, starts the fetch and pumps
 * the screen driver until a callback arrives or the requests settle with none. The table test
 * resets Documents, the delegate and the info route before each case, so every case sees only its
 * own reply. It then checks the kind of callback, the keys of the result map and which picture
 * file is left in Documents. The other tests check the query parameters, that a superseded or
 * destroyed fetch stays silent, and how picture files are named.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/shell/model/VexaAdvertisingNet.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/net/HttpRequest.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

using razoz::test::CannedReply;
using razoz::test::FixtureServer;

namespace {

// Service path on the fixture server, used both to route each case's reply and to count requests
// in fetch's stop condition.
const char* kInfo = "/dedide/dodoziva/MobileAPI/Ad/vexa_camera_ads.php";

// Delegate double that keeps every result map and every failure position in call order; count()
// adds the two, so a wait can end on the first callback of either kind.
struct Answers : VexaAdvertisingNetDelegate {
    std::vector<std::map<std::string, std::string>> finished;
    std::vector<std::optional<std::string>> failed;
    void getAdsInfoFinished(const std::map<std::string, std::string>& r) override { finished.push_back(r); }
    void getAdsInfoFail(const std::optional<std::string>& pos) override { failed.push_back(pos); }
    size_t count() const { return finished.size() + failed.size(); }
};

// Fields are pasted in verbatim, so callers percent-encode the url themselves; an empty pic gives
// an empty element, which the "no picture URL" case relies on.
std::string adv(const std::string& date, const std::string& url, const std::string& pic) {
    return "<root><adv><date>" + date + "</date><url>" + url + "</url><pic>" + pic + "</pic></adv></root>";
}

class AdFetcher : public ::testing::Test {
protected:
    // Aims the settings at this fixture's server before any net is built, so every request reaches
    // the canned routes.
    void SetUp() override { razoz::test::pointSettingsAt(server); }
    // Runs one fetch to its end: an answer, or the last request over with nothing more queued.
    void fetch(VexaAdvertisingNet& net, const std::string& date) {
        // The delegate is set before the fetch starts, so a reply handled during the first pump is
        // not lost.
        net.setDelegate(answers);
        net.get_vexacamera_ads_info(date);
        // Stops on any callback, or once the current request is finished, the info service was hit
        // and that current request is no longer the info one; the last clause covers picture
        // failures that end with no callback at all.
        driver.pumpUntil([&] {
            return answers->count() > 0 || (net.request() && net.request()->isFinished() &&
                                            server.requestCount(kInfo) > 0 && pictureRequestsSettled(net));
        });
        // One more pump delivers callbacks queued by the request that just finished, before the
        // test asserts.
        driver.pump();
    }
    // While the info request is still current only a callback counts as settled; once the net has
    // moved on to another URL, the picture stage is what is being waited on.
    bool pictureRequestsSettled(VexaAdvertisingNet& net) {
        return net.request()->url().find(kInfo) == std::string::npos || answers->count() > 0;
    }
    std::string documents(const std::string& name) { return kit::Paths::documents() + "/" + name; }

    razoz::test::TempHome home;
    FixtureServer server;
    razoz::test::ScreenDriver driver;
    // Held by shared_ptr because setDelegate takes one; the table test swaps in a fresh Answers
    // per case so earlier callbacks never reach later counts.
    std::shared_ptr<Answers> answers = std::make_shared<Answers>();
};

TEST_F(AdFetcher, RepliesEndAsThePartSays) {
    // 4 header bytes plus 60 filler bytes, 64 in all; a stored picture must match this byte for
    // byte.
    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(60, 'j');
    server.route("GET", "/img/banner.jpg", CannedReply::text(jpeg).withContentType("image/jpeg"));
    // cutAfter = 10 ends the body after 10 of its 64 bytes, so this picture arrives short.
    server.route("GET", "/img/short.jpg", [&] {
        auto r = CannedReply::text(jpeg).withContentType("image/jpeg");
        r.cutAfter = 10;
        return r;
    }());
    server.route("GET", "/img/missing.jpg", CannedReply::text("no", 404));
    const std::string banner = server.url("/img/banner.jpg");
    struct Case {
        std::string name;
        CannedReply reply;
        std::string callerDate;
        // "finished:<local pic>", "failed" or "none"
        std::string outcome;
        std::string file;  // a file that must be in Documents afterwards, if any
    };
    // "none" cases fail only at the picture stage and expect no callback; a caller date of "1"
    // makes any served ad date count as newer, while an equal or older date ends in failure.
    const std::vector<Case> cases = {
        {"same date", CannedReply::xml(adv("20130301", "http%3A%2F%2Fgo.example%2F", banner)), "20130301", "failed", ""},
        {"older date", CannedReply::xml(adv("20130228", "x", banner)), "20130301", "failed", ""},
        {"one newer: picture stored", CannedReply::xml(adv("20130302", "http%3A%2F%2Fgo.example%2F", banner)),
         "20130301", "finished:ad_banner.jpg", "ad_banner.jpg"},
        {"no picture URL", CannedReply::xml(adv("20130302", "http%3A%2F%2Fgo.example%2F", "")), "20130301",
         "finished:", ""},
        {"short picture", CannedReply::xml(adv("20130302", "x", server.url("/img/short.jpg"))), "1", "none", ""},
        {"picture status 404", CannedReply::xml(adv("20130302", "x", server.url("/img/missing.jpg"))), "1", "none",
         ""},
        {"refused name", CannedReply::xml(adv("20130302", "x", banner + "?v=1")), "1", "none", ""},
        {"status 500", CannedReply::xml(adv("20130302", "x", banner), 500), "1", "failed", ""},
        {"not XML", CannedReply::text("<html><body>oops"), "1", "failed", ""},
        {"no url element", CannedReply::xml("<root><adv><date>5</date><pic></pic></adv></root>"), "1", "failed", ""},
        {"no adv", CannedReply::xml("<root/>"), "1", "failed", ""},
        {"bad escape in link", CannedReply::xml(adv("20130302", "%FF%FE", banner)), "1", "failed", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying Documents lets the final listing check see only what this case wrote.
        for (const auto& name : kit::files::list(kit::Paths::documents())) kit::files::remove(documents(name));
        answers = std::make_shared<Answers>();
        // Re-routing replaces the previous case's reply, and clearRequests resets the count that
        // fetch's stop condition reads.
        server.route("GET", kInfo, c.reply);
        server.clearRequests();
        // Position "7" must come back both as the failure argument and as AD_POST_TYPE.
        VexaAdvertisingNet net("7");
        fetch(net, c.callerDate);
        if (c.outcome == "failed") {
            ASSERT_EQ(answers->failed.size(), 1u);
            EXPECT_EQ(answers->failed[0], std::optional<std::string>("7"));
            EXPECT_TRUE(answers->finished.empty());
        } else if (c.outcome == "none") {
            EXPECT_EQ(answers->count(), 0u);
        } else {
            ASSERT_EQ(answers->finished.size(), 1u);
            const auto& r = answers->finished[0];
            // substr(9) strips the 9 characters of "finished:", so "finished:ad_banner.jpg"
            // expects "ad_banner.jpg" and a bare "finished:" expects an empty local picture.
            EXPECT_EQ(r.at("AD_LOCAL_PIC"), c.outcome.substr(9));
            EXPECT_EQ(r.at("AD_DATE"), "20130302");
            // AD_LINK holds the url element after percent-decoding.
            EXPECT_EQ(r.at("AD_LINK"), "http://go.example/");
            EXPECT_EQ(r.at("AD_POST_TYPE"), "7");
        }
        // Only the stored picture may remain; short, 404 and refused downloads must leave
        // Documents empty.
        if (!c.file.empty()) {
            EXPECT_EQ(kit::files::read(documents(c.file)), jpeg);
        } else {
            EXPECT_TRUE(kit::files::list(kit::Paths::documents()).empty());
        }
    }
}

TEST_F(AdFetcher, TheGeneralPositionAsksWithoutPosAndAnswersWithoutPostType) {
    // "a%20b" checks the decoding of the link, and the empty pic lets the result finish without a
    // download.
    server.route("GET", kInfo, CannedReply::xml(adv("2", "a%20b", "")));
    VexaAdvertisingNet net;
    fetch(net, "1");
    ASSERT_EQ(answers->finished.size(), 1u);
    EXPECT_EQ(answers->finished[0].count("AD_POST_TYPE"), 0u);
    EXPECT_EQ(answers->finished[0].at("AD_LINK"), "a b");
    auto seen = server.lastRequest();
    ASSERT_TRUE(seen);
    // A net built without a position sends only ctype, and its result has no AD_POST_TYPE key.
    EXPECT_EQ(seen->query, "ctype=iphone");

    // Reuses the same Answers, so the second result is the one that raises count() to 2.
    VexaAdvertisingNet placed("2235");
    placed.setDelegate(answers);
    placed.get_vexacamera_ads_info("9");
    driver.pumpUntil([&] { return answers->count() == 2; });
    EXPECT_EQ(server.lastRequest()->query, "ctype=iphone&pos=2235");
}

TEST_F(AdFetcher, ANewFetchCancelsTheOldAndAGoneFetcherGetsNoCallback) {
    // The 0.05 s delay keeps the first request pending while the second fetch starts.
    server.route("GET", kInfo, CannedReply::xml(adv("2", "x", "")).delayed(0.05));
    {
        VexaAdvertisingNet net("1");
        net.setDelegate(answers);
        net.get_vexacamera_ads_info("1");
        net.get_vexacamera_ads_info("1");
        driver.pumpUntil([&] { return answers->count() > 0; });
        // Pumps a further 100 ms, so a first request that was not cancelled would have time to
        // answer and raise the count.
        driver.pumpUntil([] { return false; }, std::chrono::milliseconds(100));
        EXPECT_EQ(answers->count(), 1u) << "only the second request answers";
        // Starts a third fetch and then destroys the net at the end of the block; the later wait
        // checks that its reply reaches no delegate.
        net.get_vexacamera_ads_info("1");
    }
    driver.pumpUntil([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(answers->count(), 1u);
    // The name keeps the last path segment after an "ad_" prefix; a string with no slash is
    // prefixed whole.
    EXPECT_EQ(VexaAdvertisingNet::pictureFileName("http://h/a/b.png"), "ad_b.png");
    EXPECT_EQ(VexaAdvertisingNet::pictureFileName("plain"), "ad_plain");
}

}  // namespace
