#include "Classes/down_load_code/database_manager/beauty_puzzle_background_least.h"

std::vector<std::string> beauty_puzzle_background_db::builtInKeys() {
    std::vector<std::string> keys;
    keys.reserve(kBuiltInCount + 1);
    for (int i = 0; i < kBuiltInCount; ++i) keys.push_back("puzzlebgimage_" + std::to_string(i) + "thum.jpg");
    keys.push_back(kSelfKey);
    return keys;
}
