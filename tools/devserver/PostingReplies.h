#pragma once
// Shared by the posting service's files: a request's parameters and the reply forms of the
// networks (XML results, JSON, small HTML pages).
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "kit/foundation/Clock.h"
#include "kit/social/OAuth1.h"
#include "tools/devserver/PostingService.h"

namespace razoz::devserver {

// The query's and the body's parameters, decoded, and the file parts.
struct PostingService::Params {
    kit::oauth1::Params query;
    kit::oauth1::Params form;  // URL-encoded fields or multipart plain fields
    std::vector<const PostingRequest::Part*> files;

    // The first value in the query, else in the form; "" when absent.
    std::string value(std::string_view key) const {
        for (auto* list : {&query, &form})
            for (auto& [k, v] : *list)
                if (k == key) return v;
        return {};
    }
    bool has(std::string_view key) const { return formHas(key) || queryHas(key); }
    bool formHas(std::string_view key) const { return contains(form, key); }
    bool queryHas(std::string_view key) const { return contains(query, key); }
    std::string formValue(std::string_view key) const { return kit::oauth1::value(form, key); }
    const PostingRequest::Part* file(std::string_view name) const {
        for (auto* f : files)
            if (f->name == name) return f;
        return nullptr;
    }
    // Every plain parameter, query first, for signature checks.
    kit::oauth1::Params all() const {
        kit::oauth1::Params out = query;
        out.insert(out.end(), form.begin(), form.end());
        return out;
    }

private:
    static bool contains(const kit::oauth1::Params& list, std::string_view key) {
        for (auto& [k, v] : list)
            if (k == key) return true;
        return false;
    }
};

namespace posting {

inline Reply json(int status, const nlohmann::json& body) {
    return {status, "application/json; charset=utf-8", body.dump()};
}

inline Reply text(int status, std::string body) { return {status, "text/plain; charset=utf-8", std::move(body)}; }

inline Reply methodNotAllowed() { return text(405, "method not allowed\n"); }

inline std::string escapeHtml(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

inline Reply html(int status, const std::string& title, const std::string& body) {
    return {status, "text/html; charset=utf-8",
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + escapeHtml(title) + "</title></head><body>" +
                body + "</body></html>"};
}

// The own community's reply: <xml><result>CODE</result>[<message/>][<blog-id/>]</xml>.
inline Reply xmlResult(const std::string& code, const std::string& message, const std::string& blogId = "") {
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xml><result>" + code + "</result>";
    if (!message.empty()) body += "<message>" + escapeHtml(message) + "</message>";
    if (!blogId.empty()) body += "<blog-id>" + blogId + "</blog-id>";
    return {200, "text/xml; charset=utf-8", body + "</xml>"};
}

// The demo QQ account's open id (the same for the whole run).
inline std::string qzoneOpenId() { return "5F1C0E2A9B7D43A6B8E0C4D2F1A3B5C7"; }

// Parameter names whose values are credentials (the members' password hashes and tokens too).
inline bool isSecretKey(std::string_view key) {
    for (std::string_view s : {"access_token", "access_token_secret", "oauth_token", "oauth_token_secret",
                               "oauth_signature", "oauth_verifier", "code", "client_secret", "openid", "pass",
                               "password", "token"})
        if (key == s) return true;
    return false;
}

}  // namespace posting
}  // namespace razoz::devserver
