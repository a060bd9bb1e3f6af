#pragma once
// Recomputes the OAuth 1.0a HMAC-SHA1 signature of a request the fixture server recorded:
// the query, URL-encoded or multipart plain fields (file parts left out), the method and the
// address "http://" + Host + path, against the secrets the test knows.
#include <string>

#include "tests/support/FixtureServer.h"

namespace razoz::test {

struct OAuthCheck {
    bool ok = false;
    std::string why;  // what did not match
    std::string baseString;
};

OAuthCheck checkOAuth1Signature(const RecordedRequest& request, const std::string& consumerSecret,
                                const std::string& tokenSecret);

}  // namespace razoz::test
