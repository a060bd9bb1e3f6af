#pragma once
// Post text made safe for the rich-text label: HTML-escaped, with well-formed links kept.
#include <string>
#include <string_view>

class StringUrlEncoding {
public:
    StringUrlEncoding() = delete;

    // Escapes & < > " ' as entities everywhere except inside links of the exact form
    // <a href="URL">text</a> whose URL uses one of the post-text link schemes and whose text
    // holds no markup; any other markup comes out escaped. Despite the name, no percent-encoding.
    static std::string UrlEncodedString(std::string_view text);

    // True for an href value the rich-text label may follow.
    static bool isAllowedLinkTarget(std::string_view href);
};
