#pragma once
// The app's home: Documents/, Library/Caches/, Library/Preferences/ and tmp/ under
// $RAZOZ_HOME (default ~/.local/share/razoz, where ~ is $HOME or, without it, the user's
// home in the password database). Tests point it at a temporary folder.
#include <string>

namespace kit {

class Paths {
public:
    // "" when no home can be found (ensureLayout then fails).
    static std::string home();
    // Replaces the home (tests); an empty text goes back to the environment's.
    static void setHome(const std::string& home);
    static std::string documents();
    static std::string library();
    static std::string caches();
    static std::string preferences();
    static std::string tmp();  // private to the user (0700)
    // Creates the home and the folders above (and Library's own) owner-only, 0700, narrowing
    // any that are wider; false when one cannot be made (a mode that cannot be narrowed
    // is only logged).
    static bool ensureLayout();
};

}  // namespace kit
