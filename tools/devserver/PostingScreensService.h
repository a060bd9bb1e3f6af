#pragma once
// The demo service's endpoints behind the posting screens: the hot-topic list and a member's
// follow list (the people a post can mention). The followed members are drawn under the demo
// data's fixed seed, so every run lists the same people; their avatars come from the posting
// service's avatar pictures on the host the request came to.
#include <optional>
#include <string>
#include <string_view>

#include "tools/devserver/CatalogueService.h"

namespace razoz::devserver {

constexpr const char* kTopicListPath = "/dedide/dodoziva/API/tam_sel/topic_list_utf8.xml";
constexpr const char* kFollowListPath = "/dedide/dodoziva/MobileAPI/DizeVude/get_user_follow.php";
// How many members every demo member follows.
constexpr size_t kFollowedMembers = 40;

// The reply for a GET target ("/path?query") when it is one of these endpoints.
std::optional<Reply> postingScreensReply(std::string_view target, const std::string& host);

}  // namespace razoz::devserver
