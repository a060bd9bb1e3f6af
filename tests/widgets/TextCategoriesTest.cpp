/*
 * Pins down the string and data helpers with direct input and output cases: hashing, reading
 * numbers out of text, truncation, search, IDs and nonces, hex output, markup escaping, and
 * percent and backslash escapes. Most tests are tables whose rows print their input on failure, so
 * each row reads as a small rule about one edge case such as an embedded NUL, overflow, a
 * too-short limit or a malformed escape.
 */
#include <gtest/gtest.h>

#include <set>

#include "Classes/base/DataHelper.h"
#include "Classes/base/StringHelper.h"
#include "Classes/base/StringUrlEncoding.h"
#include "Classes/base/StringZRExtend.h"
#include "kit/foundation/Clock.h"

using namespace std::string_literals;

TEST(StringHelperTest, Md5IsLowerHexOfTheBytesBeforeAnyNul) {
    EXPECT_EQ(StringHelper::md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(StringHelper::md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // Hashing stops at the first NUL, so anything after it is ignored and a leading NUL hashes
    // like empty text.
    EXPECT_EQ(StringHelper::md5("abc\0def"s), StringHelper::md5("abc"));
    EXPECT_EQ(StringHelper::md5("\0abc"s), StringHelper::md5(""));
    // Non-ASCII input still yields 32 lower-case hex digits.
    EXPECT_EQ(StringHelper::md5("中文").size(), 32u);
}

TEST(StringHelperTest, NumbersReadOutOfText) {
    // Every non-digit is skipped, so 1a2b3 reads as 123 and a minus sign is dropped like any other
    // non-digit.
    EXPECT_EQ(StringHelper::unsignedLongLongValue("1a2b3"), 123u);
    EXPECT_EQ(StringHelper::unsignedLongLongValue(""), 0u);
    EXPECT_EQ(StringHelper::unsignedLongLongValue("-4 5"), 45u);
    // Wraps at 64 bits rather than stopping.
    EXPECT_EQ(StringHelper::unsignedLongLongValue("18446744073709551616"), 0u);

    struct {
        const char* text;
        long long value;
    } cases[] = {
        {"  42abc", 42},
        {"-17", -17},
        {"+8", 8},
        {"abc", 0},
        {"", 0},
        {"99999999999999999999", LLONG_MAX},
        {"-99999999999999999999", LLONG_MIN},
        {"4294967297", 4294967297LL},
    };
    // longLongValue takes leading spaces and an optional sign and stops at the first non-digit;
    // past range it clamps to LLONG_MAX or LLONG_MIN instead of wrapping.
    for (const auto& c : cases) EXPECT_EQ(StringHelper::longLongValue(c.text), c.value) << c.text;
    // 4294967297 is 2^32 + 1, so keeping the low 32 bits leaves 1.
    EXPECT_EQ(StringHelper::longValue("4294967297"), 1);  // the low 32 bits
    EXPECT_EQ(StringHelper::digitValue(u'7'), 7u);
    EXPECT_EQ(StringHelper::digitValue(u'a'), 10u);
    // Only ASCII 0 to 9 count as digits; a letter and a digit from another script both give 10.
    EXPECT_EQ(StringHelper::digitValue(u'٣'), 10u);
}

TEST(StringHelperTest, TruncationKeepsStartEndOrBothEnds) {
    const std::string ten = "abcdefghij";
    // Direction 2 keeps the start, 0 the end and 1 both ends; the three-dot ellipsis counts
    // against the length, so 8 keeps 5 characters.
    struct {
        int direction;
        size_t length;
        std::string expected;
    } cases[] = {
        {2, 8, "abcde..."},
        {0, 8, "...fghij"},
        {1, 8, "ab...ghij"},  // even length: one more than asked
        {1, 7, "a...hij"},
        {2, 10, ten},
        {2, 20, ten},
        {7, 8, "abcde..."},  // any other direction cuts the end
    };
    // Both ends with length 7: 7 - 3 = 4 kept, one from the front and three from the back, giving
    // a...hij.
    for (const auto& c : cases)
        EXPECT_EQ(StringHelper::stringByTruncatingToLength(ten, c.length, c.direction), c.expected)
            << "direction " << c.direction << " length " << c.length;
    // The default direction cuts the end, like direction 2.
    EXPECT_EQ(StringHelper::stringByTruncatingToLength(ten, 8), "abcde...");
    // A one-character ellipsis leaves room for 4 - 1 = 3 characters.
    EXPECT_EQ(StringHelper::stringByTruncatingToLength(ten, 4, 2, "…"), "abc…");
    // Counted in characters: never splits a Chinese character.
    EXPECT_EQ(StringHelper::stringByTruncatingToLength("好吃的北京烤鸭", 5), "好吃...");
    // Shorter than the ellipsis: no crash, only the ellipsis.
    EXPECT_EQ(StringHelper::stringByTruncatingToLength(ten, 1, 2), "...");
}

TEST(StringHelperTest, ContainsIsCaseInsensitiveByDefault) {
    EXPECT_TRUE(StringHelper::containsString("Razoz Food", "FOOD"));
    // Passing 0 as options turns off the default case-insensitive flag.
    EXPECT_FALSE(StringHelper::containsString("Razoz Food", "FOOD", 0));
    // An anchored search matches only at the start, so raz matches while food, later in the text,
    // does not.
    EXPECT_TRUE(StringHelper::containsString("Razoz Food", "raz", StringHelper::CaseInsensitiveSearch |
                                                                        StringHelper::AnchoredSearch));
    EXPECT_FALSE(StringHelper::containsString("Razoz Food", "food", StringHelper::AnchoredSearch));
    EXPECT_TRUE(StringHelper::containsString("北京烤鸭", "烤鸭"));
    // An empty needle never counts as found.
    EXPECT_FALSE(StringHelper::containsString("abc", ""));
}

TEST(StringHelperTest, IdsAndNonces) {
    kit::ManualClock clock;  // the same microsecond for every call
    std::set<std::string> ids;
    for (int i = 0; i < 20; ++i) {
        auto id = StringHelper::createUUID();
        // IDs contain digits only.
        EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;
        // Every ID shares the same leading digits while the manual clock stands still, so any
        // difference must come from what follows.
        EXPECT_EQ(id.rfind("1362139200000000", 0), 0u) << id;
        ids.insert(id);
    }
    // More than 15 distinct out of 20 allows for rare repeats in the random tail.
    EXPECT_GT(ids.size(), 15u);  // only the random part differs

    auto nonce = StringHelper::generateNonce();
    EXPECT_EQ(nonce.size(), 32u);
    // The nonce is 32 upper-case hex digits and differs between calls.
    EXPECT_EQ(nonce.find_first_not_of("0123456789ABCDEF"), std::string::npos) << nonce;
    EXPECT_NE(nonce, StringHelper::generateNonce());

    // Groups by threes from the right with commas, up to the full 64-bit maximum.
    auto grouped = StringHelper::stringWithFormattedUnsignedInteger(1234567);
    EXPECT_EQ(grouped, "1,234,567");
    EXPECT_EQ(StringHelper::stringWithFormattedUnsignedInteger(18446744073709551615ull), "18,446,744,073,709,551,615");
}

TEST(DataHelperTest, UpperHexTwoPerByte) {
    EXPECT_EQ(DataHelper::stringWithHexBytes(""), "");
    // Each byte becomes two upper-case hex digits, zero bytes included; the s suffix keeps the
    // leading NUL in the input.
    EXPECT_EQ(DataHelper::stringWithHexBytes("\x00\x0f\xa0\xff"s), "000FA0FF");
}

TEST(StringUrlEncodingTest, EscapesEverythingButWellFormedLinks) {
    struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&apos;f"},
        {"&lt;", "&amp;lt;"},
        {"看 <a href=\"http://x.cn/1\">链接</a> 和 1<2",
         "看 <a href=\"http://x.cn/1\">链接</a> 和 1&lt;2"},
        // Two links on one line stay two links; the text between is escaped.
        {"<a href=\"user://9\">A</a> & <a href=\"keyword://面\">B</a>",
         "<a href=\"user://9\">A</a> &amp; <a href=\"keyword://面\">B</a>"},
        // Not links: a script target, markup inside, a tag that is not a link, no closing tag.
        {"<a href=\"javascript:alert(1)\">x</a>", "&lt;a href=&quot;javascript:alert(1)&quot;&gt;x&lt;/a&gt;"},
        {"<a href=\"http://x\"><img src=y></a>",
         "&lt;a href=&quot;http://x&quot;&gt;&lt;img src=y&gt;&lt;/a&gt;"},
        {"<a onclick=\"f()\" href=\"http://x\">x</a>",
         "&lt;a onclick=&quot;f()&quot; href=&quot;http://x&quot;&gt;x&lt;/a&gt;"},
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"<a href=\"http://x\">open", "&lt;a href=&quot;http://x&quot;&gt;open"},
    };
    // The characters & < > " ' become entities, and existing entities are escaped again (&lt;
    // becomes &amp;lt;). An a tag survives only whole: a lone href whose target has a scheme
    // followed by //, plain text inside and a closing tag. Any other shape is escaped character by
    // character, and the text between two kept tags is still escaped.
    for (const auto& c : cases) EXPECT_EQ(StringUrlEncoding::UrlEncodedString(c.text), c.expected) << c.text;
}

