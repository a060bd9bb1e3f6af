/*
 * Implements OAuth 1.0a signing. protocolParams collects the oauth_* fields, merges them with the
 * request's parameters and the URL's own query, builds the base string through signatureBaseString
 * and baseStringUri, and appends the HMAC-SHA1 signature. makeRequest then places both sets either
 * in a GET query or in POST values, with file parts added unsigned. parseQuery and decode read
 * query strings back into decoded pairs.
 */
#include "kit/social/OAuth1.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Digest.h"

namespace kit::oauth1 {

namespace {

std::string makeNonce() {
    // One generator per thread, seeded once from random_device, so concurrent signers share no
    // state.
    thread_local std::mt19937_64 rng{std::random_device{}()};
    // Two 64-bit values as 16 hex digits each: 32 characters plus the terminator.
    char buf[33];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(rng()),
                  static_cast<unsigned long long>(rng()));
    return buf;
}

// -1 marks a non-hex character, which decode uses to leave a malformed escape untouched.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string decode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // "+" becomes a blank; "%" needs two hex digits after it or it is copied as is, e.g. a
        // trailing "%4" or "%zz" stays literal.
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            // E.g. "%C3" gives the byte 0xC3; bytes are assembled one at a time with no UTF-8
            // check.
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string percentEncode(std::string_view text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // Iterating as unsigned char keeps bytes of 0x80 and above positive, so the shifts index kHex
    // correctly: 0xE4 becomes "%E4", and a blank becomes "%20", never "+".
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string baseStringUri(std::string_view url) {
    auto lower = [](std::string_view text) {
        std::string out(text);
        std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return out;
    };
    // Query and fragment are cut first, so a "?" or "#" in them cannot affect host parsing.
    url = url.substr(0, url.find_first_of("?#"));
    const size_t schemeEnd = url.find("://");
    // Without a scheme the cut URL is returned with no case or port changes.
    if (schemeEnd == std::string_view::npos) return std::string(url);
    const std::string scheme = lower(url.substr(0, schemeEnd));
    std::string_view rest = url.substr(schemeEnd + 3);
    const size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    // No slash after the authority means an empty path, which is signed as "/".
    const std::string_view path = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
    // User info ends at the last "@" and is dropped.
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    // A port follows the last colon, unless that colon is inside an IPv6 literal.
    std::string_view host = authority, port;
    // E.g. "[::1]:8080" splits into host "[::1]" and port "8080"; for "[::1]" the last colon is
    // followed by "]", so no port is split.
    if (size_t colon = authority.rfind(':');
        colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    // E.g. https with port 443 drops the port, while port 8443 is kept; the path keeps its case.
    const bool defaultPort =
        port.empty() || (scheme == "http" && port == "80") || (scheme == "https" && port == "443");
    std::string out = scheme + "://" + lower(host);
    if (!defaultPort) out += ":" + std::string(port);
    out += path;
    return out;
}

std::string signatureBaseString(std::string_view method, std::string_view url, const Params& params) {
    std::vector<std::pair<std::string, std::string>> encoded;
    encoded.reserve(params.size());
    // Pairs are escaped before sorting, so the order is by encoded key and then encoded value;
    // duplicate keys stay and are ordered by value.
    for (auto& [k, v] : params) encoded.emplace_back(percentEncode(k), percentEncode(v));
    std::sort(encoded.begin(), encoded.end());
    std::string joined;
    for (auto& [k, v] : encoded) {
        if (!joined.empty()) joined += '&';
        joined += k + "=" + v;
    }
    std::string m(method);
    std::transform(m.begin(), m.end(), m.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    // The joined pairs are escaped a second time, so their "=" becomes %3D and "&" becomes %26
    // inside the third part.
    return m + "&" + percentEncode(baseStringUri(url)) + "&" + percentEncode(joined);
}

std::string signature(std::string_view baseString, std::string_view consumerSecret, std::string_view tokenSecret) {
    // The "&" stays even when tokenSecret is empty: consumer secret "s" alone gives the key "s&".
    std::string key = percentEncode(consumerSecret) + "&" + percentEncode(tokenSecret);
    return Digest::base64Encode(Digest::hmacSha1(key, baseString));
}

Params protocolParams(std::string_view method, std::string_view url, const Params& params,
                      const Credentials& credentials, const Params& extra) {
    Params oauth = {
        {"oauth_consumer_key", credentials.consumerKey},
        {"oauth_nonce", makeNonce()},
        {"oauth_signature_method", "HMAC-SHA1"},
        {"oauth_timestamp", std::to_string(static_cast<long long>(Clock::nowSeconds()))},
        {"oauth_version", "1.0"},
    };
    // oauth_token is left out while no token exists yet.
    if (!credentials.token.empty()) oauth.emplace_back("oauth_token", credentials.token);
    for (auto& e : extra) oauth.push_back(e);
    Params all = params;
    // The query of the URL is signed too.
    if (auto q = url.find('?'); q != std::string_view::npos) {
        const std::string_view query = url.substr(q + 1);
        for (auto& p : parseQuery(query.substr(0, query.find('#')))) all.push_back(p);
    }
    // The signed set holds request, query and protocol parameters; oauth_signature is added only
    // after signing.
    all.insert(all.end(), oauth.begin(), oauth.end());
    oauth.emplace_back("oauth_signature",
                       signature(signatureBaseString(method, url, all), credentials.consumerSecret,
                                 credentials.tokenSecret));
    return oauth;
}

HttpRequestPtr makeRequest(const std::string& method, const std::string& url, const Params& params,
                           const Credentials& credentials, const Params& extra, const std::vector<FilePart>& files) {
    Params all = params;
    // protocolParams reads the clock and the random source, so every call yields a fresh nonce and
    // signature.
    for (auto& p : protocolParams(method, url, params, credentials, extra)) all.push_back(p);
    if (method == "GET") {
        std::string query;
        for (auto& [k, v] : all) {
            if (!query.empty()) query += '&';
            query += percentEncode(k) + "=" + percentEncode(v);
        }
        // Joined with "&" when the URL already has a query, the same query protocolParams signed.
        auto request = HttpRequest::create(url + (url.find('?') == std::string::npos ? "?" : "&") + query);
        request->setRequestMethod("GET");
        return request;
    }
    auto request = HttpRequest::create(url);
    request->setRequestMethod(method);
    for (auto& [k, v] : all) request->addPostValue(k, v);
    // File parts are added after signing and never appear in the base string.
    for (auto& f : files) request->addFile(f.path, f.key, {}, f.contentType);
    request->setPostFormat(files.empty() ? HttpRequest::PostFormat::UrlEncoded : HttpRequest::PostFormat::Multipart);
    return request;
}

Params parseQuery(std::string_view query) {
    Params out;
    size_t start = 0;
    // "<=" lets the piece after the last "&" (or a whole string without "&") be read; the empty
    // pieces of "a=1&&b=2" or of a trailing "&" are skipped.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string_view::npos) end = query.size();
        std::string_view piece = query.substr(start, end - start);
        if (!piece.empty()) {
            size_t eq = piece.find('=');
            // A key without "=" gets an empty value; only the first "=" splits, so "a=b=c" gives
            // the value "b=c".
            if (eq == std::string_view::npos)
                out.emplace_back(decode(piece), "");
            else
                out.emplace_back(decode(piece.substr(0, eq)), decode(piece.substr(eq + 1)));
        }
        start = end + 1;
    }
    return out;
}

std::string value(const Params& params, std::string_view key) {
    for (auto& [k, v] : params)
        if (k == key) return v;
    return {};
}

}  // namespace kit::oauth1
