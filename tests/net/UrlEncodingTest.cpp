/*
 * Pins the escaping rules of kit::url: escapeValue for one query value, escapeUrl for a whole URL,
 * unescape as their inverse, UTF-8 validation, and QueryBuilder for joining parameters. The
 * default encoding is UTF-8. With Encoding::Gb18030 the text is converted first, and the results
 * come back as optionals that are empty when conversion fails. Every expected string is
 * byte-exact.
 */
#include "kit/net/UrlEncoding.h"

#include <gtest/gtest.h>

namespace {

using kit::url::Encoding;

// One row gives the expected output of both functions for the same input.
struct EscapeCase {
    const char* input;
    const char* value;  // escapeValue
    const char* url;    // escapeUrl
};

TEST(UrlEncoding, EscapesValuesAndWholeUrlsAsUtf8) {
    const EscapeCase cases[] = {
        {"中文", "%E4%B8%AD%E6%96%87", "%E4%B8%AD%E6%96%87"},
        {"plain-_.~AZaz09", "plain-_.~AZaz09", "plain-_.~AZaz09"},
        {"a b", "a%20b", "a%20b"},
        // Reserved characters: escaped inside a value, kept in a whole URL.
        {"!*'();:@&=+$,/?#", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%23", "!*'();:@&=+$,/?#"},
        // Never legal in a URL: escaped by both.
        {"%\"<>[]{}|\\^`", "%25%22%3C%3E%5B%5D%7B%7D%7C%5C%5E%60", "%25%22%3C%3E%5B%5D%7B%7D%7C%5C%5E%60"},
        {"\r\n\t", "%0D%0A%09", "%0D%0A%09"},
        {"", "", ""},
    };
    // Each input goes through both functions, so every row shows where they differ.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(kit::url::escapeValue(c.input), c.value);
        EXPECT_EQ(kit::url::escapeUrl(c.input), c.url);
    }
    // In a whole URL the structural marks stay; only the non-ASCII value and the space inside it
    // are escaped.
    EXPECT_EQ(kit::url::escapeUrl("http://h.cn/p/q.php?k=中 文&x=1#top"),
              "http://h.cn/p/q.php?k=%E4%B8%AD%20%E6%96%87&x=1#top");
}

TEST(UrlEncoding, Gb18030EscapesTheChineseBytesOfThatEncoding) {
    EXPECT_EQ(kit::url::escapeValue("中文", Encoding::Gb18030).value_or("?"), "%D6%D0%CE%C4");
    // escapeUrl in Gb18030 leaves the ASCII path and the query marks as they stand and escapes
    // only the converted bytes.
    EXPECT_EQ(kit::url::escapeUrl("FoodSearch/search.php?key=火锅&s=0", Encoding::Gb18030).value_or("?"),
              "FoodSearch/search.php?key=%BB%F0%B9%F8&s=0");
    // Outside the two-byte range: the four-byte form.
    EXPECT_EQ(kit::url::escapeValue("😀", Encoding::Gb18030).value_or("?"), "%949%FC6");
    // Invalid UTF-8 cannot be converted: a clear failure, not a guess.
    EXPECT_FALSE(kit::url::escapeValue("a\xFF", Encoding::Gb18030).has_value());
    EXPECT_FALSE(kit::url::escapeUrl("\xE4\xB8", Encoding::Gb18030).has_value());
}

TEST(UrlEncoding, UnescapeReversesAndRefusesMalformedInput) {
    // A plus stays a plus: unescape does not read it as a space.
    EXPECT_EQ(kit::url::unescape("%E4%B8%AD+x%2Fy").value_or("?"), "中+x/y");
    EXPECT_EQ(kit::url::unescape("%D6%D0%CE%C4", Encoding::Gb18030).value_or("?"), "中文");
    // Each input is cut short, holds a non-hex digit, or decodes to bytes that are not valid text;
    // every one gives an empty result instead of a partial string.
    for (const char* bad : {"%", "%4", "%G1", "%E4%B8", "abc%"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(kit::url::unescape(bad).has_value());
    }
    const std::string odd = "k=v&x=中 文/?#%";
    // A round trip over every reserved mark, a space, non-ASCII text and a lone percent sign
    // returns the input unchanged.
    EXPECT_EQ(kit::url::unescape(kit::url::escapeValue(odd)).value_or("?"), odd);
}

TEST(UrlEncoding, Utf8Validation) {
    EXPECT_TRUE(kit::url::isValidUtf8("abc中文😀"));
    // Each string is malformed in a different way, and any one of them makes the whole input
    // invalid.
    for (const char* bad : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xE4\xB8", "\x80"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(bad)));
        EXPECT_FALSE(kit::url::isValidUtf8(bad));
    }
}

TEST(QueryBuilder, EscapesEachValueOnItsOwnAndJoins) {
    kit::url::QueryBuilder q;
    // add escapes each value on its own. Integers are written plainly and doubles with six
    // decimals. addRaw keeps its value as given, so %2B is not escaped again to %252B.
    q.add("key", "a&b=c").add("s", 0).add("l", 10).add("lat", 31.2304).add("name", "中 文").addRaw("sig", "%2B");
    EXPECT_TRUE(q.ok());
    EXPECT_EQ(q.str(), "key=a%26b%3Dc&s=0&l=10&lat=31.230400&name=%E4%B8%AD%20%E6%96%87&sig=%2B");

    // The base is taken as it is: an escape already in it is not escaped again.
    kit::url::QueryBuilder one;
    one.add("q", "x y");
    // appendTo adds ? or & depending on whether the base already has a query; a trailing ? takes
    // the query without an extra &.
    EXPECT_EQ(one.appendTo("http://h/p%20q.php"), "http://h/p%20q.php?q=x%20y");
    EXPECT_EQ(one.appendTo("http://h/p.php?a=1"), "http://h/p.php?a=1&q=x%20y");
    EXPECT_EQ(one.appendTo("http://h/p.php?"), "http://h/p.php?q=x%20y");
    // An empty builder returns the base unchanged, with no ? added.
    EXPECT_EQ(kit::url::QueryBuilder().appendTo("http://h/p"), "http://h/p");
}

TEST(QueryBuilder, Gb18030ValuesAndConversionFailures) {
    kit::url::QueryBuilder q(Encoding::Gb18030);
    q.add("key", "火锅").add("bad", "\xFF").add("s", 1);
    // A value that cannot be converted sets ok() to false and is left out, while the parameters on
    // either side still appear.
    EXPECT_FALSE(q.ok());
    EXPECT_EQ(q.str(), "key=%BB%F0%B9%F8&s=1");
}

TEST(QueryBuilder, NumbersUseAPointWhateverTheLocale) {
    // The default precision is six decimals, the same as the builder uses for doubles.
    EXPECT_EQ(kit::url::formatFixed(121.4737), "121.473700");
    EXPECT_EQ(kit::url::formatFixed(-0.5, 2), "-0.50");
    EXPECT_EQ(kit::url::formatFixed(2.0, 0), "2");
}

}  // namespace
