/*
 * Checks VexaUtils against fixed expectations: the login state read from the "vexa_uid" user
 * default, request tokens as the MD5 hex of their fields followed by the salt in the shared
 * settings, and rotateImage on a numbered 3 x 2 picture. The fixture sets the salt before each
 * test, so every expected hash text ends in kSalt. The rotation tests use plain TEST and take no
 * salt.
 */
#include <gtest/gtest.h>

#include "Classes/base/StringHelper.h"
#include "Classes/base/VexaUtils.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "tests/support/TempHome.h"

namespace {

class VexaUtilsTest : public ::testing::Test {
protected:
    // Runs before each fixture test, so the "other" salt set by SaltComesFromTheSettings does not
    // carry over into the next test.
    void SetUp() override { kit::Settings::shared().set(kit::Settings::kTokenSalt, kSalt); }
    razoz::test::TempHome home;
    // Every hashed text in the token cases ends with these four characters.
    static constexpr const char* kSalt = "S4lt";
};

}  // namespace

TEST_F(VexaUtilsTest, LoginStateFollowsTheUidDefault) {
    auto& defaults = kit::UserDefaults::standard();
    // Nothing is stored under the key yet, so loginId has no value at all, which differs from the
    // empty string stored below.
    EXPECT_FALSE(VexaUtils::loginId());
    EXPECT_FALSE(VexaUtils::isLogin());

    // An empty uid is still a stored value: loginId holds "", yet isLogin stays false.
    defaults.setString("vexa_uid", "");
    ASSERT_TRUE(VexaUtils::loginId());
    EXPECT_EQ(*VexaUtils::loginId(), "");
    EXPECT_FALSE(VexaUtils::isLogin());

    defaults.setString("vexa_uid", "10086");
    EXPECT_EQ(VexaUtils::loginId().value_or(""), "10086");
    EXPECT_TRUE(VexaUtils::isLogin());

    // A user number stored as a number still counts; other kinds of value do not.
    defaults.setInteger("vexa_uid", 10087);
    // The integer 10087 comes back as its decimal text.
    EXPECT_EQ(VexaUtils::loginId().value_or(""), "10087");
    EXPECT_TRUE(VexaUtils::isLogin());
    // A bool under the same key makes isLogin false.
    defaults.setBool("vexa_uid", true);
    EXPECT_FALSE(VexaUtils::isLogin());
}

TEST_F(VexaUtilsTest, TokensHashFieldsInRecipeOrderThenTheSalt) {
    // Digest::md5Hex computes the expected values apart from the VexaUtils code under test.
    auto md5 = [](const std::string& s) { return kit::Digest::md5Hex(s); };
    struct Case {
        const char* name;
        std::string token;
        std::string hashedText;
    } cases[] = {
        {"delete message: user id first", VexaUtils::tokenOfDeleteMessage("7", "9"), "97S4lt"},
        {"post status", VexaUtils::tokenOfPostStatus("1", "22", "好吃"), "122好吃S4lt"},
        {"register", VexaUtils::tokenOfRegister("a@b.c", "pw"), "a@b.cpwS4lt"},
        {"cancel push", VexaUtils::tokenOfCancelPush("ABCD", "5"), "ABCD5S4lt"},
        {"delete status", VexaUtils::tokenOfDeleteStatus("9", "301"), "9301S4lt"},
    };
    // Each token must equal the MD5 of its fields joined with no separator, then "S4lt". MD5 in
    // hex is always 32 characters.
    for (const auto& c : cases) {
        EXPECT_EQ(c.token, md5(c.hashedText)) << c.name;
        EXPECT_EQ(c.token.size(), 32u) << c.name;
    }
    // tokenOfDeleteMessage("7", "9") hashes its second argument first ("97S4lt"), so the plain
    // argument order gives another token.
    EXPECT_NE(VexaUtils::tokenOfDeleteMessage("7", "9"), md5("79S4lt"));
    // Same fields in the same order give the same token whatever the recipe.
    EXPECT_EQ(VexaUtils::tokenOfRegister("x", "y"), VexaUtils::tokenOfCancelPush("x", "y"));
}

