// Every item the material tables seed has its thumbnail in the bundle: a strip leaves out a
// cell whose picture is missing, so a seeded key without one would vanish from its strip.
#include <gtest/gtest.h>

#include "Classes/down_load_code/database_manager/DealImageDatabase.h"
#include "Classes/down_load_code/database_manager/beauty_decorate_db.h"
#include "Classes/down_load_code/database_manager/beauty_freepuzzle_db.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Files.h"
#include "kit/graphics/Image.h"
#include "tests/down_load_code/MaterialTestSupport.h"
#include "tests/support/TempHome.h"

namespace razoz::test {
namespace {

// Constructing and dropping a DealImageDatabase in the block below is done only for what building
// it leaves in the database; the free-puzzle table needs its own create call.
TEST(MaterialThumbnails, EverySeededKeyHasAPictureInTheBundle) {
    TempHome home;
    { DealImageDatabase db; }
    beauty_freepuzzle_db::create_freepuzzle_db();
    std::vector<std::string> keys;
    // Each query opens its own connection through material::column, and the returned keys are
    // moved into one list in query order.
    auto add = [&](const std::string& sql) {
        for (auto& key : material::column(sql)) keys.push_back(std::move(key));
    };
    add("select colorImageName from colorInformation_class_1");
    add("select frameImageName from frameInformation where frameFlag = '1'");
    add("select freepuzzleImageName from freepuzzleInformation where freepuzzleFlag = '1'");
    add("select special_img from specialInformation1_2 where special_flag = '1'");
    // The six decoration tables share the column and flag names, so one query is built per table
    // name.
    for (const char* table : {"decorate_smoke_information", "decorate_words_information", "decorate_loverly_information",
                              "decorate_post_information", "decorate_beauty_puzzle_background_information",
                              "decorate_information"})
        add(std::string("select decorate_img from ") + table + " where decorate_flag = '1'");
    // kSelfKey comes from no table and is added by hand, so it is checked like the seeded keys.
    keys.push_back(beauty_puzzle_background_db::kSelfKey);
    // The sum is 128, and the final 1 is kSelfKey; a table that gains or loses a seeded row fails
    // here before any picture is looked up.
    ASSERT_EQ(keys.size(), 8u + 12u + 12u + 39u + 56u + 1u);
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        // The extension is empty because each key already carries its own, such as ".png".
        auto path = kit::Bundle::main().pathForResource(key, "");
        ASSERT_TRUE(path);
        auto bytes = kit::files::read(*path);
        ASSERT_TRUE(bytes);
        auto picture = kit::Image::decode(*bytes);
        ASSERT_TRUE(picture);
        // Every thumbnail must be exactly 100 by 100 pixels, not just decodable.
        EXPECT_EQ(picture->pixelWidth(), 100);
        EXPECT_EQ(picture->pixelHeight(), 100);
    }
}

}  // namespace
}  // namespace razoz::test
