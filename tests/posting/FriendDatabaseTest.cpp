/*
 * Tests the friend store behind DBOper against a real database file. Imports are keyed by a
 * network_owner string such as VEXA_9. Reads come back as FriendRow maps, and most expectations
 * rely on rows arriving newest import first. The tests cover selection marks, the picker's listing
 * and lists built from the same rows, avatar file naming and loading, a refused insert, a vanished
 * data file, and imports racing readers on other threads. The fixture's TempHome member exists
 * before SetUp calls initDB, so each test body starts from a store set up under its own home.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "Classes/posting/DBOper.h"
#include "Classes/posting/ZorazFriendViewCtl.h"
#include "kit/data/Database.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/OutsidePictures.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"

namespace {

// Collects one field from every row, keeping row order, so a whole column can be compared against
// a literal vector.
std::vector<std::string> column(const std::vector<FriendRow>& rows, const char* key) {
    std::vector<std::string> out;
    for (auto& r : rows) out.push_back(r.at(key));
    return out;
}

class FriendDatabase : public ::testing::Test {
protected:
    // Members are constructed before SetUp runs, so the TempHome is already in place when initDB
    // creates the tables.
    void SetUp() override { DBOper::initDB(); }
    razoz::test::TempHome home;
};

}  // namespace

TEST_F(FriendDatabase, ImportSelectAndReadBack) {
    // The fourth field is the source's has-picture flag, and nullopt means the source did not say.
    // The three rows cover a Latin name with a URL, a CJK name with no URL, and an empty name
    // flagged as having a picture.
    ASSERT_EQ(DBOper::import_friends("VEXA_9", {{"1", "alice", "http://a/1.png", std::nullopt},
                                                 {"2", "王小", "", std::nullopt},
                                                 {"3", "", "http://a/3.png", true}}),
              0);
    // get_friends returns an optional: empty means the read failed, as the missing-file test
    // shows, not that the key has no rows.
    auto rows = DBOper::get_friends("VEXA_9");
    ASSERT_TRUE(rows);
    // Last row first; the table's trigger gave each its index title.
    EXPECT_EQ(column(*rows, "uid"), (std::vector<std::string>{"3", "2", "1"}));
    // The empty name lands under "#". Each other name is filed under a Latin capital, the CJK name
    // included.
    EXPECT_EQ(column(*rows, "FirstSortSection"), (std::vector<std::string>{"#", "W", "A"}));
    // Only uid 3, whose source said true, gets "1". uid 1 has a URL but no file and no flag, so a
    // URL alone does not set has_img.
    EXPECT_EQ(column(*rows, "has_img"), (std::vector<std::string>{"1", "0", "0"}));
    // img_uri is derived rather than imported: key, underscore, uid, ".jpg". For example, VEXA_9
    // with uid 3 gives VEXA_9_3.jpg.
    EXPECT_EQ(column(*rows, "img_uri"), (std::vector<std::string>{"VEXA_9_3.jpg", "VEXA_9_2.jpg", "VEXA_9_1.jpg"}));
    EXPECT_EQ((*rows)[1].at("img_url"), "");
    // An empty URL stores an empty digest, not the MD5 of the empty string.
    EXPECT_EQ((*rows)[1].at("img_url_md5"), "");
    EXPECT_EQ((*rows)[2].at("img_url_md5"), kit::Digest::md5Hex("http://a/1.png"));
    // Import leaves every row unmarked.
    EXPECT_EQ(column(*rows, "beSelected"), (std::vector<std::string>{"0", "0", "0"}));

    // Chosen friends of two networks come back marked, each under its own network.
    ASSERT_EQ(DBOper::import_friends("qq_bob", {{"idol1", "Idol", "", std::nullopt}}), 0);
    FriendSelection selection;
    // Each pair is a network and its owner id, matching the imported keys VEXA_9 and qq_bob.
    selection.accountIds = {{"VEXA", "9"}, {"qq", "bob"}};
    // Row 2 is the oldest import, uid 1. The -1 case builds the qq wrapper directly, because rows
    // holds only VEXA_9.
    for (auto [network, row] : {std::pair{"VEXA", 2}, std::pair{"qq", -1}}) {
        auto f = row >= 0 ? std::make_shared<FriendWrapper>((*rows)[row]) : std::make_shared<FriendWrapper>(
                                                                                  "idol1", "Idol", "qq_bob_idol1.jpg", true);
        // partner_name carries the bare network, which is the name the marked friend is later
        // filed under.
        f->partner_name = network;
        selection.allFriends.push_back(f);
    }
    DBOper::import_select_friends(selection);
    // The map's keys say which networks to fill. devo is asked for but has nothing chosen, so its
    // entry stays present and empty.
    std::map<std::string, std::vector<std::shared_ptr<FriendWrapper>>> chosen = {{"VEXA", {}}, {"qq", {}}, {"devo", {}}};
    ASSERT_TRUE(DBOper::get_selcet_friends(chosen));
    ASSERT_EQ(chosen["VEXA"].size(), 1u);
    // uid 1 comes back, not row 0's uid 3, so the mark follows the wrapper's uid.
    EXPECT_EQ(chosen["VEXA"][0]->friend_uid, "1");
    EXPECT_EQ(chosen["VEXA"][0]->partner_name, "VEXA");
    EXPECT_TRUE(chosen["VEXA"][0]->has_been_selected);
    ASSERT_EQ(chosen["qq"].size(), 1u);
    EXPECT_TRUE(chosen["devo"].empty());

    // A fresh import clears the marks; avatars and marks are set one row at a time.
    ASSERT_EQ(DBOper::import_friends("VEXA_9", {{"1", "alice", "http://a/1.png", std::nullopt}}), 0);
    EXPECT_EQ(DBOper::get_friends("VEXA_9")->at(0).at("beSelected"), "0");
    // Both updates return 0 on success. Matching on the file name sets that row's has_img, and
    // matching on uid sets its beSelected.
    EXPECT_EQ(DBOper::update_friends_uri("VEXA_9", "VEXA_9_1.jpg"), 0);
    EXPECT_EQ(DBOper::update_friends_selcet("VEXA_9", "1"), 0);
    EXPECT_EQ(DBOper::get_friends("VEXA_9")->at(0).at("has_img"), "1");
    EXPECT_EQ(DBOper::get_friends("VEXA_9")->at(0).at("beSelected"), "1");
}

// The picker's lists come from the listing read: the same rows, fields and order as
// get_friends, grouped by index title, the marked ones also among the recent.
TEST_F(FriendDatabase, ListingAndPickerListsMatchTheRows) {
    // Names here fall under "#", "A", "B" and "W", with two rows sharing "A" and two sharing "W".
    // The rows also mix both has-picture flags, so both grouping and in-title order are exercised.
    ASSERT_EQ(DBOper::import_friends("VEXA_9", {{"5", "bob", "http://a/5.png", true},
                                                 {"3", "王五", "", std::nullopt},
                                                 {"9", "alice", "", false},
                                                 {"1", "Ann", "http://a/1.png", false},
                                                 {"7", "", "", true},
                                                 {"2", "王二", "", false}}),
              0);
    // Marking uids 9 and 2 gives the recent list exactly two entries.
    ASSERT_EQ(DBOper::update_friends_selcet("VEXA_9", "9"), 0);
    ASSERT_EQ(DBOper::update_friends_selcet("VEXA_9", "2"), 0);
    auto rows = DBOper::get_friends("VEXA_9");
    // The listing is checked field by field against a FriendWrapper built from the get_friends row
    // at the same index, so both reads must return the same rows in the same order.
    auto listing = DBOper::get_friend_listing("VEXA_9");
    ASSERT_TRUE(rows && listing);
    ASSERT_EQ(listing->size(), rows->size());
    for (size_t i = 0; i < rows->size(); ++i) {
        const FriendRow& row = (*rows)[i];
        const FriendWrapper expected(row);
        const FriendListing& got = (*listing)[i];
        SCOPED_TRACE(row.at("uid"));
        EXPECT_EQ(got.title, row.at("FirstSortSection"));
        EXPECT_EQ(got.wrapper.friend_uid, expected.friend_uid);
        EXPECT_EQ(got.wrapper.friend_name, expected.friend_name);
        EXPECT_EQ(got.wrapper.friend_url, expected.friend_url);
        EXPECT_EQ(got.wrapper.friend_uri, expected.friend_uri);
        EXPECT_EQ(got.wrapper.has_image, expected.has_image);
        EXPECT_EQ(got.wrapper.has_been_selected, expected.has_been_selected);
    }

    // readLists takes the network and owner separately and reads the rows stored under VEXA_9.
    auto lists = ZorazFriendViewCtl::readLists("VEXA", "9");
    ASSERT_TRUE(lists);
    // Rows arrive with titles in the order W, A, #, A, W, B, yet the titles come out sorted.
    EXPECT_EQ(lists->titles, (std::vector<std::string>{"#", "A", "B", "W"}));
    // Besides collecting uids, this checks every wrapper carries partner_name VEXA.
    auto ids = [](const std::vector<std::shared_ptr<FriendWrapper>>& list) {
        std::vector<std::string> out;
        for (const auto& f : list) {
            EXPECT_EQ(f->partner_name, "VEXA");
            out.push_back(f->friend_uid);
        }
        return out;
    };
    // Each title keeps the rows' order.
    std::map<std::string, std::vector<std::string>> expected;
    std::vector<std::string> recent;
    // Expected groups are rebuilt from the rows themselves, so each title and the recent list must
    // keep the newest-first order.
    for (const FriendRow& row : *rows) {
        expected[row.at("FirstSortSection")].push_back(row.at("uid"));
        if (row.at("beSelected") == "1") recent.push_back(row.at("uid"));
    }
    ASSERT_EQ(lists->byTitle.size(), expected.size());
    for (const auto& [title, uids] : expected) EXPECT_EQ(ids(lists->byTitle[title]), uids) << title;
    EXPECT_EQ(ids(lists->recent), recent);
    EXPECT_EQ(recent.size(), 2u);
    // An owner with no rows still reads successfully and yields no titles.
    EXPECT_TRUE(ZorazFriendViewCtl::readLists("VEXA", "nobody")->titles.empty());
}

TEST_F(FriendDatabase, KeysStaySeparateAndEmptyImportsEmpty) {
    // The same uid 7 under two keys stays as two separate rows, each with its own img_uri.
    ASSERT_EQ(DBOper::import_friends("devo_1", {{"7", "a", "", std::nullopt}}), 0);
    ASSERT_EQ(DBOper::import_friends("devo_2", {{"7", "b", "", std::nullopt}, {"8", "c", "", std::nullopt}}), 0);
    EXPECT_EQ(DBOper::get_friends("devo_1")->size(), 1u);
    EXPECT_EQ(DBOper::get_friends("devo_1")->at(0).at("img_uri"), "devo_1_7.jpg");
    // at(1) is uid 7 because devo_2's rows come back newest first.
    EXPECT_EQ(DBOper::get_friends("devo_2")->at(1).at("img_uri"), "devo_2_7.jpg");
    // An empty import clears the key and still returns 0. The following read is a present but
    // empty list, distinct from a failed read.
    ASSERT_EQ(DBOper::import_friends("devo_2", {}), 0);
    auto none = DBOper::get_friends("devo_2");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    EXPECT_EQ(DBOper::get_friends("devo_1")->size(), 1u);
    // get_nopic_friends spans all keys. devo_1's row is the only one left, and its key comes back
    // as partner_name.
    EXPECT_EQ(DBOper::get_nopic_friends()->size(), 1u);
    EXPECT_EQ(DBOper::get_nopic_friends()->at(0).at("partner_name"), "devo_1");
}

TEST_F(FriendDatabase, OutsideIdsNeverNameAFileOutsideTheAvatarFolder) {
    // A plain id keeps the key_id.jpg name. Each other id here contains "..", a slash or non-ASCII
    // characters, and is replaced by the hex MD5 of that name plus ".jpg", so the file stays
    // directly in the folder.
    struct Case {
        std::string id;
        std::string uri;
    } cases[] = {
        {"12345", "renren_5_12345.jpg"},
        {"../../x", kit::Digest::md5Hex("renren_5_../../x.jpg") + ".jpg"},
        {"a/b", kit::Digest::md5Hex("renren_5_a/b.jpg") + ".jpg"},
        {"名字", kit::Digest::md5Hex("renren_5_名字.jpg") + ".jpg"},
    };
    const std::string folder = DBOper::getZorazImgFolder();
    // The folder is zoraz_img directly under the documents path.
    EXPECT_EQ(folder, kit::Paths::documents() + "/zoraz_img");
    for (auto& c : cases) {
        EXPECT_EQ(DBOper::imageFileName("renren_5", c.id), c.uri);
        // Every case reimports renren_5 with one row, so at(0) is always that case's row.
        ASSERT_EQ(DBOper::import_friends("renren_5", {{c.id, "n", "", std::nullopt}}), 0);
        EXPECT_EQ(DBOper::get_friends("renren_5")->at(0).at("img_uri"), c.uri);
    }
    // A picture in the folder is the avatar; a broken file or none gives the stand-in.
    FriendWrapper f("a/b", "n", cases[2].uri, false);
    kit::PictureAsks asks;
    // getImages answers through a callback, so the lambda spins the main loop until it fires, for
    // up to a scaled ten seconds. It returns what arrived, or an empty vector on timeout.
    auto images = [&] {
        std::optional<std::vector<kit::ImagePtr>> got;
        f.getImages(asks, [&](const std::vector<kit::ImagePtr>& two) { got = two; });
        EXPECT_TRUE(kit::RunLoop::main().runUntil([&] { return got.has_value(); }, razoz::test::scaled(10)));
        return got.value_or(std::vector<kit::ImagePtr>{});
    };
    // With no file yet, index 1 holds the fallback picture whose width the broken-file case is
    // compared against.
    auto fallback = images();
    ASSERT_EQ(fallback.size(), 2u);
    ASSERT_TRUE(fallback[1]);
    // A 3×3 RGBA picture needs 36 bytes. Written as PNG under the hashed name, it becomes the
    // avatar, and its width of 3 tells it apart.
    auto avatar = kit::Image::createRGBA(3, 3, std::vector<uint8_t>(36, 200));
    ASSERT_TRUE(kit::files::writeAtomic(folder + "/" + cases[2].uri, *avatar->pngData()));
    EXPECT_EQ(images().at(1)->pixelWidth(), 3);
    // Undecodable bytes at the same path give the same picture as having no file.
    ASSERT_TRUE(kit::files::writeAtomic(folder + "/" + cases[2].uri, "not a picture"));
    EXPECT_EQ(images().at(1)->pixelWidth(), fallback[1]->pixelWidth());
    // has_img follows the file when the source does not say.
    ASSERT_EQ(DBOper::import_friends("renren_5", {{"a/b", "n", "", std::nullopt}}), 0);
    EXPECT_EQ(DBOper::get_friends("renren_5")->at(0).at("has_img"), "1");
}

TEST_F(FriendDatabase, AFailingInsertIsSkippedAndAMissingFileFails) {
    {
        // A second connection adds a trigger that aborts any insert named 'bad'. The block closes
        // that connection before the import runs.
        kit::Database db(DBOper::dataFilePath());
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(db.executeStatements("CREATE TRIGGER refuse BEFORE INSERT ON friend_tbl WHEN NEW.name = 'bad' "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    }
    // The refused row is skipped, and the import still reports 0.
    ASSERT_EQ(DBOper::import_friends("VEXA_1", {{"1", "good", "", std::nullopt},
                                                {"2", "bad", "", std::nullopt},
                                                {"3", "fine", "", std::nullopt}}),
              0);
    EXPECT_EQ(column(*DBOper::get_friends("VEXA_1"), "uid"), (std::vector<std::string>{"3", "1"}));

    // Once the data file is gone, every call fails: writes return -1 and reads return an empty
    // optional.
    ASSERT_TRUE(kit::files::remove(DBOper::dataFilePath()));
    EXPECT_EQ(DBOper::import_friends("VEXA_1", {{"1", "good", "", std::nullopt}}), -1);
    EXPECT_FALSE(DBOper::get_friends("VEXA_1"));
    EXPECT_FALSE(DBOper::get_nopic_friends());
    EXPECT_EQ(DBOper::update_friends_uri("VEXA_1", "x.jpg"), -1);
    // None of the failing calls recreates the file.
    EXPECT_FALSE(kit::files::exists(DBOper::dataFilePath()));
}

// Imports run on worker threads beside the picker's reads and the avatar marks: a connection
// that meets another's write waits its busy time, from the open on, and nothing is lost.
TEST_F(FriendDatabase, ImportsBesideReadersWaitInsteadOfFailing) {
    {
        // A write held elsewhere while a read opens: the open's schema read must wait for it.
        kit::Database holder(DBOper::dataFilePath());
        ASSERT_TRUE(holder.open());
        // BEGIN EXCLUSIVE holds the write lock. The sleep lets the reader's open start waiting on
        // that lock before COMMIT releases it.
        ASSERT_TRUE(holder.executeStatements("BEGIN EXCLUSIVE"));
        std::optional<std::vector<FriendRow>> read;
        std::thread reader([&] { read = DBOper::get_friends("VEXA_1"); });
        std::this_thread::sleep_for(razoz::test::scaled(0.3));
        ASSERT_TRUE(holder.executeStatements("COMMIT"));
        reader.join();
        // The read succeeds once the lock is released instead of failing at once.
        EXPECT_TRUE(read.has_value());
    }

    // forty and seventy share uids 0 to 39. The importer rewrites both keys fifteen times each.
    std::vector<FriendEntry> forty, seventy;
    for (int i = 0; i < 70; ++i) {
        if (i < 40) forty.push_back({std::to_string(i), "n", "", false});
        seventy.push_back({std::to_string(i), "m", "", false});
    }
    std::atomic<int> failures{0};
    std::atomic<bool> importing{true};
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        for (int round = 0; round < 15; ++round) {
            if (DBOper::import_friends("VEXA_1", forty) != 0) ++failures;
            if (DBOper::import_friends("devo_2", seventy) != 0) ++failures;
        }
        importing = false;
    });
    // Three readers alternate keys by thread parity and keep setting one avatar until the importer
    // finishes. Any failed read or nonzero update is counted.
    for (int r = 0; r < 3; ++r)
        threads.emplace_back([&, r] {
            while (importing) {
                if (!DBOper::get_friends(r % 2 ? "VEXA_1" : "devo_2")) ++failures;
                if (DBOper::update_friends_uri("VEXA_1", "VEXA_1_1.jpg") != 0) ++failures;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    // The final sizes show each last import landed whole.
    EXPECT_EQ(DBOper::get_friends("VEXA_1")->size(), 40u);
    EXPECT_EQ(DBOper::get_friends("devo_2")->size(), 70u);
}
