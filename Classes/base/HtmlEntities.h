#pragma once
// The one decoder of HTML character references in text from the service: names from the
// HTML entity table and decimal or hexadecimal numbers; anything else stays as written.
#include <string>
#include <string_view>

class HtmlEntities {
public:
    HtmlEntities() = delete;

    // "&amp;", "&#38;" and "&#x26;" become "&"; an unknown name, a number naming no
    // character (0, a surrogate, past U+10FFFF) or a reference without ";" stays as text.
    static std::string decode(std::string_view text);
    // The same into `out`, which is emptied first and keeps its capacity; `text` must not
    // point into `out`.
    static void decodeInto(std::string_view text, std::string& out);
};
