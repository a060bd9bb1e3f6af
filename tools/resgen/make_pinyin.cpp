// Writes the pinyin-initial table of the city search.
//
//   resgen_pinyin OUTPUT
//
// Format of OUTPUT: exactly 20,902 bytes, no header and no line end. Byte i is the
// lower-case first letter (a..z) of the Mandarin reading of code point U+4E00 + i, for
// U+4E00..U+9FA5; a reader indexes it with (code point - 0x4E00) and gives '#' outside
// that range itself.
//
// Readings come from ICU's "Han-Latin; Latin-ASCII" transliteration, one character at a
// time, so a polyphonic character gets ICU's single-character reading (重 zhong, 长 zhang,
// 厦 sha). The few characters the transliterator has no reading for take the bucket of
// ICU's Chinese alphabetic index (pinyin order) instead.
#include <unicode/alphaindex.h>
#include <unicode/translit.h>
#include <unicode/uclean.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr UChar32 kFirst = 0x4E00;
constexpr UChar32 kLast = 0x9FA5;

char lowerLetter(UChar c) {
    if (c >= u'a' && c <= u'z') return static_cast<char>(c);
    if (c >= u'A' && c <= u'Z') return static_cast<char>(c - u'A' + 'a');
    return 0;
}

// The letter of the index bucket a character falls in, or 0 when it is not A..Z.
char indexLetter(icu::AlphabeticIndex& index, UChar32 c) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t bucket = index.getBucketIndex(icu::UnicodeString(c), status);
    if (U_FAILURE(status)) return 0;
    index.resetBucketIterator(status);
    while (U_SUCCESS(status) && index.nextBucket(status)) {
        if (index.getBucketIndex() != bucket) continue;
        const icu::UnicodeString& label = index.getBucketLabel();
        return label.length() == 1 ? lowerLetter(label.charAt(0)) : 0;
    }
    return 0;
}

std::string buildTable() {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> toLatin(
        icu::Transliterator::createInstance("Han-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    if (U_FAILURE(status) || !toLatin) {
        std::fprintf(stderr, "resgen_pinyin: no Han-Latin transliterator: %s\n", u_errorName(status));
        return {};
    }
    icu::AlphabeticIndex index(icu::Locale("zh"), status);
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "resgen_pinyin: no Chinese alphabetic index: %s\n", u_errorName(status));
        return {};
    }

    std::string table;
    table.reserve(kLast - kFirst + 1);
    for (UChar32 c = kFirst; c <= kLast; ++c) {
        icu::UnicodeString text(c);
        toLatin->transliterate(text);
        char letter = text.isEmpty() ? 0 : lowerLetter(text.charAt(0));
        if (!letter) letter = indexLetter(index, c);
        if (!letter) {
            std::fprintf(stderr, "resgen_pinyin: no reading for U+%04X\n", static_cast<unsigned>(c));
            return {};
        }
        table.push_back(letter);
    }
    return table;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: resgen_pinyin OUTPUT\n");
        return 2;
    }
    std::string table = buildTable();
    u_cleanup();
    if (table.empty()) return 1;

    const std::filesystem::path out(argv[1]);
    const std::filesystem::path temp = out.string() + ".tmp";
    std::error_code ec;
    if (out.has_parent_path()) std::filesystem::create_directories(out.parent_path(), ec);
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file.write(table.data(), static_cast<std::streamsize>(table.size()));
        if (!file.flush()) {
            std::fprintf(stderr, "resgen_pinyin: cannot write %s\n", temp.c_str());
            std::filesystem::remove(temp, ec);
            return 1;
        }
    }
    std::filesystem::rename(temp, out, ec);
    if (ec) {
        std::fprintf(stderr, "resgen_pinyin: cannot move %s into place: %s\n", temp.c_str(), ec.message().c_str());
        std::filesystem::remove(temp, ec);
        return 1;
    }
    return 0;
}
