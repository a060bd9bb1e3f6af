/*
 * Handles the push-notification token and incoming notifications. didRegisterWithDeviceToken turns
 * the token bytes into uppercase hex, asks decide whether to store it and whether to upload it,
 * given what UserDefaults remember, then calls deviceTokenSend either directly or on a worker
 * thread. Only a server reply whose result is "0000" marks the token as sent for the current
 * bundle version, which stops later uploads until the token or the version changes.
 * didReceiveRemoteNotification clears the badge and, in the foreground, turns an "update"
 * notification into an alert that can open the store page.
 */
#include "Classes/shell/PushTokenRegistration.h"

#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/widgets/AppUtils.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/Value.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"

namespace {

// A text from a payload value: text, a property-list text, or nothing.
std::optional<std::string> textOf(const std::any& value) {
    if (auto s = std::any_cast<std::string>(&value)) return *s;
    // An empty C string counts as no text.
    if (auto c = std::any_cast<const char*>(&value)) return *c ? std::optional<std::string>(*c) : std::nullopt;
    if (auto v = std::any_cast<kit::Value>(&value); v && v->asString()) return *v->asString();
    return std::nullopt;
}

// payload[outer][inner] as text, whether the inner dictionary is a UserInfo or a property list.
std::optional<std::string> nestedText(const kit::UserInfo& payload, const std::string& outer, const std::string& inner) {
    auto it = payload.find(outer);
    if (it == payload.end()) return std::nullopt;
    // Payload dictionaries may arrive either as a UserInfo or as a property-list value, so both
    // forms are tried.
    if (auto dict = std::any_cast<kit::UserInfo>(&it->second)) {
        auto in = dict->find(inner);
        return in == dict->end() ? std::nullopt : textOf(in->second);
    }
    if (auto v = std::any_cast<kit::Value>(&it->second)) {
        const kit::Value* member = v->find(inner);
        if (member && member->asString()) return *member->asString();
    }
    return std::nullopt;
}

struct UpdateAlertDelegate : kit::AlertViewDelegate {
    void alertViewClickedButtonAtIndex(kit::AlertView* alert, int index) override {
        // Only the first other button opens the store page; the cancel button does nothing.
        if (alert && index == alert->firstOtherButtonIndex()) AppUtils::openStorePage(AppUtils::storePageUrl(), "the update alert");
    }
};

}  // namespace

// Example: the same token stored and confirmed with stored version "2.1" and bundle "2.1" gives no
// store and no upload; bundle "2.2" gives an upload; a different or missing stored token gives a
// store and an upload. An absent stored version never equals the bundle version.
PushTokenRegistration::Decision PushTokenRegistration::decide(const std::string& token,
                                                              const std::optional<std::string>& storedToken,
                                                              bool tokenSend, const std::optional<std::string>& apnsVersion,
                                                              const std::string& bundleVersion) {
    Decision d;
    // An empty token returns the default Decision untouched.
    if (token.empty()) return d;
    const bool sameVersion = apnsVersion == bundleVersion;
    if (token != storedToken) {
        d.storeToken = true;
        tokenSend = false;  // a new token was never confirmed
    }
    d.upload = !(tokenSend && sameVersion);
    return d;
}

std::string PushTokenRegistration::stringWithHexBytes(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Each byte gives two uppercase digits, high nibble first: 0x0F 0xA0 becomes "0FA0".
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string PushTokenRegistration::maskedToken(const std::string& hexToken) {
    // Tokens of eight digits or fewer go to the log's own masking; longer ones keep six digits and
    // the length, so 64 digits log as "0FA03C…(64 digits)".
    if (hexToken.size() <= 8) return kit::Log::masked(hexToken);
    return hexToken.substr(0, 6) + "…(" + std::to_string(hexToken.size()) + " digits)";
}

bool PushTokenRegistration::didRegisterWithDeviceToken(std::string_view tokenBytes, bool detach) {
    const std::string token = stringWithHexBytes(tokenBytes);
    kit::Log::info("deviceToken is: " + maskedToken(token));
    auto& d = kit::UserDefaults::standard();
    const std::string version = kit::Bundle::main().version();
    const Decision decision = decide(token, d.stringForKey(kDeviceTokenKey), d.boolForKey(kTokenSendKey),
                                     d.stringForKey(kApnsVersionKey), version);
    if (decision.storeToken) {
        d.setString(kDeviceTokenKey, token);
        d.synchronize();
    }
    // A false return here means no upload was needed, not that one failed.
    if (!decision.upload) return false;
    std::map<std::string, std::string> params{{"deviceToken", token}, {"version", version}};
    if (!detach) return deviceTokenSend(params);
    // With detach the parameters are captured by value and the upload runs later, so true means
    // only that it was queued.
    kit::WorkerPool::shared().post([params] { deviceTokenSend(params); });
    return true;
}

void PushTokenRegistration::didFailToRegister(const std::string& error) {
    kit::Log::warning("Fail to register for remote notifications: " + error);
}

bool PushTokenRegistration::deviceTokenSend(const std::map<std::string, std::string>& params) {
    try {
        auto get = [&](const char* key) {
            auto it = params.find(key);
            return it == params.end() ? std::string() : it->second;
        };
        const std::string token = get("deviceToken"), version = get("version");
        const std::string path = "ApplePush/token_save.php?cid=tamsel_iphone&token=";
        const std::string url = NetworkUtils::creatRequestUrl(path + kit::url::escapeValue(token) + "&version=" +
                                                              kit::url::escapeValue(version));
        // The logged URL carries the masked token, not the escaped one that is sent.
        kit::Log::info(NetworkUtils::creatRequestUrl(path + maskedToken(token) + "&version=" + version));
        const auto reply = kit::UrlLoader::load(url);
        kit::Log::info("token upload reply: status " + std::to_string(reply.status) + ", " +
                       std::to_string(reply.body.size()) + " bytes");
        if (!reply.body.empty()) kit::Log::debug("token upload reply body: " + reply.body);
        if (reply.body.empty()) return false;
        auto doc = ShellXml::parse(reply.body);
        auto result = doc ? doc->firstText("//xml/result") : std::nullopt;
        kit::Log::info("result: " + result.value_or("(null)"));
        // Any other result, a missing result or a reply that did not parse leaves the token
        // unconfirmed, so the next registration uploads again.
        if (result != "0000") return false;
        auto& d = kit::UserDefaults::standard();
        d.setBool(kTokenSendKey, true);
        d.setString(kApnsVersionKey, version);
        d.synchronize();
        return true;
    } catch (const std::exception& e) {
        kit::Log::warning(std::string("token upload: ") + e.what());
        return false;
    }
}

bool PushTokenRegistration::isUpdateNotification(const kit::UserInfo& payload) {
    return nestedText(payload, "server", "type") == "update";
}

void PushTokenRegistration::didReceiveRemoteNotification(const kit::UserInfo& payload) {
    kit::Log::info("didReceiveRemoteNotification");
    auto& app = kit::Application::shared();
    // The badge is cleared for every notification, including in the background.
    app.setApplicationIconBadgeNumber(0);
    if (app.applicationState() == kit::ApplicationState::Background || !isUpdateNotification(payload)) return;
    // Kept static because the alert is given this delegate to call when a button is pressed after
    // this method returns.
    static auto delegate = std::make_shared<UpdateAlertDelegate>();  // lives for the process
    auto alert = kit::AlertView::create("Quimbel", nestedText(payload, "aps", "alert").value_or("(null)"), delegate,
                                        "取消", {"马上升级"});
    alert->setTag(kUpdateAlertTag);
    alert->show();
}
