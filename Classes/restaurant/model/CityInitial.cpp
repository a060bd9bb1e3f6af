/*
 * Maps Chinese text to pinyin initials for the city picker's index and search. The first character
 * of UTF-8 text is decoded to a UTF-16 unit and looked up in a bundled table of one byte per
 * character, and four cities are filed by hand. Search texts that start with an ASCII letter
 * compare by letter; any other text compares by substring.
 */
#include "Classes/restaurant/model/CityInitial.h"

#include <cctype>
#include <mutex>

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"

namespace {

constexpr char16_t kFirst = 0x4E00;
constexpr char16_t kLast = 0x9FA5;
// 0x9FA5 - 0x4E00 + 1 = 20902 entries of one byte each; a file of any other size is refused.
constexpr size_t kTableSize = kLast - kFirst + 1;

const std::string& table() {
    static std::once_flag once;
    static std::string letters;
    // Loaded once across threads; after a failed load the table stays empty and every lookup gives
    // '#'.
    std::call_once(once, [] {
        auto path = kit::Bundle::main().pathForResource("hanzi_initials", "dat");
        auto bytes = path ? kit::files::read(*path) : std::nullopt;
        if (bytes && bytes->size() == kTableSize) {
            letters = std::move(*bytes);
        } else {
            kit::Log::error("hanzi_initials.dat missing or of the wrong size");
        }
    });
    return letters;
}

// The first character of UTF-8 text as one UTF-16 code unit (0 when there is none).
char16_t firstCodeUnit(const std::string& utf8) {
    if (utf8.empty()) return 0;
    const auto b = [&](size_t i) { return static_cast<unsigned char>(utf8[i]); };
    const unsigned char c = b(0);
    if (c < 0x80) return c;
    if ((c & 0xE0) == 0xC0 && utf8.size() >= 2) return static_cast<char16_t>(((c & 0x1F) << 6) | (b(1) & 0x3F));
    // Example: 北 is E5 8C 97, giving 0x5000 | 0x300 | 0x17 = U+5317. A stray continuation byte or
    // a cut-short sequence also ends at 0xD800.
    if ((c & 0xF0) == 0xE0 && utf8.size() >= 3)
        return static_cast<char16_t>(((c & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F));
    // Outside the basic plane: a high surrogate, never a table character.
    return 0xD800;
}

}  // namespace

char hanziInitial(char16_t c) {
    if (c < kFirst || c > kLast) return '#';
    const std::string& letters = table();
    if (letters.size() != kTableSize) return '#';
    return letters[c - kFirst];
}

char cityInitial(const std::string& name) {
    // 长 and 重 read zhang and zhong on their own, 厦 sha; these cities read chang, chong, xia.
    if (name == "重庆" || name == "长春" || name == "长沙") return 'C';
    if (name == "厦门") return 'X';
    return static_cast<char>(std::toupper(static_cast<unsigned char>(hanziInitial(firstCodeUnit(name)))));
}

bool isLetterSearch(const std::string& text) {
    return !text.empty() && std::isalpha(static_cast<unsigned char>(text[0])) && static_cast<unsigned char>(text[0]) < 0x80;
}

bool cityMatchesSearch(const std::string& name, const std::string& text) {
    // So "c" matches 长沙 through its fixed 'C', while "cs" never matches, because an initial is one
    // letter.
    if (isLetterSearch(text)) return searchSectionTitle(text) == std::string(1, cityInitial(name));
    return name.find(text) != std::string::npos;
}

std::string searchSectionTitle(const std::string& text) {
    if (isLetterSearch(text)) {
        std::string upper = text;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return upper;
    }
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(hanziInitial(firstCodeUnit(text))))));
}
