#pragma once
// Hands an outside network's token to the own service ("Share/save_oauth_info.php"), so the
// service can post there for the member. Asynchronous; failures are ignored by the callers,
// and neither the body nor the reply reaches the log.
#include <functional>
#include <memory>
#include <string>

namespace kit {
class HttpRequest;
}

class TokenHandOver {
public:
    static constexpr const char* kPath = "Share/save_oauth_info.php";
    static constexpr double kTimeOutSeconds = 90;

    // Form POST of appname, access_token, access_token_secret, partner, uid and, when the
    // user default "vexa_uid" exists, vexa_id (sent as it is, even empty). `ended` runs once on
    // the calling thread's loop, whatever the outcome (unless the request is cancelled).
    static std::shared_ptr<kit::HttpRequest> start(const std::string& url, const std::string& appname,
                                                   const std::string& accessToken, const std::string& tokenSecret,
                                                   const std::string& partner, const std::string& uid,
                                                   std::function<void()> ended);
    // The address on the Wi-Fi API host, the fixed host of the Devo engine's hand-over.
    static std::string wifiHostUrl();
};
