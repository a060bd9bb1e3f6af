/*
 * Wraps ICU for UTF-8 text. containsMatch reports whether a pattern occurs anywhere, and it treats
 * a pattern that fails to compile, or any matcher error, as no match. utf16Units counts UTF-16
 * code units, not bytes or characters.
 */
#include "Classes/accounts/AccountText.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

namespace account_text {

bool containsMatch(const std::string& text, const char* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, status));
    if (U_FAILURE(status) || !compiled) return false;
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(input, status));
    if (U_FAILURE(status) || !matcher) return false;
    const bool found = matcher->find(status);
    return U_SUCCESS(status) && found;
}

int utf16Units(const std::string& text) { return icu::UnicodeString::fromUTF8(text).length(); }

}  // namespace account_text
