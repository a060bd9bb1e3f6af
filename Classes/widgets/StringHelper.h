#pragma once
// Text helpers every screen leans on. md5 is the key of every disk-cache entry and the last
// step of every request token.
#include <cstdint>
#include <string>
#include <string_view>

class StringHelper {
public:
    StringHelper() = delete;

    // Lower-case MD5 hex of the UTF-8 bytes up to the first NUL.
    static std::string md5(std::string_view text);
};
