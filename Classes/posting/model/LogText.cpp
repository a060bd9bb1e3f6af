#include "Classes/posting/model/LogText.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

#include "kit/foundation/Log.h"

namespace log_text {

namespace {

// Key names, matched whole and without regard to case.
#define RAZOZ_SECRET_KEYS                                                                                   \
    "(?:access_token|access_token_secret|refresh_token|oauth_token|oauth_token_secret|token|token_secret|" \
    "tokensec|client_secret|secret|password|vexa_password|pass|passwd|pwd|psw)"

// Pattern and replacement; "@" in the replacement stands for the mask.
const struct {
    const char* pattern;
    const char* replacement;
} kRules[] = {
    // "key": "value" or "key": 123
    {"(\"" RAZOZ_SECRET_KEYS "\"\\s*:\\s*)(?:\"[^\"\\\\]*+(?:\\\\.[^\"\\\\]*+)*+\"|[^,}\\]\\s]++)", "$1\"@\""},
    // <key>value</key>: the value runs to the next tag
    {"(<" RAZOZ_SECRET_KEYS ">)[^<]*+", "$1@"},
    // key=value in a query or a form
    {"((?:^|[?&;\\s])" RAZOZ_SECRET_KEYS "=)[^&;\\s\"]*+", "$1@"},
};

#undef RAZOZ_SECRET_KEYS

}  // namespace

std::string withoutSecrets(std::string_view text) {
    // ICU keeps its backtracking off the thread's stack; the possessive, unrolled loops keep
    // none for long values.
    icu::UnicodeString out = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    const icu::UnicodeString mask = icu::UnicodeString::fromUTF8(kit::Log::masked("x"));
    for (const auto& rule : kRules) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexPattern> pattern(
            icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(rule.pattern), UREGEX_CASE_INSENSITIVE, status));
        if (U_FAILURE(status) || !pattern) return kit::Log::masked(std::string(text));
        icu::UnicodeString replacement = icu::UnicodeString::fromUTF8(rule.replacement);
        replacement.findAndReplace(u"@", mask);
        std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(out, status));
        if (U_FAILURE(status) || !matcher) return kit::Log::masked(std::string(text));
        // replaceAll would take a matcher that gives up for the end of the matches; this loop
        // hears of it, and such a text is not logged at all.
        icu::UnicodeString next;
        while (matcher->find(status) && U_SUCCESS(status)) matcher->appendReplacement(next, replacement, status);
        if (U_FAILURE(status)) return kit::Log::masked(std::string(text));
        matcher->appendTail(next);
        out = next;
    }
    std::string result;
    out.toUTF8String(result);
    return result;
}

}  // namespace log_text
