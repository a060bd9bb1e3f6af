// Every built-in sticker of the decoration tool's four kinds has its full picture in the bundle:
// the tool places "big_" and the item's key, so a key without one gives no sticker.
#include <gtest/gtest.h>

#include "Classes/down_load_code/database_manager/DealImageDatabase.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Files.h"
#include "kit/graphics/Image.h"
#include "tests/down_load_code/MaterialTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

TEST(StickerPictures, EveryBuiltInStickerHasItsFullPicture) {
    razoz::test::TempHome home;
    { DealImageDatabase db; }
    size_t seen = 0;
    for (const char* table : {"decorate_smoke_information", "decorate_words_information", "decorate_loverly_information",
                              "decorate_post_information"}) {
        for (const auto& key : razoz::test::material::column(std::string("select decorate_img from ") + table +
                                                             " where decorate_flag = '1'")) {
            SCOPED_TRACE(key);
            ++seen;
            auto path = kit::Bundle::main().pathForResource("big_" + key, "");
            ASSERT_TRUE(path);
            auto bytes = kit::files::read(*path);
            ASSERT_TRUE(bytes);
            auto picture = kit::Image::decode(*bytes);
            ASSERT_TRUE(picture);
            EXPECT_GT(picture->pixelWidth(), 100) << "larger than its thumbnail";
        }
    }
    EXPECT_EQ(seen, 40u);
}

}  // namespace