TEST_F(VexaUtilsTest, SaltComesFromTheSettings) {
    // This token is made with the fixture salt, before the setting changes.
    auto before = VexaUtils::tokenOfRegister("a", "b");
    kit::Settings::shared().set(kit::Settings::kTokenSalt, "other");
    // TokenSalt reads the setting when called, so the new salt applies to the very next token.
    EXPECT_EQ(VexaUtils::TokenSalt(), "other");
    EXPECT_NE(VexaUtils::tokenOfRegister("a", "b"), before);
    // Fields "a" and "b" with salt "other" hash the text "abother", and StringHelper::md5 must
    // give the same hex.
    EXPECT_EQ(VexaUtils::tokenOfRegister("a", "b"), StringHelper::md5("abother"));
}

namespace {

// A 3 x 2 picture whose pixels are numbered 1..6 in their red byte, row by row from the top.
kit::ImagePtr numbered(kit::ImageOrientation orientation = kit::ImageOrientation::Up) {
    std::vector<uint8_t> px;
    // The red byte i * 40 gives 40, 80, …, 240, all distinct and within a byte. Alpha 255 keeps
    // the premultiplied bytes equal to the input.
    for (int i = 1; i <= 6; ++i) px.insert(px.end(), {uint8_t(i * 40), 0, 0, 255});
    return kit::Image::createRGBA(3, 2, px)->withScaleAndOrientation(1, orientation);
}

// The red bytes row by row, as pixel numbers.
std::vector<int> numbers(const kit::ImagePtr& image) {
    std::vector<int> out;
    auto bytes = image->rgbaPremultipliedBytes();
    // (red + 20) / 40 turns a byte back into its number with rounding, e.g. 200 gives 220 / 40 =
    // 5.
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) out.push_back((bytes[i] + 20) / 40);
    return out;
}

}  // namespace

TEST(VexaUtilsRotateTest, EachNumberTurnsOrMirrorsTheWholePicture) {
    // 1 2 3
    // 4 5 6
    struct {
        int type;
        int width;
        std::vector<int> expected;
    } cases[] = {
        {1, 3, {1, 2, 3, 4, 5, 6}},
        {2, 3, {3, 2, 1, 6, 5, 4}},
        {3, 3, {6, 5, 4, 3, 2, 1}},
        {4, 3, {4, 5, 6, 1, 2, 3}},
        {5, 2, {1, 4, 2, 5, 3, 6}},
        {6, 2, {4, 1, 5, 2, 6, 3}},
        {7, 2, {6, 3, 5, 2, 4, 1}},
        {8, 2, {3, 6, 2, 5, 1, 4}},
    };
    // Types 1 to 4 keep the width of 3 (identity, mirror, half turn, flip). Types 5 to 8 swap the
    // axes to width 2, e.g. type 5 reads the picture column by column as 1 4 2 5 3 6.
    for (const auto& c : cases) {
        auto out = VexaUtils::rotateImage(numbered(), c.type);
        ASSERT_TRUE(out) << c.type;
        EXPECT_EQ(out->pixelWidth(), c.width) << c.type;
        EXPECT_EQ(numbers(out), c.expected) << c.type;
    }
    // Any type outside 1..8, and a null picture, give no image.
    for (int bad : {0, 9, -1}) EXPECT_FALSE(VexaUtils::rotateImage(numbered(), bad));
    EXPECT_FALSE(VexaUtils::rotateImage(nullptr, 1));
}

TEST(VexaUtilsRotateTest, UprightRedrawKeepsFullSize) {
    // With no type given, a picture tagged Right is redrawn into upright pixels 2 wide and 3 tall,
    // and is tagged Up.
    auto out = VexaUtils::rotateImage(numbered(kit::ImageOrientation::Right));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->orientation(), kit::ImageOrientation::Up);
    EXPECT_EQ(out->pixelWidth(), 2);
    EXPECT_EQ(out->pixelHeight(), 3);
    // A 1200 x 900 picture keeps its width, so the upright redraw does not scale large pictures
    // down.
    auto big = kit::Image::createRGBA(1200, 900, std::vector<uint8_t>(1200 * 900 * 4, 255));
    EXPECT_EQ(VexaUtils::rotateImage(big)->pixelWidth(), 1200);
}
