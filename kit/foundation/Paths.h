#pragma once
// The app's home: Documents/, Library/Caches/, Library/Preferences/ and tmp/ under
// $RAZOZ_HOME (default ~/.local/share/razoz). Tests point it at a temporary folder.
#include <string>

namespace kit {

class Paths {
public:
    static std::string home();
    // Replaces the home (tests); an empty text goes back to the environment's.
    static void setHome(const std::string& home);
    static std::string documents();
    static std::string library();
    static std::string caches();
    static std::string preferences();
    static std::string tmp();  // private to the user (0700)
    // Creates the folders above; false when the home cannot be made.
    static bool ensureLayout();
};

}  // namespace kit
