// The material database's creation and upgrade pass, the position merge and the colour
// tables: what a first run writes, what a later construction keeps, and what an old or broken
// database turns into.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "Classes/down_load_code/database_manager/DealImageDatabase.h"
#include "Classes/down_load_code/database_manager/beauty_color_db.h"
#include "Classes/down_load_code/database_manager/beauty_decorate_db.h"
#include "Classes/down_load_code/database_manager/beauty_frame_db.h"
#include "Classes/down_load_code/database_manager/beauty_special_db.h"
#include "Classes/down_load_code/database_manager/db_manager_base.h"
#include "kit/foundation/KeyedArchive.h"
#include "tests/down_load_code/MaterialTestSupport.h"
#include "tests/support/TempHome.h"

namespace razoz::test {
namespace {

using material::column;
using material::exec;
using material::one;

// Each case gives resort_pos catalogue places, inner places, the rows by number and an index of
// loaded keys, and the expected key-to-place map; every result holds at most one place per row, so
// in "inner with gaps" B, Z and A take the three places and C gets none.
TEST(MaterialPositionMerge, PlacesFromCatalogueInnerAndRowOrder) {
    using Places = material_store::PlaceMap;
    using At = material_store::KeyAtMap;
    // Three loaded rows, numbered from 1, and the index that marks each of their keys as loaded.
    const At rows = {{1, "A"}, {2, "B"}, {3, "C"}};
    const Places index = {{"A", 1}, {"B", 2}, {"C", 3}};
    // In "two catalogue places", C takes its catalogue place 1, A already sits at 0 as a filler
    // ahead of its catalogue place 2 and keeps it, and B fills 2.
    const struct {
        const char* what;
        At catalogue;
        At inner;
        Places expected;
    } cases[] = {
        {"no catalogue", {}, {}, {{"A", 0}, {"B", 1}, {"C", 2}}},
        {"catalogue first", {{0, "C"}}, {}, {{"C", 0}, {"A", 1}, {"B", 2}}},
        {"filler keeps its earlier place", {{2, "A"}}, {}, {{"A", 0}, {"B", 1}, {"C", 2}}},
        {"place beyond the rows", {{5, "A"}}, {}, {{"A", 0}, {"B", 1}, {"C", 2}}},
        {"item not loaded", {{0, "X"}}, {}, {{"A", 0}, {"B", 1}, {"C", 2}}},
        {"two catalogue places", {{1, "C"}, {2, "A"}}, {}, {{"A", 0}, {"C", 1}, {"B", 2}}},
        // Inner items come before fillers, even when not loaded; gaps in their indexes are passed over.
        {"inner with gaps", {}, {{0, "B"}, {4, "Z"}}, {{"B", 0}, {"Z", 1}, {"A", 2}}},
        {"catalogue beats inner", {{0, "C"}}, {{0, "B"}}, {{"C", 0}, {"B", 1}, {"A", 2}}},
        {"placed inner item waits", {{0, "B"}}, {{0, "B"}, {1, "C"}}, {{"B", 0}, {"A", 1}, {"C", 2}}},
    };
    // SCOPED_TRACE names the failing case, since every case runs the same expectation.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(db_manager_base::resort_pos(c.catalogue, c.inner, rows, index), c.expected);
    }
    // Rows numbered from 0 (the background layout) are found as fillers too.
    EXPECT_EQ(db_manager_base::resort_pos({}, {}, {{0, "P"}, {1, "Q"}}, {{"P", 0}, {"Q", 1}}),
              (Places{{"P", 0}, {"Q", 1}}));
    // With no rows there are no places, so even a catalogue entry yields an empty map.
    EXPECT_TRUE(db_manager_base::resort_pos({{0, "A"}}, {}, {}, {}).empty());
}

// One construction in an empty home is the first run; every query below reads what that single
// pass wrote.
TEST(MaterialPass, FirstRunWritesEveryBuiltInItem) {
    TempHome home;
    { DealImageDatabase db; }
    // The colour table of class 1 holds the eight built-in colours, read in colorPosition order.
    EXPECT_EQ(column("select colorImageName from colorInformation_class_1 order by colorPosition"),
              (std::vector<std::string>{"beauty_smart.jpg", "beauty_foodColor.jpg", "beauty_huali.jpg",
                                        "beauty_nash.jpg", "beauty_amaro.jpg", "beauty_simpleelegant.jpg",
                                        "beauty_simpleElegant3.jpg", "beauty_vale.jpg"}));
    // The other three colour classes exist but start with no rows.
    for (const char* cls : {"_class_2", "_class_3", "_class_4"})
        EXPECT_EQ(one(std::string("select count(*) from colorInformation") + cls), "0") << cls;
    // Twelve built-in frames carry frameFlag '1'.
    EXPECT_EQ(column("select framePosition from frameInformation where frameFlag = '1' order by framePosition").size(),
              12u);
    // Built-in frames keep the column's default date.
    EXPECT_EQ(one("select add_time from frameInformation where frameImageName = 'beauty_frame_sekuai2.jpg'"),
              "1970-01-01");
    // Each decoration kind with its built-in count; positions run from 0, so the highest is rows −
    // 1, e.g. 9 for ten rows and 5 for decorate_information's six.
    const struct {
        const char* table;
        int rows;
    } kinds[] = {{"decorate_smoke_information", 10},  {"decorate_words_information", 10},
                 {"decorate_loverly_information", 10}, {"decorate_post_information", 10},
                 {"decorate_beauty_puzzle_background_information", 10}, {"decorate_information", 6}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.table);
        EXPECT_EQ(one(std::string("select count(*) from ") + k.table + " where decorate_flag = '1'"),
                  std::to_string(k.rows));
        EXPECT_EQ(one(std::string("select max(decorate_pos) from ") + k.table), std::to_string(k.rows - 1));
    }
    // Built-in decorations can carry a push id of their own.
    EXPECT_EQ(one("select decorate_push_id from decorate_smoke_information where decorate_img = 'beauty_smoke_4.jpg'"),
              "106202");
    // The id keeps its leading zero, so it is stored as text.
    EXPECT_EQ(one("select decorate_id from decorate_words_information limit 1"), "00");
    // 39 listed specials against 230 option rows: one special has several option rows, one for
    // each rate_type.
    EXPECT_EQ(one("select count(*) from specialInformation1_2"), "39");
    EXPECT_EQ(one("select count(*) from special_information_info"), "230");
    EXPECT_EQ(one("select count(*) from inner_specialInformation"), "39");
    // Option rows are looked up by image and rate_type together.
    EXPECT_EQ(one("select cutOp from special_information_info where special_img = 'beauty_special_blfg_80.jpg' and "
                  "rate_type = 1691"),
              "6");
    // The only rate_type these conditions allow is 110, so every 110 row must have cutOp 12.
    EXPECT_EQ(one("select count(*) from special_information_info where rate_type % 10 = 0 and rate_type >= 110 and "
                  "rate_type < 120 and cutOp <> 12"),
              "0");
    // The tables nothing uses: the first-run forms.
    EXPECT_EQ(one("select count(*) from pragma_table_info('effectInformation1_1')"), "7");
    // Seven tables named with this prefix are created on a first run.
    EXPECT_EQ(one("select count(*) from sqlite_master where name like 'zoraz_friend_%'"), "7");