TEST(StringZRExtendTest, EncodeUnicodeEscapesReservedCharactersOnce) {
    struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"abcXYZ019-._~", "abcXYZ019-._~"},
        {"a b", "a%20b"},
        {"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
        {"烤鸭", "%E7%83%A4%E9%B8%AD"},
        {"%E7%83%A4%E9%B8%AD", "%E7%83%A4%E9%B8%AD"},  // already escaped: not escaped twice
        {"100%", "100%25"},
        {"%zz", "%25zz"},
        {"%FF", "%25FF"},  // not UTF-8 once decoded: the text is escaped as it stands
    };
    // Letters, digits and -._~ stay; every other byte is percent-escaped in upper-case hex. Text
    // that already decodes to valid UTF-8 is left as it is, while a lone %, a bad escape or bytes
    // that are not UTF-8 once decoded get the % itself escaped to %25.
    for (const auto& c : cases) EXPECT_EQ(StringZRExtend::encodeUnicode(c.text), c.expected) << c.text;
}

TEST(StringZRExtendTest, DecodeUnicodeAndTrim) {
    EXPECT_EQ(StringZRExtend::decodeUnicode("\\u70e4\\u9e2d"), "烤鸭");
    EXPECT_EQ(StringZRExtend::decodeUnicode("say \"hi\" \\u0041"), "say \"hi\" A");
    EXPECT_EQ(StringZRExtend::decodeUnicode("a\\nb"), "a\nb");
    // A doubled backslash before r and n still leaves a single newline.
    EXPECT_EQ(StringZRExtend::decodeUnicode("a\\\\r\\\\nb"), "a\nb");
    // A surrogate pair joins into one character outside the basic plane.
    EXPECT_EQ(StringZRExtend::decodeUnicode("\\ud83d\\ude00"), "😀");
    EXPECT_EQ(StringZRExtend::decodeUnicode("plain 文字"), "plain 文字");
    // Escapes that do not read: the text as it came.
    EXPECT_EQ(StringZRExtend::decodeUnicode("bad\\"), "bad\\");
    EXPECT_EQ(StringZRExtend::decodeUnicode("\\uzz"), "\\uzz");

    // Trimming removes ASCII whitespace and the ideographic space U+3000 from both ends and keeps
    // the inner space.
    EXPECT_EQ(StringZRExtend::trim(" \t\n 好 吃 \r\n\u3000"), "好 吃");
    EXPECT_EQ(StringZRExtend::trim(" \n "), "");
}
