#pragma once
// Text checks of the account forms.
#include <string>

namespace account_text {

// True when some part of the text matches the ICU expression (not anchored to the text's ends);
// false also for an expression that does not compile, and for a search that would take more
// than a few dozen steps per character (a text made to make the expression backtrack).
bool containsMatch(const std::string& text, const char* pattern);
// Length in UTF-16 units, as the forms count characters.
int utf16Units(const std::string& text);

}  // namespace account_text
