#include <gtest/gtest.h>

#include "Classes/widgets/StringHelper.h"
#include "Classes/widgets/VexaUtils.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "tests/support/TempHome.h"

namespace {

class VexaUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { kit::Settings::shared().set(kit::Settings::kTokenSalt, kSalt); }
    razoz::test::TempHome home;
    static constexpr const char* kSalt = "S4lt";
};

}  // namespace

TEST_F(VexaUtilsTest, LoginStateFollowsTheUidDefault) {
    auto& defaults = kit::UserDefaults::standard();
    EXPECT_FALSE(VexaUtils::loginId());
    EXPECT_FALSE(VexaUtils::isLogin());

    defaults.setString("vexa_uid", "");
    ASSERT_TRUE(VexaUtils::loginId());
    EXPECT_EQ(*VexaUtils::loginId(), "");
    EXPECT_FALSE(VexaUtils::isLogin());

    defaults.setString("vexa_uid", "10086");
    EXPECT_EQ(VexaUtils::loginId().value_or(""), "10086");
    EXPECT_TRUE(VexaUtils::isLogin());

    // A number stored by mistake is not a user number text.
    defaults.setInteger("vexa_uid", 10086);
    EXPECT_FALSE(VexaUtils::isLogin());
}

TEST_F(VexaUtilsTest, TokensHashFieldsInRecipeOrderThenTheSalt) {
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
    for (const auto& c : cases) {
        EXPECT_EQ(c.token, md5(c.hashedText)) << c.name;
        EXPECT_EQ(c.token.size(), 32u) << c.name;
    }
    EXPECT_NE(VexaUtils::tokenOfDeleteMessage("7", "9"), md5("79S4lt"));
    // Same fields in the same order give the same token whatever the recipe.
    EXPECT_EQ(VexaUtils::tokenOfRegister("x", "y"), VexaUtils::tokenOfCancelPush("x", "y"));
}

TEST_F(VexaUtilsTest, SaltComesFromTheSettings) {
    auto before = VexaUtils::tokenOfRegister("a", "b");
    kit::Settings::shared().set(kit::Settings::kTokenSalt, "other");
    EXPECT_EQ(VexaUtils::TokenSalt(), "other");
    EXPECT_NE(VexaUtils::tokenOfRegister("a", "b"), before);
    EXPECT_EQ(VexaUtils::tokenOfRegister("a", "b"), StringHelper::md5("abother"));
}