    // The name archive holds one entry per built-in frame.
    const auto names = material_store::readTextArchive(beauty_frame_db::nameArchivePath());
    EXPECT_EQ(names.size(), 12u);
    EXPECT_EQ(names.at("beauty_frame_quxian10.jpg"), "曲线10");
    EXPECT_EQ(material_store::readTextArchive(beauty_special_db::nameArchivePath()).size(), 39u);
    EXPECT_EQ(material_store::readTextArchive(beauty_special_db::flagArchivePath()).size(), 39u);
    // The pass makes the material folder as well as the database.
    EXPECT_TRUE(kit::files::isDirectory(DealImageDatabase::materialFolder()));
    // The database is its user's alone.
    struct stat st {};
    ASSERT_EQ(::stat(DealImageDatabase::dataFilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

// The rows written by hand below mimic a user's downloads and edits; the second construction then
// shows which of them a later pass keeps.
TEST(MaterialPass, RepeatConstructionKeepsDownloadsAndRewritesBuiltIns) {
    TempHome home;
    { DealImageDatabase db; }
    // A downloaded frame with a quoted name, flag '0' and position 13.
    exec("insert into frameInformation(frameImageName, frameName, frameFlag, frameId, framePosition, framePushId, "
         "frameCount, add_time) values('dl.png', 'Down''s', '0', '05', 13, '501', '1', '2013-05-01')");
    // A built-in frame moved and re-dated, which the next pass rewrites.
    exec("update frameInformation set framePosition = 40, add_time = '2013-01-01' where frameImageName = "
         "'beauty_frame_sekuai1.jpg'");
    exec("insert into decorate_smoke_information(decorate_img, decorate_name, decorate_flag, decorate_pos, "
         "decorate_push_id) values('steam.png', '', '0', 10, '777')");
    exec("insert into colorInformation_class_2(colorImageName, colorName) values('stray.jpg', 'x')");
    exec("delete from decorate_words_information where decorate_img = 'beauty_words_sweet.jpg'");
    exec("insert into specialInformation1_2(special_img, special_flag, special_pos, special_type) values('s_dl.jpg', "
         "'0', 60, '0'), ('s_listed.jpg', '4', 61, '0')");
    exec("update specialInformation1_2 set special_pos = 77 where special_img = 'beauty_special_anjiao_80.jpg'");
    exec("insert into specialInformation1_2(special_img, special_flag, special_pos, special_type) values("
         "'beauty_special_jbgx.jpg', '1', 3, '2')");

    { DealImageDatabase again; }
    // The concatenation reads name Down's, flag 0, position 13 and the original date, so the
    // download row is untouched.
    EXPECT_EQ(one("select frameName || frameFlag || framePosition || add_time from frameInformation where "
                  "frameImageName = 'dl.png'"),
              "Down's0132013-05-01");
    // Position 1 followed by the default date: the built-in row is written anew.
    EXPECT_EQ(one("select framePosition || add_time from frameInformation where frameImageName = "
                  "'beauty_frame_sekuai1.jpg'"),
              "11970-01-01");
    EXPECT_EQ(one("select decorate_flag || decorate_pos from decorate_smoke_information where decorate_img = "
                  "'steam.png'"),
              "010");
    // The stray class 2 colour is gone, while class 1 still has exactly its eight built-ins.
    EXPECT_EQ(one("select count(*) from colorInformation_class_2"), "0");
    EXPECT_EQ(one("select count(*) from colorInformation_class_1"), "8");
    // A kind missing one built-in item does not get it back.
    EXPECT_EQ(one("select count(*) from decorate_words_information"), "9");
    // Specials: built-in rows back in place, downloaded ones gone, the rest moved behind the list.
    EXPECT_EQ(one("select special_pos from specialInformation1_2 where special_img = 'beauty_special_anjiao_80.jpg'"),
              "1");
    // s_dl.jpg had flag '0' and is removed; s_listed.jpg had flag '4' and survives, moved from 61
    // to 113.
    EXPECT_EQ(one("select count(*) from specialInformation1_2 where special_img = 's_dl.jpg'"), "0");
    EXPECT_EQ(one("select special_pos from specialInformation1_2 where special_img = 's_listed.jpg'"), "113");
    // A row under a built-in image name with flag '1' and type '2' is removed, not kept next to
    // the built-in row.
    EXPECT_EQ(one("select count(*) from specialInformation1_2 where special_img = 'beauty_special_jbgx.jpg'"), "0");
    // The archive is cut back to the built-in names.
    EXPECT_EQ(material_store::readTextArchive(beauty_frame_db::nameArchivePath()).count("dl.png"), 0u);
}

// The old database holds only an old-shape frame table with one user row; the connection is closed
// before the pass opens the file.
TEST(MaterialPass, OldDatabaseGetsItsMissingTables) {
    TempHome home;
    {
        auto db = material::connect();
        ASSERT_TRUE(db->executeUpdate(
            "create table frameInformation (frameImageName text primary key, frameName text, frameFlag text,frameId "
            "text, framePosition integer default 0, framePushId text not null default '1000000', frameCount text, "
            "add_time date default '1970-01-01')"));
        ASSERT_TRUE(db->executeUpdate("insert into frameInformation(frameImageName, frameName, frameFlag, frameCount) "
                                      "values('old.png', 'old', '0', '0')"));
    }
    { DealImageDatabase db; }
    EXPECT_EQ(one("select frameName from frameInformation where frameImageName = 'old.png'"), "old");
    // 13 rows: the twelve built-ins added next to old.png.
    EXPECT_EQ(one("select count(*) from frameInformation"), "13");
    // Made by the upgrade path, this table has 4 columns, against 7 on a first run.
    EXPECT_EQ(one("select count(*) from pragma_table_info('effectInformation1_1')"), "4");
    EXPECT_EQ(one("select count(*) from decorate_post_information"), "10");
    EXPECT_EQ(one("select count(*) from specialInformation1_2"), "39");
    // The upgrade does not create imageInformation.
    EXPECT_EQ(one("select count(*) from sqlite_master where name = 'imageInformation'"), "0");
}

TEST(MaterialPass, BrokenDatabasesFailCleanly) {
    TempHome home;
    // Not a database: nothing is deleted, the pass gives up, every reader is empty.
    ASSERT_TRUE(kit::files::writeAtomic(DealImageDatabase::dataFilePath(), std::string(4096, 'x')));
    { DealImageDatabase db; }
    // The pass leaves the file byte for byte as it was.
    EXPECT_EQ(kit::files::read(DealImageDatabase::dataFilePath()), std::string(4096, 'x'));
    EXPECT_TRUE(kit::files::isDirectory(DealImageDatabase::materialFolder()));
    // Table objects opened on the unreadable file load nothing, and their writes return 0.
    beauty_frame_db frames;
    EXPECT_TRUE(frames.return_frame_pos_dic().empty());
    EXPECT_EQ(frames.insertFrame("k.png", "k", "01", "1", "0", "0"), 0);
    EXPECT_EQ(frames.updateFrame("k.png", "1"), 0);
    beauty_color_db colours;
    colours.init_color(0, "_class_1");
    EXPECT_TRUE(colours.return_color_pos_dic().empty());

    // A foreign archive reads as empty.
    ASSERT_TRUE(kit::files::writeAtomic(beauty_frame_db::nameArchivePath(), "\x01not json"));
    EXPECT_TRUE(material_store::readTextArchive(beauty_frame_db::nameArchivePath()).empty());
}

// Dropping tables after the pass shows how table objects behave until the next pass runs.
TEST(MaterialPass, TablesDroppedUnderATableObjectFailAndComeBack) {
    TempHome home;
    { DealImageDatabase db; }
    exec("drop table decorate_smoke_information");
    exec("drop table frame_position");
    // With its table gone, the smoke object's loads are empty and its insert and update return 0.
    beauty_decorate_smoke smoke;
    EXPECT_TRUE(smoke.return_decorate_pos_dic().empty());
    EXPECT_EQ(smoke.insertdecorate("s.png", "", "00", "1", "0", "00"), 0);
    EXPECT_EQ(smoke.updatedecorate("beauty_smoke_1.jpg"), 0);
    EXPECT_TRUE(smoke.return_decorate_shishi_flag_dic().empty());
    beauty_frame_db frames;
    // Frames still load all twelve with frame_position gone, so a missing catalogue table means no
    // catalogue places, not a failed load.
    frames.reset_frame_table();
    EXPECT_EQ(frames.return_frame_pos_dic().size(), 12u);
    { DealImageDatabase again; }
    EXPECT_EQ(one("select count(*) from decorate_smoke_information"), "10");
    EXPECT_EQ(one("select count(*) from frame_position"), "0");
}

// A colour reader loads class 1 over and over while another thread runs four passes; every load
// must see all eight colours.
TEST(MaterialPass, ColourLoadsNeverSeeEmptyTablesWhilePassesRun) {
    TempHome home;
    { DealImageDatabase db; }
    std::atomic<bool> done{false};
    std::thread passes([&] {
        for (int i = 0; i < 4; ++i) DealImageDatabase again;
        done = true;
    });
    beauty_color_db reader;
    int loads = 0;
    bool alwaysEight = true;
    // The loads == 0 test makes the loop load at least once, even if the passes finish before it
    // starts.
    while (!done || loads == 0) {
        reader.init_color(0, "_class_1");
        alwaysEight = alwaysEight && reader.return_color_pos_dic().size() == 8u;
        ++loads;
    }
    passes.join();
    EXPECT_TRUE(alwaysEight) << "after " << loads << " loads";
}

// The extra lomo rows show what the variant argument does: variant 1 adds lomo2, variant 2 adds
// lomo4, and 0 and 5 add neither.
TEST(MaterialColourTables, LoadsByVariantAndClass) {
    TempHome home;
    { DealImageDatabase db; }
    exec("insert into colorInformation_class_1(colorImageName, colorName, colorPosition) values"
         "('kandrel_sp_effect_lomo2.jpg', 'L2', 9), ('kandrel_sp_effect_lomo4.jpg', 'L4', 10)");
    beauty_color_db colours;
    const struct {
        int variant;
        bool lomo2, lomo4;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {5, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        colours.reset_color_table(c.variant, "_class_1");
        const auto places = colours.return_color_pos_dic();
        // The built-ins keep places 0 and 7 in every variant.
        EXPECT_EQ(places.at("beauty_smart.jpg"), 0);
        EXPECT_EQ(places.at("beauty_vale.jpg"), 7);
        EXPECT_EQ(places.count("kandrel_sp_effect_lomo2.jpg") == 1, c.lomo2);
        EXPECT_EQ(places.count("kandrel_sp_effect_lomo4.jpg") == 1, c.lomo4);
    }
    EXPECT_EQ(colours.return_color_default_frame_dic().at("beauty_amaro.jpg"), "beauty_frameOfWhite.jpg");
    EXPECT_EQ(colours.return_color_pushid_dic().at("beauty_huali.jpg"), "101159");
    // Class 2 has no rows, yet a class 1 name is still found afterwards, so the name map does not
    // come from the class just loaded.
    colours.init_color(0, "_class_2");
    EXPECT_TRUE(colours.return_color_pos_dic().empty());
    EXPECT_EQ(colours.return_color_name_dic().at("beauty_nash.jpg"), "乡村");
    // Only the four class texts name a table.
    colours.init_color(0, "_class_1 union select 1");
    EXPECT_TRUE(colours.return_color_pos_dic().empty());
    EXPECT_EQ(colours.return_normal_color_class_name_arry(0, "_class_1")->size(), 8u);
    EXPECT_TRUE(colours.return_normal_color_class_name_arry(0, "_class_3")->empty());
    // Unknown class texts give an empty array, not a null pointer.
    EXPECT_TRUE(colours.return_normal_color_class_name_arry(0, "; drop table x")->empty());
}

// The archive mixes a text value with a number under "n".
TEST(MaterialColourTables, NamesOfAnOldArchiveAreKept) {
    TempHome home;
    ASSERT_TRUE(kit::KeyedArchive::archiveRootObject(kit::Value::dict({{"old.jpg", "旧"}, {"n", 3}}),
                                                     beauty_color_db::nameArchivePath()));
    beauty_color_db colours;
    // Only text entries are read back; the number entry is dropped.
    EXPECT_EQ(colours.return_color_name_dic(), (material_store::TextMap{{"old.jpg", "旧"}}));
}

}  // namespace
}  // namespace razoz::test
