/*
 * Exercises VexaRecommand's shared loader against a FixtureServer that serves per-class app lists
 * and one thumbnail address. A run requests the lists of classes 1 to 3 and stores each one as an
 * archive along with the MD5 of its body. It then fetches the thumbnails of the entries that got a
 * file name, tells the delegate once per saved thumbnail, and ends by releasing the shared
 * instance. The fixture's handler reads its replies from lists and rawLists under a mutex. It can
 * also fail a set number of requests with 503, which drives the retry limit.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/shell/model/VexaRecommand.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/UserDefaults.h"
#include "tests/support/FixtureServer.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"
#include "tests/widgets/WidgetFixtures.h"

using razoz::test::CannedReply;
using razoz::test::FixtureServer;
using Entry = VexaRecommand::Entry;

namespace {

const char* kList = "/dedide/dodoziva/MobileAPI/Recommend/app_list.php";

// Counts getRecommandFinished calls. The cases expect one call per saved thumbnail, and none when
// no thumbnail is saved.
struct Told : VexaRecommandDelegate {
    int thumbnails = 0;
    void getRecommandFinished() override { ++thumbnails; }
};

class RecommendLists : public ::testing::Test {
protected:
    void SetUp() override {
        razoz::test::pointSettingsAt(server);
        // Released first, so no shared instance left by an earlier case carries its state into
        // this one.
        VexaRecommand::releaseInstant();
        server.route("GET", "/t.jpg", CannedReply::text(jpeg).withContentType("image/jpeg"));
        // Default lists: class 1 with two apps, class 2 with one, class 3 empty.
        lists = {{"1", item("1", "甲") + item("2", "乙")}, {"2", item("3", "丙")}, {"3", ""}};
        // Runs on the server's threads. While failures is above zero, every request gets a 503 and
        // uses one up, whatever its class. A class in rawLists gets that text unwrapped; any other
        // class gets its lists entry inside <apps>, which is empty for an unknown class.
        server.handle("GET", kList, [this](const razoz::test::RecordedRequest& r) {
            auto c = r.param("class").value_or("");
            std::lock_guard<std::mutex> lock(repliesMutex);
            if (failures > 0) {
                --failures;
                return CannedReply::text("busy", 503);
            }
            auto raw = rawLists.find(c);
            if (raw != rawLists.end()) return CannedReply::text(raw->second);
            return CannedReply::xml("<apps>" + lists[c] + "</apps>");
        });
    }
    void TearDown() override { VexaRecommand::releaseInstant(); }
    // One list item as the service sends it. The first case expects these fields stored as name,
    // link, pic_url, id and info.
    std::string item(const std::string& id, const std::string& name) {
        return "<item id=\"" + id + "\"><name>" + name + "</name><downloadurl>http://get.example/" + id +
               "</downloadurl><thumb>" + server.url("/t.jpg") + "</thumb><info>说明" + id + "</info></item>";
    }
    // Starts a run on the shared instance and waits until it has ended (or stalled).
    std::shared_ptr<VexaRecommand> run() {
        auto loader = VexaRecommand::shareInstant();
        loader->setDelegate(told);
        loader->start_get_recommand();
        // The case's own reference is dropped, so whether the instance survives shows whether the
        // run released it. Waiting ends once the instance is gone, or once it is idle with no
        // owner besides alive and one other.
        std::weak_ptr<VexaRecommand> weak = loader;
        auto* raw = loader.get();
        loader.reset();
        driver.pumpUntil([&] {
            auto alive = weak.lock();
            return !alive || (!raw->in_progress() && !raw->progress_in_get_pic() && alive.use_count() <= 2);
        });
        // One more pump lets work posted at the end of the run finish before the result is read.
        driver.pump();
        return weak.lock();
    }
    // Reads class c's archive without writing. A missing or unreadable archive yields an empty
    // list here.
    std::vector<Entry> stored(const std::string& c) {
        return VexaRecommand::syncRecommandInfo(std::nullopt, c, false).value_or(std::vector<Entry>{});
    }

    razoz::test::TempHome home;
    FixtureServer server;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<Told> told = std::make_shared<Told>();
    // The bytes every thumbnail request returns, compared later with the saved file.
    std::string jpeg = *razoz::test::solidPicture(8, 8, {1, 2, 3, 255})->pngData();
    // The server's threads read these while a test changes them: both hold the lock.
    std::mutex repliesMutex;
    std::map<std::string, std::string> lists;
    std::map<std::string, std::string> rawLists;
    int failures = 0;
    template <typename F>
    void changeReplies(F change) {
        std::lock_guard<std::mutex> lock(repliesMutex);
        change();
    }
};

TEST_F(RecommendLists, ARunStoresEachClassThenEveryThumbnailAndEndsByReleasingTheInstance) {
    // Class 2 gains an item without downloadurl. Class 3 becomes an item without id plus one whose
    // id is "../x".
    changeReplies([&] {
        lists["2"] += "<item id=\"9\"><name>x</name><thumb>t</thumb><info>i</info></item>";  // no downloadurl
        lists["3"] = "<item><name>无号</name><downloadurl>d</downloadurl><thumb>" + server.url("/t.jpg") +
                     "</thumb><info>i</info></item>" + item("../x", "坏");
    });
    EXPECT_EQ(run(), nullptr) << "the run ended by releasing the instance";

    auto one = stored("1");
    ASSERT_EQ(one.size(), 2u);
    // Each entry's link comes from downloadurl, pic_url from thumb, and type from the class.
    // pic_uri is class_id.jpg, for example 1_1.jpg for class 1, id 1.
    EXPECT_EQ(one[0], (Entry{{"name", "甲"}, {"link", "http://get.example/1"}, {"pic_url", server.url("/t.jpg")},
                             {"type", "1"}, {"id", "1"}, {"info", "说明1"}, {"pic_uri", "1_1.jpg"}}));
    EXPECT_EQ(stored("2").size(), 1u) << "an item without downloadurl is skipped";
    auto three = stored("3");
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[0], (Entry{{"name", "无号"}, {"link", "d"}, {"pic_url", server.url("/t.jpg")}, {"type", "3"}}))
        << "without id the entry ends after its class, and its thumbnail gets no plain name";
    EXPECT_EQ(three[1].count("pic_uri"), 0u) << "\"3_../x.jpg\" is refused";

    // Only three thumbnails are saved, since neither class 3 entry gets a file name. Each saved
    // one is fetched once and reported once.
    EXPECT_EQ(kit::files::list(VexaRecommand::getRecommandImgFolder()),
              (std::vector<std::string>{"1_1.jpg", "1_2.jpg", "2_3.jpg"}));
    EXPECT_EQ(kit::files::read(VexaRecommand::getRecommandImgFolder() + "/1_2.jpg"), jpeg);
    EXPECT_EQ(told->thumbnails, 3);
    EXPECT_EQ(server.requestCount("/t.jpg"), 3u);
    auto first = server.requestsTo(kList).at(0);
    EXPECT_EQ(first.param("ctype"), "vexacamera_iphone");
    EXPECT_EQ(first.param("class"), "1");
    EXPECT_EQ(first.param("os"), "iphone");
    // The stored digest is the MD5 of the list body exactly as served, <apps> wrapper included.
    EXPECT_EQ(VexaRecommand::getRecommandXMLMd5("2"),
              kit::Digest::md5Hex("<apps>" + lists["2"] + "</apps>"));
}

TEST_F(RecommendLists, AnUnchangedSecondRunOnlyComparesDigestsAndFetchesTheMissingThumbnails) {
    run();
    ASSERT_TRUE(kit::files::remove(VexaRecommand::getRecommandImgFolder() + "/2_3.jpg"));
    // The stored entry forgets its thumbnail, as after a lost file.
    auto two = stored("2");
    two[0].erase("pic_uri");
    // Writes the edited entries back as class 2's archive.
    VexaRecommand::syncRecommandInfo(two, "2", true);
    server.clearRequests();
    run();
    // All three lists are still requested, because each run compares every list's digest.
    EXPECT_EQ(server.requestCount(kList), 3u);
    EXPECT_EQ(server.requestCount("/t.jpg"), 1u) << "only the missing one";
    EXPECT_EQ(stored("2")[0].at("pic_uri"), "2_3.jpg");
    EXPECT_EQ(stored("1")[1].at("pic_uri"), "1_2.jpg") << "an unchanged list keeps its thumbnails";
}

TEST_F(RecommendLists, EmptyAndUnreadableListsAreStoredEmptyWithTheirDigest) {
    changeReplies([&] {
        // Class 1 now serves an empty <apps></apps>, and class 2 answers with text that is not
        // XML.
        lists["1"] = "";
        rawLists["2"] = "<html><body>maintenance";
    });
    run();
    EXPECT_TRUE(stored("1").empty());
    EXPECT_TRUE(kit::files::exists(*VexaRecommand::archivePath("2")));
    EXPECT_TRUE(stored("2").empty());
    EXPECT_EQ(VexaRecommand::getRecommandXMLMd5("2"), kit::Digest::md5Hex(rawLists["2"]));
    EXPECT_EQ(server.requestCount(kList), 2u) << "an unreadable list stops the run";
    // The run stopped at class 2, so class 3 never got an archive.
    EXPECT_FALSE(kit::files::exists(*VexaRecommand::archivePath("3")));
}

TEST_F(RecommendLists, ThreeFailuresEndAPhase) {
    // The first three list requests fail, and all of them are for class 1.
    changeReplies([&] { failures = 3; });
    auto loader = run();
    ASSERT_NE(loader, nullptr) << "a list phase that gave up does not release the instance";
    EXPECT_EQ(server.requestCount(kList), 3u);
    // The run stalls after its third failure, with retry at 3 and nothing stored for class 1.
    EXPECT_EQ(loader->retry(), 3);
    EXPECT_FALSE(kit::files::exists(*VexaRecommand::archivePath("1")));

    // Thumbnails that are no pictures: three tries, then the instance goes.
    VexaRecommand::releaseInstant();
    changeReplies([&] { failures = 0; });
    // This later route replaces the thumbnail reply with an HTML page.
    server.route("GET", "/t.jpg", CannedReply::text("<html>not a picture</html>").withContentType("text/html"));
    EXPECT_EQ(run(), nullptr);
    EXPECT_EQ(server.requestCount("/t.jpg"), 3u);
    EXPECT_TRUE(kit::files::list(VexaRecommand::getRecommandImgFolder()).empty());
    EXPECT_EQ(told->thumbnails, 0);
}

// The check that a thumbnail reply is a picture reads its header: one whose body is broken is
// kept (the list decodes it later, off the main thread, and shows no thumbnail).
TEST_F(RecommendLists, ThumbnailsAreJudgedByTheirHeader) {
    // A PNG header that declares 8 by 8 but has no valid body behind it.
    server.route("GET", "/t.jpg", CannedReply::text(razoz::test::pngHeaderOnly(8, 8)).withContentType("image/png"));
    EXPECT_EQ(run(), nullptr);
    EXPECT_EQ(kit::files::list(VexaRecommand::getRecommandImgFolder()),
              (std::vector<std::string>{"1_1.jpg", "1_2.jpg", "2_3.jpg"}));
    EXPECT_EQ(server.requestCount("/t.jpg"), 3u) << "no retries";
    EXPECT_EQ(told->thumbnails, 3);
}

TEST_F(RecommendLists, ArchivesThatCannotBeReadCountAsMissing) {
    // writeAtomic needs the documents folder to exist.
    ASSERT_TRUE(kit::files::makeDirectories(kit::Paths::documents()));
    ASSERT_TRUE(kit::files::writeAtomic(*VexaRecommand::archivePath("1"), "{not json"));
    // Text that is not JSON and JSON of another shape both read back as no archive.
    EXPECT_FALSE(VexaRecommand::syncRecommandInfo(std::nullopt, "1", false));
    ASSERT_TRUE(kit::files::writeAtomic(*VexaRecommand::archivePath("1"), "{\"a\":1}"));
    EXPECT_FALSE(VexaRecommand::syncRecommandInfo(std::nullopt, "1", false));
    // A class containing a path gets no archive path at all.
    EXPECT_FALSE(VexaRecommand::archivePath("../1"));
    VexaRecommand loader;
    // A loader made directly, with nothing stored, returns an empty list here.
    EXPECT_TRUE(loader.get_nopic_recommand_info().empty());
}

}  // namespace
