#include <gtest/gtest.h>

#include <string>

#include "Classes/accounts/RegViewController.h"
#include "Classes/accounts/model/AccountText.h"

namespace {

std::string repeat(const std::string& piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

}  // namespace

// The e-mail pattern retries every start of a long run of "a." up to its end; pasted into the
// form, 100 kB of it used to hold the screen for minutes. The search now gives up after a
// bounded amount of work per character and counts as no match.
TEST(AccountText, SearchWorkIsBoundedPerCharacter) {
    EXPECT_FALSE(RegViewController::checkEmail(repeat("a.", 50000)));
    EXPECT_FALSE(RegViewController::checkEmail(repeat("a.", 50000) + "@x"));

    // Real addresses and names still match, also after text the pattern does not take.
    EXPECT_TRUE(RegViewController::checkEmail("first.last+tag@mail.example.com"));
    EXPECT_TRUE(RegViewController::checkEmail(repeat("a.", 100) + "x@y me@example.com"));
    EXPECT_FALSE(RegViewController::checkEmail("me@example"));
    EXPECT_TRUE(RegViewController::checkUserName("chef_01"));
    EXPECT_FALSE(RegViewController::checkUserName("ab"));

    // Expressions that run in linear time are not cut short on long texts.
    const std::string digits(1 << 20, '1');
    EXPECT_FALSE(account_text::containsMatch(digits, "\\D"));
    EXPECT_TRUE(account_text::containsMatch(digits + "x", "\\D"));
    EXPECT_TRUE(RegViewController::checkUserName(repeat("ab ", 300000) + "abc"));
    EXPECT_FALSE(account_text::containsMatch("x", "("));
}
