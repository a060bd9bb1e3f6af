#include "Classes/widgets/StringHelper.h"

#include "kit/foundation/Digest.h"

std::string StringHelper::md5(std::string_view text) {
    // The text is hashed as a C string: a stray NUL ends it.
    auto nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    return kit::Digest::md5Hex(text);
}
