// OAuth 1.0a signing of outside values (addresses from settings, parameters from forms and
// replies): the base string is METHOD, the escaped address and the escaped parameters, each
// escaped part holding only unreserved bytes and escapes; signing is deterministic.
#include <string>
#include <string_view>

#include "kit/social/OAuth1.h"
#include "tests/fuzz/FuzzTargets.h"

namespace razoz::fuzz {

namespace {

namespace oauth = kit::oauth1;

bool unreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool upperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Only unreserved bytes and "%XY" escapes with upper-case hex.
bool escaped(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%') {
            if (i + 2 >= s.size() || !upperHex(s[i + 1]) || !upperHex(s[i + 2])) return false;
            i += 2;
        } else if (!unreserved(s[i])) {
            return false;
        }
    }
    return true;
}

bool base64Of20Bytes(std::string_view s) {
    if (s.size() != 28 || s[27] != '=') return false;
    for (size_t i = 0; i < 27; ++i) {
        const char c = s[i];
        if (!unreserved(c) && c != '+' && c != '/') return false;
        if (c == '-' || c == '.' || c == '_' || c == '~') return false;
    }
    return true;
}

}  // namespace

// Lines of the input: the address, the query of parameters, the consumer secret, the token
// secret; the first byte picks the method.
int oauthSigning(const uint8_t* data, size_t size) {
    quietLog();
    if (size == 0) return 0;
    static constexpr const char* kMethods[] = {"GET", "POST", "post", "Delete"};
    const std::string method = kMethods[data[0] % 4];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    auto line = [&rest] {
        const size_t end = rest.find('\n');
        const std::string_view out = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        return out;
    };
    const std::string_view url = line(), query = line(), consumerSecret = line(), tokenSecret = line();

    const oauth::Params params = oauth::parseQuery(query);
    for (const auto& [key, value] : params) {
        const std::string k = oauth::percentEncode(key);
        check(escaped(k), "an escaped parameter holds only unreserved bytes and escapes");
        check(oauth::parseQuery(k + "=" + oauth::percentEncode(value)) == oauth::Params{{key, value}},
              "an escaped parameter reads back as itself");
    }
    (void)oauth::value(params, url);

    const std::string base = oauth::signatureBaseString(method, url, params);
    check(oauth::signatureBaseString(method, url, params) == base, "the base string is deterministic");
    const size_t first = base.find('&'), second = base.find('&', first + 1);
    check(first != std::string::npos && second != std::string::npos && base.find('&', second + 1) == std::string::npos,
          "a base string has three parts");
    std::string upper = method;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    check(base.substr(0, first) == upper, "a base string starts with the method in capitals");
    check(escaped(std::string_view(base).substr(first + 1, second - first - 1)), "the address part is escaped");
    check(escaped(std::string_view(base).substr(second + 1)), "the parameter part is escaped");

    const std::string signature = oauth::signature(base, consumerSecret, tokenSecret);
    check(base64Of20Bytes(signature), "a signature is the Base64 of 20 bytes");
    check(oauth::signature(base, consumerSecret, tokenSecret) == signature, "signing is deterministic");
    return 0;
}

}  // namespace razoz::fuzz

#ifdef RAZOZ_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return razoz::fuzz::oauthSigning(data, size); }
#endif
