#pragma once
// What of a reply or request may go to a log: the values of credential-like keys (tokens,
// secrets, passwords) are masked in JSON members, XML elements and query or form pairs;
// everything else is kept as it is.
#include <string>
#include <string_view>

namespace log_text {

std::string withoutSecrets(std::string_view text);

}  // namespace log_text
