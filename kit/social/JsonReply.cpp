/*
 * Turns a finished HttpRequest into a JsonReply in two stages. parsed checks the status and parses
 * the body, then judgeDevoReply or judgeRetReply applies each network's own error convention;
 * transportFailure covers requests that got no reply.
 */
#include "kit/social/JsonReply.h"

namespace kit::social {

namespace {

JsonReply parsed(const HttpRequest& request) {
    JsonReply reply;
    int status = request.responseStatusCode();
    // Parsed before the status check, so a non-2xx reply still carries its JSON body.
    reply.json = Value::fromJson(request.responseData());
    if (status < 200 || status >= 300) {
        reply.error = "HTTP status " + std::to_string(status);
    } else if (!reply.json) {
        reply.error = "reply is not JSON";
    } else {
        reply.ok = true;
    }
    return reply;
}

}  // namespace

JsonReply judgeDevoReply(const HttpRequest& request) {
    JsonReply reply = parsed(request);
    if (!reply.ok) return reply;
    // Any object holding either key counts as an error, even with an empty value; a reply that is
    // an array or a scalar passes as success.
    if (auto* dict = reply.json->asDict(); dict && (dict->count("error_code") || dict->count("error"))) {
        reply.ok = false;
        auto it = dict->find("error");
        const std::string* text = it == dict->end() ? nullptr : it->second.asString();
        // E.g. an object with only "error_code" gives "error reply: (no text)"; a non-string
        // "error" falls back the same way.
        reply.error = "error reply: " + (text ? *text : std::string("(no text)"));
    }
    return reply;
}

JsonReply judgeRetReply(const HttpRequest& request) {
    JsonReply reply = parsed(request);
    if (!reply.ok) return reply;
    // Reset to false so that each early return below reports failure.
    reply.ok = false;
    auto* dict = reply.json->asDict();
    if (!dict) {
        reply.error = "reply is not an object";
        return reply;
    }
    auto it = dict->find("ret");
    if (it == dict->end()) {
        reply.error = "reply without ret";
        return reply;
    }
    // Only the integer 0: 0.0, "0" or false are not success.
    if (it->second.type() == Value::Type::Int && it->second.asInt() == 0) {
        reply.ok = true;
    } else {
        reply.error = "ret is not 0";
    }
    return reply;
}

JsonReply transportFailure(const HttpRequest& request) {
    JsonReply reply;
    // An empty transport message is replaced by a generic text.
    reply.error = request.error().message.empty() ? "request failed" : request.error().message;
    return reply;
}

}  // namespace kit::social
