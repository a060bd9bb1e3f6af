// The frame, decoration, collage-background, special and free-collage tables: their loads,
// the catalogue places, and the writes the pack managers make as items are listed,
// downloaded and deleted.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "Classes/down_load_code/database_manager/DealImageDatabase.h"
#include "Classes/down_load_code/database_manager/beauty_decorate_db.h"
#include "Classes/down_load_code/database_manager/beauty_frame_db.h"
#include "Classes/down_load_code/database_manager/beauty_freepuzzle_db.h"
#include "Classes/down_load_code/database_manager/beauty_special_db.h"
#include "Classes/down_load_code/database_manager/bg_manager_db.h"
#include "Classes/down_load_code/database_manager/material_store.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/KeyedArchive.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Value.h"
#include "tests/down_load_code/MaterialTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

namespace razoz::test {
namespace {

using material::exec;
using material::one;
using material::putMaterialFile;

// home_ is a member, so it exists before SetUp, and the pass SetUp runs writes its database into
// the temporary home; every test then starts from the first-run built-ins.
class MaterialTables : public ::testing::Test {
protected:
    void SetUp() override { DealImageDatabase db; }
    TempHome home_;
};

// Builds a list of kit::Value from mixed numbers and strings, the form the catalogue lists take.
std::vector<kit::Value> values(std::initializer_list<kit::Value> list) { return list; }

TEST_F(MaterialTables, FrameFullLoadPlacesACatalogueFrame) {
    beauty_frame_db frames;
    auto places = frames.return_frame_pos_dic();
    ASSERT_EQ(places.size(), 12u);
    EXPECT_EQ(places.at("beauty_frame_sekuai1.jpg"), 0);
    EXPECT_EQ(places.at("beauty_frame_quxian10.jpg"), 11);
    // maxPosition is 12 while the highest place is 11: it reports table positions, which here
    // start at 1.
    EXPECT_EQ(frames.maxPosition(), 12);

    // The name holds a single quote and double quotes, to show they are stored as given.
    ASSERT_EQ(frames.insertFrame("f.png", "F's \"frame\"", "0b", "777", "1", "0"), 1);
    putMaterialFile("f.png");
    // "no" as text and as number; places 0 and 9999 are not kept.
    const std::vector<std::string> keys = {"f.png", "zero.png", "gone.png"};
    const auto nos = values({"2", 0, 9999});
    const auto types = values({2, "1", 1});
    frames.insert_postion_with_key(&keys, &nos, &types);
    EXPECT_EQ(one("select count(*) from frame_position"), "1");
    // Catalogue no 2 becomes place 1, so numbers count from 1; sekuai2 moves from 1 to 2 and
    // quxian10 from 11 to 12.
    frames.reset_frame_table();
    places = frames.return_frame_pos_dic();
    EXPECT_EQ(places.at("f.png"), 1);
    EXPECT_EQ(places.at("beauty_frame_sekuai1.jpg"), 0);
    EXPECT_EQ(places.at("beauty_frame_sekuai2.jpg"), 2);
    EXPECT_EQ(places.at("beauty_frame_quxian10.jpg"), 12);
    EXPECT_EQ(frames.return_frame_name_dic().at("f.png"), "F's \"frame\"");
    EXPECT_EQ(frames.return_frame_pushid_dic().at("f.png"), "777");
    // A missing list changes nothing.
    frames.insert_postion_with_key(&keys, nullptr, &types);
    EXPECT_EQ(one("select count(*) from frame_position"), "1");
}

// Each round puts the icon and the first `present` aspect files in place; the frame only gets its
// catalogue place with one file or with three or more, so rounds 0 and 2 leave it unplaced.
TEST_F(MaterialTables, FrameSaveFlagOneNeedsOneThreeFourOrFiveAspectFiles) {
    for (int present = 0; present <= 5; ++present) {
        SCOPED_TRACE(present);
        const std::string key = "a" + std::to_string(present) + ".png";
        putMaterialFile(key);
        const char* codes[] = {"11", "34", "43", "169", "916"};
        for (int i = 0; i < present; ++i) putMaterialFile(codes[i] + key);
        const std::vector<std::string> keys = {key};
        const auto nos = values({1});
        const auto types = values({1});
        beauty_frame_db frames;
        ASSERT_EQ(frames.insertFrame(key, key, "01", "1", "0", "0"), 1);
        frames.insert_postion_with_key(&keys, &nos, &types);
        frames.reset_frame_table();
        const bool placedFirst = frames.return_frame_pos_dic().at(key) == 0;
        EXPECT_EQ(placedFirst, present == 1 || present >= 3);
        // Removes this round's row, leaving only the built-ins with flag '1' for the next round.
        exec("delete from frameInformation where frameFlag = '0'");
    }
}

TEST_F(MaterialTables, FrameWritesAndTheThreeLoads) {
    beauty_frame_db frames;
    // The last argument is written to frameFlag: "4" marks a listed item, and "00", as the check
    // below shows, replaces the row.
    ASSERT_EQ(frames.insertFrame("listed.png", "L", "0c", "5", "0", "4"), 1);
    // A listed frame never replaces its row; a queued download does.
    EXPECT_EQ(frames.insertFrame("listed.png", "other", "0c", "5", "0", "4"), 0);
    EXPECT_EQ(frames.return_frame_name_dic().at("listed.png"), "L");
    EXPECT_EQ(material_store::readTextArchive(beauty_frame_db::nameArchivePath()).at("listed.png"), "L");
    EXPECT_EQ(frames.insertFrame("listed.png", "L", "0c", "5", "0", "00"), 1);
    EXPECT_EQ(one("select frameFlag from frameInformation where frameImageName = 'listed.png'"), "00");
    EXPECT_EQ(frames.updateFrame("listed.png", "2"), 1);
    EXPECT_EQ(frames.updateFrame("nothing.png", "2"), 0);
    EXPECT_EQ(frames.updateframe_for_youhu("nothing.png"), 0);

    // The three loads choose different rows: the frame table load leaves out the listed frame, the
    // pieces load includes it with five built-ins, and the all load leaves it out again with
    // places starting at 1.
    frames.return_data_from_frame_table();
    EXPECT_EQ(frames.return_frame_pos_dic().count("listed.png"), 0u);
    frames.return_data_by_pinjie();
    auto pieces = frames.return_frame_pos_dic();
    EXPECT_EQ(pieces.size(), 6u);  // five built-in frames of pieces and the new one
    EXPECT_EQ(pieces.at("beauty_frame_sekuai2.jpg"), 1);
    EXPECT_EQ(pieces.at("listed.png"), 6);
    frames.return_data_by_all();
    auto all = frames.return_frame_pos_dic();
    EXPECT_EQ(all.count("listed.png"), 0u);
    EXPECT_EQ(all.at("beauty_frame_sekuai1.jpg"), 1);
    // The all-flag map gives "0" for the listed frame, not the "2" the update set.
    EXPECT_EQ(frames._return_all_frame_flag_dic().at("listed.png"), "0");

    // After a restart the four-piece frame keeps its name though the archive lost it.
    { DealImageDatabase again; }
    beauty_frame_db later;
    later.return_data_by_pinjie();
    EXPECT_EQ(later.return_frame_name_dic().at("listed.png"), "L");

    // An empty key list deletes nothing and returns 0.
    EXPECT_EQ(later.delete_dynamic_frame({}), 0);
    EXPECT_EQ(later.delete_dynamic_frame({"listed.png", "beauty_frame_sekuai1.jpg"}), 1);
    // 12 built-ins plus listed.png minus the two deleted leaves 11, so built-in frames can be
    // deleted too.
    EXPECT_EQ(one("select count(*) from frameInformation"), "11");
}

// Each editor opening writes the same names again: an archive holding them already is the
// same file afterwards; new names, or a file that differs at all, are written.
TEST_F(MaterialTables, AnArchiveIsRewrittenOnlyWhenItsBytesWouldChange) {
    // A file whose inode stays the same has not been replaced, which is how this test tells a
    // skipped write from a rewrite.
    const std::string path = material_store::documentsFile("archive_under_test");
    auto inode = [&] {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    const material_store::TextMap names{{"a.png", "甲"}, {"b.png", "乙"}};
    ASSERT_TRUE(material_store::writeTextArchive(path, names));
    const ino_t first = inode();
    ASSERT_NE(first, ino_t(0));
    ASSERT_TRUE(material_store::writeTextArchive(path, names));
    EXPECT_EQ(inode(), first);
    EXPECT_EQ(material_store::readTextArchive(path), names);

    // Same names, other bytes (a number the text reading skips): written anew.
    const std::string other = R"({"a.png":"甲","b.png":"乙","c":1})";
    ASSERT_TRUE(kit::files::writeAtomic(path, other));
    ASSERT_TRUE(material_store::writeTextArchive(path, names));
    EXPECT_NE(*kit::files::read(path), other);
    EXPECT_EQ(material_store::readTextArchive(path), names);

    const material_store::TextMap more{{"a.png", "甲"}, {"b.png", "丙"}};
    ASSERT_TRUE(material_store::writeTextArchive(path, more));
    EXPECT_EQ(material_store::readTextArchive(path), more);
}

// A pass hands its steps one connection on its own thread only; after it, and on other
// threads, every opening is a connection of its own again.
TEST_F(MaterialTables, APassSharesOneConnectionWithItsOwnThreadOnly) {
    // An open inside a nested PassConnection gets the outer pass's connection; after both close,
    // open hands out a new connection each time.
    std::shared_ptr<kit::Database> first, nested, otherThread;
    {
        material_store::PassConnection pass;
        first = material_store::open();
        ASSERT_NE(first, nullptr);
        {
            material_store::PassConnection inner;
            nested = material_store::open();
        }
        EXPECT_EQ(material_store::open(), first);
        // Another thread opening during the pass gets a connection of its own.
        std::thread([&] { otherThread = material_store::open(); }).join();
    }
    EXPECT_EQ(nested, first);
    ASSERT_NE(otherThread, nullptr);
    EXPECT_NE(otherThread, first);
    auto after = material_store::open();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, first);
    EXPECT_NE(material_store::open(), after);
}

// Rows written with last argument "00" are removed when the next table object of that kind is
// made; a frame written with "2" stays, but a poster written with "2" is removed as well.
TEST_F(MaterialTables, ProvisionalRowsGoWithTheNextTableObject) {
    {
        beauty_frame_db frames;
        ASSERT_EQ(frames.insertFrame("queued.png", "q", "01", "1", "0", "00"), 1);
        ASSERT_EQ(frames.insertFrame("kept.png", "k", "01", "1", "0", "2"), 1);
        beauty_decorate_post posters;
        ASSERT_EQ(posters.insertdecorate("p.png", "", "00", "1", "0", "00"), 1);
        ASSERT_EQ(posters.insertdecorate("p2.png", "", "00", "1", "0", "2"), 1);
    }
    beauty_frame_db frames;
    EXPECT_EQ(one("select count(*) from frameInformation where frameImageName = 'queued.png'"), "0");
    EXPECT_EQ(one("select count(*) from frameInformation where frameImageName = 'kept.png'"), "1");
    beauty_decorate_post posters;
    EXPECT_EQ(one("select count(*) from decorate_post_information where decorate_img like 'p%.png'"), "0");
}

// All ten built-in smoke items load at places 0 to 9, and every one has a two-space name.
TEST_F(MaterialTables, DecorationLoadsAndWrites) {
    beauty_decorate_smoke smoke;
    auto places = smoke.return_decorate_pos_dic();
    ASSERT_EQ(places.size(), 10u);
    EXPECT_EQ(places.at("beauty_smoke_1.jpg"), 0);
    EXPECT_EQ(places.at("beauty_smoke_xiang.jpg"), 9);
    for (const auto& [key, name] : smoke.return_decorate_name_dic()) EXPECT_EQ(name, "  ") << key;

    ASSERT_EQ(smoke.insertdecorate("steam.png", "蒸汽", "00", "501", "0", "4"), 1);
    // The new item is written at position 10, after the built-ins.
    EXPECT_EQ(one("select decorate_pos from decorate_smoke_information where decorate_img = 'steam.png'"), "10");
    EXPECT_EQ(smoke.insertdecorate("steam.png", "", "00", "501", "0", "4"), 0);
    EXPECT_EQ(smoke.updatedecorate("steam.png"), 1);
    EXPECT_EQ(smoke.return_decorate_shishi_flag_dic().at("steam.png"), "0");
    EXPECT_EQ(smoke.updatedecorate_for_youhuo("missing.png"), 0);
    ASSERT_EQ(smoke.insertdecorate("cloud.png", "", "00", "502", "0", "4"), 1);

    // Save flag 2: the icon alone places the item; save flag 1 needs its "big_" picture too.
    putMaterialFile("steam.png");
    putMaterialFile("cloud.png");
    const std::vector<std::string> keys = {"steam.png", "cloud.png"};
    const auto nos = values({1, "3"});
    const auto types = values({2, 1});
    // steam.png has save flag 2 and no 1, so it takes place 0; cloud.png has save flag 1 but no
    // big_ picture, so it goes last at 11.
    smoke.insert_postion_with_key(&keys, &nos, &types);
    smoke.reset_decorate_table();
    places = smoke.return_decorate_pos_dic();
    EXPECT_EQ(places.at("steam.png"), 0);
    EXPECT_EQ(places.at("cloud.png"), 11);
    putMaterialFile("big_cloud.png");
    smoke.reset_decorate_table();
    // With big_cloud.png present, its no 3 becomes place 2.
    EXPECT_EQ(smoke.return_decorate_pos_dic().at("cloud.png"), 2);

    EXPECT_EQ(smoke.delete_dynamic_decorate({"steam.png", "cloud.png"}), 1);
    // Deleting both downloads leaves the ten built-ins.
    EXPECT_EQ(one("select count(*) from decorate_smoke_information"), "10");
}

// The own-photo background always takes the last place: 10 among eleven, 11 once one more
// background is added.
TEST_F(MaterialTables, CollageBackgroundsEndWithTheOwnPhoto) {
    beauty_puzzle_background_db backgrounds;
    auto places = backgrounds.return_decorate_pos_dic();
    ASSERT_EQ(places.size(), 11u);
    EXPECT_EQ(places.at("puzzlebgimage_self.jpg"), 10);
    EXPECT_EQ(backgrounds.return_decorate_flag_dic().at("puzzlebgimage_self.jpg"), "1");
    ASSERT_EQ(backgrounds.insertdecorate("bg.png", "", "00", "9", "0", "0"), 1);
    backgrounds.reset_decorate_table();
    EXPECT_EQ(backgrounds.return_decorate_pos_dic().at("puzzlebgimage_self.jpg"), 11);
}

TEST_F(MaterialTables, SpecialsLoadWithInnerPlacesAndOptions) {
    beauty_special_db specials;
    auto places = specials.return_special_pos_dic();
    // Type "0": 22 rows, so 22 places, handed out in the built-in order first (which names
    // specials of type "1" too).
    EXPECT_EQ(places.size(), 22u);
    EXPECT_EQ(places.at("beauty_special_anjiao_80.jpg"), 0);
    EXPECT_EQ(specials.return_special_name_dic().at("beauty_special_guanxian.jpg"), "光 线");
    // Option lookups take the rate_type text followed by the image name; an unknown key gives 0.
    EXPECT_EQ(specials.return_special_f_opt_dic_by_key("110beauty_special_anjiao_80.jpg"), 8);
    EXPECT_EQ(specials.return_special_t_opt_dic_by_key("1691beauty_special_blfg_80.jpg"), 75);
    EXPECT_EQ(specials.return_special_b_opt_dic_by_key("1690beauty_special_VIsForVictory.jpg"), 3);
    EXPECT_EQ(specials.return_special_b_opt_dic_by_key("999nothing"), 0);
    EXPECT_EQ(specials.maxPosition(), 22);

    // Option maps are keyed by a picture name for each aspect code, here 11 and 169.
    const beauty_special_db::OptionMap front = {{"res0_11sp.jpg", 33}, {"res0_169sp.jpg", 33}},
                                       back = {{"res0_11sp.jpg", 12}, {"res0_169sp.jpg", 4}},
                                       top = {{"res0_11sp.jpg", 50}};
    ASSERT_TRUE(specials.insert_special("sp.jpg", "S'p", "e1", "88", "0", "1", front, back, top));
    // The new special gets position 23, after the 22, with type 1; it has two option rows, one per
    // aspect code, and the key 1690sp.jpg reads back 4, the back value given for 169.
    EXPECT_EQ(one("select special_pos || special_type from specialInformation1_2 where special_img = 'sp.jpg'"), "231");
    EXPECT_EQ(one("select count(*) from special_information_info where special_img = 'sp.jpg'"), "2");
    EXPECT_EQ(specials.return_special_b_opt_dic_by_key("1690sp.jpg"), 4);
    EXPECT_FALSE(specials.insert_special("sp.jpg", "again", "e1", "88", "4", "1", front, back, top));

    // The given flag is recorded, in the table and in the archive.
    EXPECT_TRUE(specials.update_special_by_img("sp.jpg", "4"));
    EXPECT_EQ(one("select special_flag from specialInformation1_2 where special_img = 'sp.jpg'"), "4");
    EXPECT_EQ(material_store::readTextArchive(beauty_special_db::flagArchivePath()).at("sp.jpg"), "4");
    // The second key is taken as an image name, so special_pos is still there after the delete.
    EXPECT_TRUE(specials.delete_special_by_img({"sp.jpg", "x'); drop table special_pos; --"}));
    EXPECT_EQ(one("select count(*) from specialInformation1_2 where special_img = 'sp.jpg'"), "0");
    EXPECT_EQ(one("select count(*) from sqlite_master where name = 'special_pos'"), "1");
    EXPECT_EQ(material_store::readTextArchive(beauty_special_db::flagArchivePath()).count("sp.jpg"), 0u);
}

// dl.jpg has its icon and b_3 picture, icon_only.jpg has only its icon, and the 9999 place is
// skipped, so two catalogue rows are written.
TEST_F(MaterialTables, SpecialDownloadPlacesNeedTheirPictures) {
    putMaterialFile("dl.jpg");
    putMaterialFile("b_3dl.jpg");
    putMaterialFile("icon_only.jpg");
    const std::vector<std::string> keys = {"dl.jpg", "icon_only.jpg", "skipped.jpg"};
    const std::vector<int> places = {1, 2, 9999}, flags = {1, 1, 2};
    const std::vector<std::string> types = {"0", "0", "0"};
    beauty_special_db specials;
    specials.insert_special_postion_with_key(&keys, &places, &flags, &types);
    EXPECT_EQ(one("select count(*) from special_pos"), "2");
    ASSERT_TRUE(specials.insert_special("dl.jpg", "D", "00", "1", "0", "0", {}, {}, {}));
    specials.reset_special_table("0");
    EXPECT_EQ(specials.return_special_pos_dic().at("dl.jpg"), 0);
    // dl.jpg takes place 0 and the first built-in moves down to 1.
    EXPECT_EQ(specials.return_special_pos_dic().at("beauty_special_anjiao_80.jpg"), 1);
}

TEST_F(MaterialTables, FreeCollageFramesKeepTheirInfoCache) {
    beauty_freepuzzle_db::create_freepuzzle_db();
    beauty_freepuzzle_db frames;
    auto places = frames.return_freepuzzle_pos_dic();
    ASSERT_EQ(places.size(), 12u);
    EXPECT_EQ(places.at("beauty_frameOfDish.jpg"), 0);
    ASSERT_TRUE(frames.insertfreepuzzle("fp.png", "自由", "0d", "9", "0", "0"));
    EXPECT_FALSE(frames.insertfreepuzzle("fp.png", "x", "0d", "9", "0", "4"));
    // The free-collage info cache records the new frame's name and its position 13.
    auto cache = kit::KeyedArchive::unarchiveObjectWithFile(beauty_freepuzzle_db::infoCachePath());
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->find("freepuzzle_name")->find("fp.png")->asString() != nullptr, true);
    EXPECT_EQ(*cache->find("freepuzzle_pos")->find("fp.png")->asInt(), 13);
    EXPECT_TRUE(frames.updatefreepuzzle("fp.png", "2"));
    EXPECT_FALSE(frames.updatefreepuzzle_for_youhu("none.png"));
    frames.return_data_by_pinjie();
    EXPECT_EQ(frames.return_freepuzzle_pos_dic().count("fp.png"), 1u);
    EXPECT_TRUE(frames.delete_dynamic_freepuzzle({"fp.png"}));
    // An empty key list deletes nothing and gives false.
    EXPECT_FALSE(frames.delete_dynamic_freepuzzle({}));
    // The class-wide insert starts at 101 in an empty table.
    exec("delete from freepuzzleInformation");
    EXPECT_TRUE(beauty_freepuzzle_db::insertfreepuzzle("first.png", "f", "01", "1", "0"));
    // The class-wide insert writes position 101 and count 0, read back together as "1010".
    EXPECT_EQ(one("select freepuzzlePosition || freepuzzleCount from freepuzzleInformation"), "1010");
}

TEST_F(MaterialTables, BackgroundLayoutIsMadeOncePerVersion) {
    // The table starts with only its key column; the puzzle_flag and puzzle_pos columns used below
    // exist only after bg_manager_db has run.
    exec("create table if not exists puzzleInformation(puzzle_img text primary key)");
    {
        bg_manager_db backgrounds;
        backgrounds.return_data_from_puzzle_table();
        // The layout it makes is a single row with an empty image name, flag "1" and place 0.
        EXPECT_EQ(backgrounds.return_puzzle_bg_flag_dic(), (material_store::TextMap{{"", "1"}}));
        EXPECT_EQ(backgrounds.return_puzzle_bg_pos_dic(), (material_store::PlaceMap{{"", 0}}));
    }
    // The version marker file is what keeps a later object from making the layout again.
    ASSERT_TRUE(bg_manager_db::versionMarkerPath());
    EXPECT_TRUE(kit::files::exists(*bg_manager_db::versionMarkerPath()));
    exec("insert into puzzleInformation(puzzle_img, puzzle_flag, puzzle_pos) values('kept.png', '0', 1)");
    bg_manager_db again;
    // The later object leaves both rows alone: the layout row and kept.png.
    EXPECT_EQ(one("select count(*) from puzzleInformation"), "2");
}

// Listing an item that already has its row is the usual case at every catalogue read: it is
// refused as before, and no warning says so.
TEST_F(MaterialTables, ListingAnItemAgainIsNoWarning) {
    // Warnings logged while the test runs are captured, so a warning for a refused second insert
    // would fail it.
    razoz::test::LogCapture warnings(kit::Log::Level::Warning);
    beauty_frame_db frames;
    beauty_decorate_smoke smoke;
    beauty_special_db specials;
    beauty_freepuzzle_db::create_freepuzzle_db();
    beauty_freepuzzle_db puzzles;
    for (int round = 0; round < 2; ++round) {
        const bool first = round == 0;
        // Each kind accepts the first insert and refuses the second with 0 or false.
        EXPECT_EQ(frames.insertFrame("l.png", "L", "0c", "5", "0", "4"), first ? 1 : 0);
        EXPECT_EQ(smoke.insertdecorate("l.png", "", "00", "5", "0", "4"), first ? 1 : 0);
        EXPECT_EQ(specials.insert_special("l.jpg", "L", "e1", "5", "4", "1", {}, {}, {}), first);
        EXPECT_EQ(puzzles.insertfreepuzzle("l.png", "L", "0d", "5", "0", "4"), first);
    }
    EXPECT_TRUE(warnings.empty()) << warnings.lines().front();
    // The refused second insert left the first name in place.
    EXPECT_EQ(one("select frameName from frameInformation where frameImageName = 'l.png'"), "L");
}

}  // namespace
}  // namespace razoz::test
