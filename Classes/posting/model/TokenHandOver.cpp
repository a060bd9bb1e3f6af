/*
 * Builds and starts one form POST that carries an outside network's token and the partner and user
 * ids, plus the member's own stored id when there is one. It returns the running request so the
 * caller can keep it or cancel it. The caller's end callback is shared by the success and failure
 * paths. wifiHostUrl joins the Wi-Fi API origin from settings to the fixed path.
 */
#include "Classes/posting/model/TokenHandOver.h"

#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/HttpRequest.h"

std::shared_ptr<kit::HttpRequest> TokenHandOver::start(const std::string& url, const std::string& appname,
                                                       const std::string& accessToken, const std::string& tokenSecret,
                                                       const std::string& partner, const std::string& uid,
                                                       std::function<void()> ended) {
    auto request = kit::HttpRequest::create(url);
    request->addPostValue("appname", appname);
    request->addPostValue("access_token", accessToken);
    request->addPostValue("access_token_secret", tokenSecret);
    request->addPostValue("partner", partner);
    request->addPostValue("uid", uid);
    if (auto vexaId = kit::UserDefaults::standard().objectForKey("vexa_uid")) {
        const std::string* text = vexaId->asString();
        // The stored id may be a string or an integer; any other type is sent as an empty vexa_id.
        std::string value = text ? *text : (vexaId->asInt() ? std::to_string(*vexaId->asInt()) : std::string());
        request->addPostValue("vexa_id", value);
    }
    request->setPostFormat(kit::HttpRequest::PostFormat::UrlEncoded);
    request->setRequestMethod("POST");
    request->setTimeOutSeconds(kTimeOutSeconds);
    request->setShouldContinueWhenAppEntersBackground(true);
    // Both callbacks hold one heap copy of ended, so it is moved only once and either outcome
    // calls the same function. An empty function is skipped.
    auto shared = std::make_shared<std::function<void()>>(std::move(ended));
    request->setCompletionCallback([shared](kit::HttpRequest&) {
        if (*shared) (*shared)();
    });
    request->setFailedCallback([shared](kit::HttpRequest&) {
        if (*shared) (*shared)();
    });
    request->startAsynchronous();
    return request;
}

std::string TokenHandOver::wifiHostUrl() {
    return kit::Settings::shared().origin(kit::Settings::kApiScheme, kit::Settings::kApiHostWifi) +
           "/dedide/dodoziva/MobileAPI/" + kPath;
}
