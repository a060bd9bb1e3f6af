/*
 * Rebuilds an OAuth 1.0a base string from a recorded request and compares the HMAC-SHA1 signature
 * it yields with the oauth_signature the request carried, returning the verdict, a reason on
 * failure and the base string for inspection.
 */
#include "tests/support/OAuthChecker.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>
#include <vector>

#include "kit/foundation/Digest.h"

namespace razoz::test {

namespace {

// RFC 3986 unreserved characters stay; everything else is %XX in upper case.
std::string escape(const std::string& text) {
    std::string out;
    char buf[4];
    for (unsigned char c : text) {
        // For example "a b" becomes "a%20b", and each byte of a multibyte character is escaped on
        // its own.
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

}  // namespace

OAuthCheck checkOAuth1Signature(const RecordedRequest& request, const std::string& consumerSecret,
                                const std::string& tokenSecret) {
    OAuthCheck check;
    std::vector<std::pair<std::string, std::string>> params = request.queryParams;
    // Multipart plain fields are used instead of formFields here, since formFields holds those
    // fields too and would count them twice.
    if (request.multipartParsed) {
        for (auto& part : request.parts)
            if (!part.hasFileName) params.emplace_back(part.name, part.data);
    } else {
        params.insert(params.end(), request.formFields.begin(), request.formFields.end());
    }
    std::string sent;
    std::vector<std::pair<std::string, std::string>> signedParams;
    for (auto& [k, v] : params) {
        // The signature itself is left out of the signed set; if it is sent twice, the last value
        // wins.
        if (k == "oauth_signature")
            sent = v;
        else
            signedParams.emplace_back(escape(k), escape(v));
    }
    if (sent.empty()) {
        check.why = "no oauth_signature";
        return check;
    }
    for (const char* required : {"oauth_consumer_key", "oauth_nonce", "oauth_timestamp", "oauth_signature_method"}) {
        if (std::none_of(signedParams.begin(), signedParams.end(), [&](auto& p) { return p.first == required; })) {
            check.why = std::string("missing ") + required;
            return check;
        }
    }
    // Sorting the escaped pairs orders them by key, then by value for repeated keys.
    std::sort(signedParams.begin(), signedParams.end());
    std::string joined;
    for (auto& [k, v] : signedParams) joined += (joined.empty() ? "" : "&") + k + "=" + v;
    std::string url = "http://" + request.header("Host").value_or("") + request.path;
    check.baseString = request.method + "&" + escape(url) + "&" + escape(joined);
    std::string expected = kit::Digest::base64Encode(
        kit::Digest::hmacSha1(escape(consumerSecret) + "&" + escape(tokenSecret), check.baseString));
    check.ok = expected == sent;
    if (!check.ok) check.why = "signature differs";
    return check;
}

}  // namespace razoz::test
