#include "Classes/accounts/model/AccountText.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

namespace account_text {

namespace {
constexpr int32_t kBaseWork = 16;
constexpr int32_t kCharactersPerWork = 256;
}  // namespace

bool containsMatch(const std::string& text, const char* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, status));
    if (U_FAILURE(status) || !compiled) return false;
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    if (U_FAILURE(status) || !matcher) return false;
    // A search may cost at most a fixed number of steps per character (a unit is 10,000 steps):
    // the e-mail check's pattern retries every start of a long run of "a." to its end.
    matcher->setTimeLimit(kBaseWork + input.length() / kCharactersPerWork, status);
    const bool found = matcher->find(status);
    return U_SUCCESS(status) && found;
}

int utf16Units(const std::string& text) { return icu::UnicodeString::fromUTF8(text).length(); }

}  // namespace account_text
