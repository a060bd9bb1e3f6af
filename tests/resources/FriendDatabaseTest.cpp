// The shipped @-friend database "zoraz_friends.sqlite3", driven on a copy with the
// statements the friend store runs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <variant>

#include "tests/resources/BundleFiles.h"

using razoz::test::bundlePath;
using razoz::test::Db;
using razoz::test::Row;

namespace {

// The import's insert, as the friend store runs it.
const char* kImport =
    "INSERT OR REPLACE INTO friend_tbl (partner_name,uid,name,img_url,img_url_md5,has_img,img_uri,beSelected)  "
    "VALUES (?,?,?,?,?,?,?,?)";

// Each test gets its own copy of the shipped database in a fresh temporary folder, so writes never
// reach the bundled file and no test sees another's rows.
class FriendDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "razoz-friends-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place, which is why the template is a mutable
        // std::string and its data() buffer is passed.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        folder_ = tmpl;
        path_ = folder_ + "/zoraz_friends.sqlite3";
        std::filesystem::copy_file(bundlePath("zoraz_friends.sqlite3"), path_);
        db_ = std::make_unique<Db>(path_, false);
        ASSERT_TRUE(db_->isOpen());
    }
    void TearDown() override {
        // The database is closed before its folder is removed; the error_code overload keeps a
        // failed cleanup from throwing out of TearDown.
        db_.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    // Runs a statement with integer and text arguments bound as the store binds them.
    bool run(const std::string& sql, const std::vector<std::variant<std::string, int>>& args) {
        sqlite3_stmt* stmt = nullptr;
        // A statement that fails to prepare returns false before anything is bound, leaving stmt
        // null, so there is nothing to finalize.
        if (sqlite3_prepare_v2(db_->handle(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return false;
        for (size_t i = 0; i < args.size(); ++i) {
            // SQLite parameters are numbered from 1, so args[0] binds to index 1.
            const int index = static_cast<int>(i + 1);
            if (const auto* text = std::get_if<std::string>(&args[i])) {
                // SQLITE_TRANSIENT makes SQLite take its own copy of the text before the call
                // returns.
                sqlite3_bind_text(stmt, index, text->c_str(), -1, SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int(stmt, index, std::get<int>(args[i]));
            }
        }
        // Only a statement that finishes on its first step counts as success, so a SELECT that
        // yields a row returns false here.
        const bool done = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_finalize(stmt);
        return done;
    }

    bool import(const std::string& partner, const std::string& uid, const std::string& name, int selected = 0) {
        // Image fields are left blank with has_img 0, and img_uri is built as partner_uid.jpg,
        // e.g. "renren_5" and "2" give "renren_5_2.jpg", which the update in the read test matches
        // on.
        return run(kImport, {partner, uid, name, std::string(), std::string(), 0, partner + "_" + uid + ".jpg",
                             selected});
    }

    Row friendRow(const std::string& partner, const std::string& uid) {
        auto rows = db_->query("select * from friend_tbl where partner_name=? and uid=?", {partner, uid});
        // Exactly one row is expected per partner and uid; when none comes back an empty Row is
        // returned so the caller's check fails instead of the helper.
        EXPECT_TRUE(rows && rows->size() == 1) << partner << " " << uid;
        return rows && !rows->empty() ? rows->front() : Row{};
    }

    std::string folder_, path_;
    std::unique_ptr<Db> db_;
};

TEST_F(FriendDatabase, ShipsAnEmptyFriendTableWithTheStoresColumns) {
    // The last two columns are never named by the import, so their values come from the database
    // itself.
    EXPECT_EQ(db_->columnNames("friend_tbl"),
              (std::vector<std::string>{"partner_name", "uid", "name", "img_url", "img_url_md5", "has_img", "img_uri",
                                        "beSelected", "FirstSortSection", "FirstSort"}));
    EXPECT_EQ(db_->query("select * from friend_tbl")->size(), 0u);
}

TEST_F(FriendDatabase, EveryInsertedFriendGetsAnIndexTitleFromItsName) {
    struct Case {
        const char* name;
        const char* title;
    };
    const Case cases[] = {
        {"Alice", "A"}, {"bob", "B"},  {"张三", "Z"},   {"李四", "L"},  {"王小明", "W"}, {"欧阳", "O"},
        {"一", "Y"},    {"龥", "Y"},   {"重阳", "Z"},   {"", "#"},      {"123", "#"},    {"@jack", "#"},
        {"Émile", "#"}, {"😀", "#"},  {"ｚ", "#"},
    };
    int uid = 0;
    for (const Case& c : cases) {
        const std::string id = std::to_string(++uid);
        ASSERT_TRUE(import("devo_42", id, c.name)) << c.name;
        const Row row = friendRow("devo_42", id);
        EXPECT_EQ(row.at("FirstSortSection"), c.title) << c.name;
        // FirstSort is the title followed by the name, e.g. "张三" gives "Z张三" and "" gives "#".
        EXPECT_EQ(row.at("FirstSort"), std::string(c.title) + c.name) << c.name;
    }
}

TEST_F(FriendDatabase, TheSevenColumnInsertKeepsTheDefaults) {
    ASSERT_TRUE(run("INSERT OR REPLACE INTO friend_tbl (partner_name,uid,name,img_url,img_url_md5,has_img,img_uri)  "
                    "VALUES (?,?,?,?,?,?,?)",
                    {std::string("qq_7"), std::string("tom"), std::string("汤姆"), std::string(), std::string(), 1,
                     std::string("qq_7_tom.jpg")}));
    const Row row = friendRow("qq_7", "tom");
    // Without beSelected in the insert the column reads back as an empty string, while the title
    // is still filled in, "T" for "汤姆".
    EXPECT_EQ(row.at("beSelected"), "");
    EXPECT_EQ(row.at("FirstSortSection"), "T");
}

TEST_F(FriendDatabase, ReplacingAFriendKeepsOneRowWithTheNewName) {
    ASSERT_TRUE(import("VEXA_1", "9", "zed"));
    // The second import replaces the first row for the same partner and uid, and the title follows
    // the new name, "M" for "马六".
    ASSERT_TRUE(import("VEXA_1", "9", "马六", 1));
    ASSERT_TRUE(import("VEXA_2", "9", "zed"));  // another account of the same network
    const Row row = friendRow("VEXA_1", "9");
    EXPECT_EQ(row.at("name"), "马六");
    EXPECT_EQ(row.at("FirstSortSection"), "M");
    // The same uid under a different partner is a separate row that keeps its own title.
    EXPECT_EQ(friendRow("VEXA_2", "9").at("FirstSortSection"), "Z");
}

TEST_F(FriendDatabase, TheStoresReadsFindRowsByBoundNumbers) {
    ASSERT_TRUE(import("renren_5", "1", "甲", 1));
    ASSERT_TRUE(import("renren_5", "2", "乙", 0));
    ASSERT_TRUE(run("update friend_tbl set has_img=? where partner_name=? and img_uri=?",
                    {1, std::string("renren_5"), std::string("renren_5_2.jpg")}));

    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_->handle(), "select uid from friend_tbl where beSelected =? ", -1, &stmt, nullptr),
              SQLITE_OK);
    // The integer 1 is bound as the store binds it, matching only the friend imported with
    // selected set to 1.
    sqlite3_bind_int(stmt, 1, 1);
    std::vector<std::string> chosen;
    while (sqlite3_step(stmt) == SQLITE_ROW) chosen.push_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    EXPECT_EQ(chosen, std::vector<std::string>{"1"});

    EXPECT_EQ(db_->column("select * from friend_tbl where has_img=0", "uid"), std::vector<std::string>{"1"});
    // Deleting by partner alone removes both of that partner's friends, leaving the table empty.
    EXPECT_TRUE(run("DELETE FROM friend_tbl where partner_name=? ", {std::string("renren_5")}));
    EXPECT_EQ(db_->query("select * from friend_tbl")->size(), 0u);
}

}  // namespace
