#pragma once
// OAuth 1.0a request signing (HMAC-SHA1) as the outside networks' clients use it. The
// protocol parameters travel with the request's own parameters: in the query of a GET, in
// the URL-encoded body of a POST, or as the plain fields of a multipart POST, whose file
// parts are never signed.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/net/HttpRequest.h"

namespace kit::oauth1 {

using Params = std::vector<std::pair<std::string, std::string>>;

struct Credentials {
    std::string consumerKey;
    std::string consumerSecret;
    std::string token;        // empty before the request token exists
    std::string tokenSecret;  // empty before the request token exists
};

struct FilePart {
    std::string path;
    std::string key;
    std::string contentType = "image/jpeg";
};

// RFC 3986: every byte but A-Z a-z 0-9 - . _ ~ escaped, upper-case hex.
std::string percentEncode(std::string_view text);
// The URL as it is signed: scheme and host in lower case, the scheme's default port dropped,
// an empty path as "/", no user, query or fragment.
std::string baseStringUri(std::string_view url);
// METHOD&escaped(base string URI)&escaped(sorted "k=v" pairs joined by "&").
std::string signatureBaseString(std::string_view method, std::string_view url, const Params& params);
// Base64 of HMAC-SHA1 keyed by escaped(consumer secret) & escaped(token secret).
std::string signature(std::string_view baseString, std::string_view consumerSecret, std::string_view tokenSecret);

// The protocol parameters for one request, "oauth_signature" last. `extra` carries
// "oauth_callback" or "oauth_verifier" when the step needs them; nonce and timestamp come
// from the random source and kit::Clock.
Params protocolParams(std::string_view method, std::string_view url, const Params& params,
                      const Credentials& credentials, const Params& extra = {});

// A request ready to start: the given parameters, then the protocol parameters. Files make
// it a multipart POST.
HttpRequestPtr makeRequest(const std::string& method, const std::string& url, const Params& params,
                           const Credentials& credentials, const Params& extra = {},
                           const std::vector<FilePart>& files = {});

// "a=1&b=2" into pairs, percent-decoded ("+" as a blank); malformed escapes stay as they are.
Params parseQuery(std::string_view query);
// The first value of the key, or "".
std::string value(const Params& params, std::string_view key);

}  // namespace kit::oauth1
