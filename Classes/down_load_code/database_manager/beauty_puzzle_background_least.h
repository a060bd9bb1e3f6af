#pragma once
// The collage backgrounds' table in its least form: only the built-in items, in place order,
// with the own-photo item last. The material database replaces it with the stored table.
#include <string>
#include <vector>

class beauty_puzzle_background_db {
public:
    static constexpr const char* kSelfKey = "puzzlebgimage_self.jpg";
    static constexpr int kBuiltInCount = 10;

    // "puzzlebgimage_0thum.jpg" .. "puzzlebgimage_9thum.jpg", then kSelfKey.
    static std::vector<std::string> builtInKeys();
};
