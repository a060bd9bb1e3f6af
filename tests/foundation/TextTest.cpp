/*
 * Checks kit's text helpers: the placeholder printed for a missing object, number formatting that
 * ignores the process locale, and UTF-8 validation and repair. The locale test changes
 * process-wide state and puts it back at its end, so later tests in the same process see the
 * locale they started with.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <thread>

#include "kit/foundation/Text.h"

using namespace kit;

TEST(Text, MissingObjectText) {
    EXPECT_EQ(kNullText, "(null)");
    std::string uid = "42";
    EXPECT_EQ(text::orNull(&uid), "42");
    EXPECT_EQ(text::orNull(static_cast<const std::string*>(nullptr)), "(null)");
    EXPECT_EQ(text::orNull(std::optional<std::string>("")), "");
    EXPECT_EQ(text::orNull(std::nullopt), "(null)");
}

TEST(Text, NumbersUseThePointWhateverTheProcessLocale) {
    // A locale with a decimal comma, when the machine has one; the check holds either way.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The string setlocale returns may be overwritten by the next setlocale call, so it is copied
    // before any locale is changed.
    std::string saved = previous ? previous : "C";
    // The French locale is tried only when the German one is missing; comma stays false when
    // neither is installed.
    bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    EXPECT_EQ(text::fixed(31.2304), "31.230400");
    EXPECT_EQ(text::fixed(1362139200.123456789, 6), "1362139200.123457");
    EXPECT_EQ(text::fixed(2.5, 0), "2");  // an exact tie goes to even, as printf does
    // The double nearest -0.05 lies just below it (about -0.0500000000000000028), so it rounds to
    // -0.1 rather than to the even -0.0.
    EXPECT_EQ(text::fixed(-0.05, 1), "-0.1");
    EXPECT_EQ(text::formatC("%0.0f|%d|%lf|%s", 1362139200123456.0, -7, 121.4737, "x"),
              "1362139200123456|-7|121.473700|x");
    EXPECT_EQ(text::shortest(0.1), "0.1");
    EXPECT_EQ(text::shortest(1e21), "1e+21");
    // Zero padding to width 300 makes every character but the last a '0', so the size and the
    // final '5' show that nothing was cut off.
    std::string longText = text::formatC("%0300d", 5);
    EXPECT_EQ(longText.size(), 300u);
    EXPECT_EQ(longText.back(), '5');
    std::setlocale(LC_NUMERIC, saved.c_str());
    if (!comma) GTEST_LOG_(INFO) << "no decimal-comma locale installed; checked under the C locale only";
}

TEST(Text, Utf8CheckAndFixUp) {
    struct Case {
        std::string in;
        bool valid;
        std::string fixed;
    };
    // The three bytes fixUtf8 puts in place of each byte it rejects; every case below is traced
    // byte by byte, so a two-byte overlong form becomes two copies of it.
    const std::string bad = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"", true, ""},
        {"plain ascii", true, "plain ascii"},
        {"美食 ok", true, "美食 ok"},
        {"\xF0\x9F\x8D\x9C", true, "\xF0\x9F\x8D\x9C"},  // 4-byte (noodles)
        {"a\xFFz", false, "a" + bad + "z"},
        {"\xC0\xAF", false, bad + bad},                     // overlong "/"
        {"\xED\xA0\x80", false, bad + bad + bad},           // a surrogate
        {"\xF4\x90\x80\x80", false, bad + bad + bad + bad},  // beyond U+10FFFF
        {"\xE7\xBE", false, bad + bad},                     // cut short at the end
        {"\xE7\xBE" "x", false, bad + bad + "x"},
    };
    // The third check holds for every case: whatever fixUtf8 returns must itself pass isValidUtf8.
    for (const auto& c : cases) {
        EXPECT_EQ(text::isValidUtf8(c.in), c.valid) << c.in;
        EXPECT_EQ(text::fixUtf8(c.in), c.fixed) << c.in;
        EXPECT_TRUE(text::isValidUtf8(text::fixUtf8(c.in)));
    }
}
