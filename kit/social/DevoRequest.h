#pragma once
// One call of the Devo Zoraz version-2 API: devo host + "/2/" + method, the access token
// added as "access_token", a JSON reply. GET carries the parameters in the query; POST
// sends them URL-encoded or, with a picture, as multipart.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/net/HttpRequest.h"
#include "kit/social/JsonReply.h"

namespace kit {

class DevoRequest {
public:
    enum class PostDataType { UrlEncoded = 1, Multipart = 2 };
    using Params = std::vector<std::pair<std::string, std::string>>;
    struct Picture {
        std::string key;    // "pic"
        std::string bytes;  // JPEG
    };

    // The API root from the settings: devoHost + "/2/".
    static std::string apiRoot();

    // Starts the call; `done` runs once on the calling thread's loop unless the returned request
    // is cancelled first.
    static HttpRequestPtr start(const std::string& method, const std::string& httpMethod, const Params& params,
                                PostDataType type, const std::optional<Picture>& picture,
                                const Params& headers, const std::string& accessToken,
                                std::function<void(social::JsonReply)> done);
};

}  // namespace kit
