#pragma once
// How the outside networks' JSON replies are judged.
#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/Value.h"
#include "kit/net/HttpRequest.h"

namespace kit::social {

struct JsonReply {
    bool ok = false;
    std::optional<Value> json;  // the parsed reply, when it was JSON
    std::string error;          // why it failed; never holds a token
};

// A finished request: a 2xx status and a JSON reply that is not an error object (one with
// "error_code" or "error").
JsonReply judgeDevoReply(const HttpRequest& request);
// A finished request: a 2xx status and a JSON object whose "ret" is the integer 0.
JsonReply judgeRetReply(const HttpRequest& request);
// A request that failed in transport.
JsonReply transportFailure(const HttpRequest& request);

}  // namespace kit::social
