/*
 * Tests two search-word stores: one opened by SearchRecordDao under the user folder, and one in
 * the file that ShopRecordDao creates. storeKinds wraps each store in a WordStore, so each
 * behaviour test runs once per kind inside a SCOPED_TRACE. Every iteration builds a fresh TempHome
 * and then makes the store, so the two kinds never see each other's files. The later tests use the
 * DAOs directly. They check order across connections, that the two files stay separate, and how
 * the stores behave when the path is blocked or the file is not a database.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Classes/restaurant/model/SearchRecordDao.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

namespace {

// Both stores seen through one face: add a word, list oldest first, forget all.
struct WordStore {
    // Returns true only when the word was newly stored; the tests expect false for a word already
    // present, including the empty word.
    std::function<bool(const std::string&)> add;
    // Always yields insertion order, whatever order the underlying DAO lists in.
    std::function<std::vector<std::string>()> oldestFirst;
    std::function<bool()> clear;
};

// The name labels failures through SCOPED_TRACE, and make builds a ready-to-use store.
struct StoreKind {
    const char* name;
    // keep receives another owner of the DAO, so the test holds the DAO for the whole loop body
    // alongside the copies captured by the WordStore lambdas.
    std::function<WordStore(std::shared_ptr<void>& keep)> make;
};

std::vector<StoreKind> storeKinds() {
    return {
        {"user database",
         [](std::shared_ptr<void>& keep) {
             auto dao = std::make_shared<SearchRecordDao>();
             keep = dao;
             return WordStore{[dao](const std::string& w) { return dao->insert(w); },
                              [dao] {
                                  auto words = dao->allItems();
                                  // allItems lists newest first, so it is reversed here: inserting
                                  // 川菜 then 火锅 gives allItems {火锅, 川菜} and oldestFirst {川菜, 火锅}.
                                  return std::vector<std::string>(words.rbegin(), words.rend());
                              },
                              [dao] { return dao->removeAll(); }};
         }},
        {"picker file",
         [](std::shared_ptr<void>& keep) {
             auto dao = std::make_shared<ShopRecordDao>();
             keep = dao;
             // The picker store needs createDatabase and then createTable before any word is
             // added. EXPECT is used because gtest's ASSERT cannot appear in a lambda that returns
             // a value.
             EXPECT_TRUE(dao->createDatabase());
             EXPECT_TRUE(dao->createTable());
             return WordStore{[dao](const std::string& w) { return dao->addSearchRecord(w); },
                              [dao] {
                                  std::vector<std::string> words;
                                  // selectSearchRecord appends to the list it is given and returns
                                  // it, so starting from an empty list yields just the stored
                                  // words.
                                  return dao->selectSearchRecord(words);
                              },
                              [dao] { return dao->deleteSearchRecord(); }};
         }},
    };
}

using Words = std::vector<std::string>;

}  // namespace

TEST(SearchWords, AWordIsStoredOnceAndKeepsItsPlace) {
    for (const auto& kind : storeKinds()) {
        SCOPED_TRACE(kind.name);
        // The TempHome is made before the store, so whatever the store creates lands in this
        // iteration's home.
        razoz::test::TempHome home;
        std::shared_ptr<void> keep;
        auto store = kind.make(keep);
        EXPECT_TRUE(store.add("川菜"));
        EXPECT_TRUE(store.add("火锅"));
        // A word searched again is expected, so it logs nothing.
        {
            razoz::test::LogCapture log;
            EXPECT_FALSE(store.add("川菜"));
            // LogCapture gathers log lines only while it is in scope, so this checks that the
            // duplicate add alone logged nothing.
            EXPECT_EQ(log.lines(), Words{});
        }
        // Ids give the order, not the words: "b" was added before "a".
        EXPECT_TRUE(store.add("b"));
        EXPECT_TRUE(store.add("a"));
        EXPECT_EQ(store.oldestFirst(), (Words{"川菜", "火锅", "b", "a"}));
    }
}

TEST(SearchWords, WordsAreStoredExactlyAsTyped) {
    // Quotes, text shaped like a statement, LIKE wildcards, the empty word and padding spaces must
    // each come back byte for byte and in insertion order.
    const Words odd = {"it's", "a''b", "x'); delete from searchRecord; --", "%_", "", "  空格  "};
    for (const auto& kind : storeKinds()) {
        SCOPED_TRACE(kind.name);
        razoz::test::TempHome home;
        std::shared_ptr<void> keep;
        auto store = kind.make(keep);
        for (const auto& w : odd) EXPECT_TRUE(store.add(w)) << w;
        // The empty word was already added by the loop, so adding it again is a duplicate.
        EXPECT_FALSE(store.add("")) << "the empty word is stored once";
        EXPECT_EQ(store.oldestFirst(), odd);
    }
}

TEST(SearchWords, ClearingForgetsEverythingAndTheStoreGoesOn) {
    for (const auto& kind : storeKinds()) {
        SCOPED_TRACE(kind.name);
        razoz::test::TempHome home;
        std::shared_ptr<void> keep;
        auto store = kind.make(keep);
        store.add("川菜");
        store.add("火锅");
        EXPECT_TRUE(store.clear());
        EXPECT_TRUE(store.oldestFirst().empty());
        // After clearing, a word that was stored before counts as new again, so duplicates are
        // judged only against what is stored now.
        EXPECT_TRUE(store.add("川菜"));
        EXPECT_EQ(store.oldestFirst(), (Words{"川菜"}));
    }
}

TEST(SearchWords, HomeWordsListNewestFirstAcrossConnections) {
    razoz::test::TempHome home;
    {
        // The scoped block closes this connection before `again` opens, so the second listing can
        // only come from the file.
        SearchRecordDao dao;
        ASSERT_TRUE(dao.isOpen());
        dao.insert("川菜");
        dao.insert("火锅");
        // The repeated 川菜 is refused and keeps its older place, which is why it lists after 火锅.
        dao.insert("川菜");
    }
    // Screens make a store per step: the words are in the file, newest first.
    SearchRecordDao again;
    EXPECT_EQ(again.allItems(), (Words{"火锅", "川菜"}));
    EXPECT_TRUE(kit::files::exists(kit::Paths::documents() + "/user/user.db"));
}

TEST(SearchWords, TheTwoStoresAreSeparate) {
    razoz::test::TempHome home;
    SearchRecordDao homeWords;
    homeWords.insert("川菜");
    ShopRecordDao pickerWords;
    ASSERT_TRUE(pickerWords.createDatabase());
    ASSERT_TRUE(pickerWords.createTable());
    pickerWords.addSearchRecord("火锅");
    // The pre-filled entry shows that results are appended to the list, not written over it.
    Words listed = {"earlier"};
    pickerWords.selectSearchRecord(listed);
    EXPECT_EQ(listed, (Words{"earlier", "火锅"})) << "words are appended to the given list";
    EXPECT_EQ(homeWords.allItems(), (Words{"川菜"}));
    EXPECT_TRUE(kit::files::exists(kit::Paths::documents() + "/foodSearchRecord.sqlite"));
}

TEST(SearchWords, UnopenableDatabasesGiveEmptyListsAndRefuseWords) {
    razoz::test::TempHome home;
    // A file where the folder should be, and a folder where the file should be.
    ASSERT_TRUE(kit::files::makeDirectories(kit::Paths::documents()));
    // A plain file at documents/user prevents the user folder from existing, and the directory
    // made at databasePath() prevents the picker's file from being opened.
    ASSERT_TRUE(kit::files::writeAtomic(kit::Paths::documents() + "/user", "not a folder"));
    ASSERT_TRUE(kit::files::makeDirectories(ShopRecordDao::databasePath()));

    SearchRecordDao homeWords;
    EXPECT_FALSE(homeWords.isOpen());
    EXPECT_FALSE(homeWords.insert("川菜"));
    EXPECT_FALSE(homeWords.removeAll());
    EXPECT_TRUE(homeWords.allItems().empty());

    ShopRecordDao pickerWords;
    EXPECT_FALSE(pickerWords.createDatabase());
    EXPECT_FALSE(pickerWords.createTable());
    EXPECT_FALSE(pickerWords.addSearchRecord("川菜"));
    EXPECT_FALSE(pickerWords.deleteSearchRecord());
    Words listed = {"kept"};
    // When the database cannot be opened, the given list comes back unchanged.
    EXPECT_EQ(pickerWords.selectSearchRecord(listed), (Words{"kept"}));
}

TEST(SearchWords, PickerFileThatIsNotADatabaseRefusesTheTable) {
    razoz::test::TempHome home;
    ASSERT_TRUE(kit::files::makeDirectories(kit::Paths::documents()));
    // The 4096 'x' bytes lack a SQLite header, so the file exists but is not a database.
    ASSERT_TRUE(kit::files::writeAtomic(ShopRecordDao::databasePath(), std::string(4096, 'x')));
    ShopRecordDao dao;
    dao.createDatabase();  // SQLite opens lazily; the first statement finds the damage
    EXPECT_FALSE(dao.createTable());
    EXPECT_FALSE(dao.isOpen()) << "a failed table closes the database";
    Words listed;
    EXPECT_TRUE(dao.selectSearchRecord(listed).empty());
    // value_or(0) makes a missing file fail the size check as well.
    EXPECT_EQ(kit::files::size(ShopRecordDao::databasePath()).value_or(0), 4096u) << "the file is left alone";
}
