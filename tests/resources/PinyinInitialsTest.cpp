// The pinyin-initial table of the city search ("hanzi_initials.dat"): one lower-case
// letter per code point from U+4E00 to U+9FA5, read from ICU's transliteration.
#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <cctype>
#include <set>

#include "tests/resources/BundleFiles.h"

using razoz::test::bundlePath;
using razoz::test::Db;

namespace {

constexpr char32_t kFirst = 0x4E00;
constexpr char32_t kLast = 0x9FA5;

class PinyinInitials : public ::testing::Test {
protected:
    void SetUp() override {
        auto file = razoz::test::readWhole(bundlePath("hanzi_initials.dat"));
        ASSERT_TRUE(file.has_value());
        table = std::move(*file);
        ASSERT_EQ(table.size(), static_cast<size_t>(kLast - kFirst + 1));
    }

    // The table's letter for a code point, '#' outside the table.
    char letter(char32_t c) const { return c >= kFirst && c <= kLast ? table[c - kFirst] : '#'; }

    static std::u32string codePoints(const std::string& utf8) {
        const icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
        std::u32string out;
        for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) out.push_back(text.char32At(i));
        return out;
    }

    // Upper-cased letters of every character of a name.
    std::string initials(const std::string& name) const {
        std::string out;
        for (char32_t c : codePoints(name)) out.push_back(static_cast<char>(std::toupper(letter(c))));
        return out;
    }

    // The city search's initial: its fixed cities, else the first character's letter.
    std::string cityInitial(const std::string& name) const {
        if (name == "重庆" || name == "长春" || name == "长沙") return "C";
        if (name == "厦门") return "X";
        return initials(name).substr(0, 1);
    }

    std::string table;
};

TEST_F(PinyinInitials, HoldsOnlyLettersThatBeginASyllable) {
    std::set<char> seen;
    for (size_t i = 0; i < table.size(); ++i) {
        const char c = table[i];
        ASSERT_TRUE(c >= 'a' && c <= 'z') << "byte " << i << " is " << static_cast<int>(c);
        seen.insert(c);
    }
    // No pinyin syllable starts with i, u or v; every other letter starts some.
    EXPECT_EQ(seen.count('i') + seen.count('u') + seen.count('v'), 0u);
    EXPECT_EQ(seen.size(), 23u);
}

TEST_F(PinyinInitials, GivesTheFirstLetterOfTheReading) {
    const std::vector<std::pair<std::string, char>> cases = {
        {"一", 'y'}, {"龥", 'y'}, {"上", 's'}, {"海", 'h'}, {"北", 'b'}, {"京", 'j'}, {"广", 'g'},
        {"州", 'z'}, {"深", 's'}, {"圳", 'z'}, {"成", 'c'}, {"都", 'd'}, {"西", 'x'}, {"安", 'a'},
        {"武", 'w'}, {"汉", 'h'}, {"门", 'm'}, {"欧", 'o'}, {"福", 'f'}, {"昆", 'k'}, {"拉", 'l'},
        {"宁", 'n'}, {"贵", 'g'}, {"青", 'q'}, {"日", 'r'}, {"天", 't'}, {"佛", 'f'}, {"珠", 'z'},
    };
    for (const auto& [text, expected] : cases) {
        const auto points = codePoints(text);
        ASSERT_EQ(points.size(), 1u) << text;
        EXPECT_EQ(letter(points[0]), expected) << text;
    }
    EXPECT_EQ(letter(U'0'), '#');
    EXPECT_EQ(letter(U'g'), '#');
    EXPECT_EQ(letter(0x4DFF), '#');
    EXPECT_EQ(letter(0x9FA6), '#');
}

TEST_F(PinyinInitials, NamesReadLetterByLetter) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"上海", "SH"}, {"北京", "BJ"}, {"广州", "GZ"}, {"深圳", "SZ"},     {"杭州", "HZ"},
        {"成都", "CD"}, {"西安", "XA"}, {"南京", "NJ"}, {"武汉", "WH"},     {"哈尔滨", "HEB"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(initials(name), expected) << name;
}

TEST_F(PinyinInitials, PolyphonicCharactersTakeIcusSingleCharacterReading) {
    // ICU reads 重 as zhong, 长 as zhang and 厦 as sha; the city search therefore fixes
    // 重庆, 长春 and 长沙 to C and 厦门 to X itself.
    EXPECT_EQ(initials("重"), "Z");
    EXPECT_EQ(initials("长"), "Z");
    EXPECT_EQ(initials("厦"), "S");
    EXPECT_EQ(cityInitial("重庆"), "C");
    EXPECT_EQ(cityInitial("长春"), "C");
    EXPECT_EQ(cityInitial("厦门"), "X");
}

TEST_F(PinyinInitials, CatalogueCitiesFileUnderTheInitialOfTheirName) {
    // Initials of the cities' customary readings.
    const std::map<std::string, std::string> reading = {
        {"北京", "B"}, {"天津", "T"}, {"上海", "S"}, {"石家庄", "S"}, {"郑州", "Z"}, {"哈尔滨", "H"},
        {"长春", "C"}, {"沈阳", "S"}, {"大连", "D"}, {"济南", "J"},   {"青岛", "Q"}, {"南京", "N"},
        {"无锡", "W"}, {"苏州", "S"}, {"合肥", "H"}, {"太原", "T"},   {"西安", "X"}, {"兰州", "L"},
        {"杭州", "H"}, {"宁波", "N"}, {"南昌", "N"}, {"武汉", "W"},   {"长沙", "C"}, {"贵阳", "G"},
        {"成都", "C"}, {"昆明", "K"}, {"南宁", "N"}, {"桂林", "G"},   {"广州", "G"}, {"深圳", "S"},
        {"佛山", "F"}, {"珠海", "Z"}, {"东莞", "D"}, {"福州", "F"},   {"厦门", "X"}, {"海口", "H"},
        {"三亚", "S"}, {"香港", "X"}, {"重庆", "C"},
    };
    Db db(bundlePath("food.sqlite"));
    const auto names = db.column("SELECT * FROM fd_all_city", "name");
    ASSERT_FALSE(names.empty());
    std::vector<std::string> misfiled;
    for (const auto& name : names) {
        auto it = reading.find(name);
        ASSERT_NE(it, reading.end()) << "no reading listed for " << name;
        if (cityInitial(name) != it->second) misfiled.push_back(name);
    }
    EXPECT_TRUE(misfiled.empty()) << misfiled.front();
}

TEST_F(PinyinInitials, TheFriendDatabaseCarriesTheSameTable) {
    Db db(bundlePath("zoraz_friends.sqlite3"));
    EXPECT_EQ(db.column("SELECT letters FROM friend_sort_initials", "letters"), std::vector<std::string>{table});
}

}  // namespace
