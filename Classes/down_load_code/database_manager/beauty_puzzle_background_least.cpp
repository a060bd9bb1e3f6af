/*
 * Builds the built-in background keys: ten numbered thumbnail names, indexes 0 to 9, followed by
 * the own-photo key.
 */
#include "Classes/down_load_code/database_manager/beauty_puzzle_background_least.h"

#include <cstdio>

std::vector<std::string> beauty_puzzle_background_db::builtInKeys() {
    std::vector<std::string> keys;
    keys.reserve(kBuiltInCount + 1);
    for (int i = 0; i < kBuiltInCount; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "puzzlebgimage_%dthum.jpg", i);
        keys.push_back(name);
    }
    keys.push_back(kSelfKey);
    return keys;
}
