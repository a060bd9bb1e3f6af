#pragma once
// Trimming and the escape conversions used on text going to and coming from the service.
#include <string>
#include <string_view>

class StringZRExtend {
public:
    StringZRExtend() = delete;

    // Without white space and line breaks at both ends.
    static std::string trim(std::string_view text);
    // Percent escapes decoded first (UTF-8), then every byte but letters, digits and "-._~"
    // percent-escaped, so URL-reserved characters and blanks never reach a query raw.
    static std::string encodeUnicode(std::string_view text);
    // "\uXXXX" escapes (and the other backslash escapes of a quoted text) turned into
    // characters; a text whose escapes do not read comes back unchanged.
    static std::string decodeUnicode(std::string_view text);
};
