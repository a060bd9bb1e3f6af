#pragma once
// The shell's promotion endpoints of the demo service: the home's campaign list, the zone-ad
// list of the ad bars, the recommended-apps lists, and the pictures they name (drawn once,
// served as PNG); the demo web pages and GIFs that posts link to. Addresses in the replies
// point back at the host the request came to.
#include <optional>
#include <string>
#include <string_view>

#include "tools/devserver/CatalogueService.h"

namespace razoz::devserver {

// The reply for a target ("/path?query") when it is one of these endpoints; host is the
// request's "Host" header.
std::optional<Reply> promoReply(std::string_view target, const std::string& host);

}  // namespace razoz::devserver
