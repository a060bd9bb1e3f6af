#pragma once
// Push notifications: the device token is uploaded to the service whenever it is new, was
// never confirmed, or the app's version changed since the last confirmed upload; a
// notification of type "update" offers the new version.
//
// The application delegate forwards the platform's calls:
//   didRegisterForRemoteNotificationsWithDeviceToken -> PushTokenRegistration::didRegisterWithDeviceToken
//   didFailToRegisterForRemoteNotificationsWithError -> PushTokenRegistration::didFailToRegister
//   didReceiveRemoteNotification                      -> PushTokenRegistration::didReceiveRemoteNotification
// and at launch asks PushTokenRegistration::isUpdateNotification(launch options' notification).
#include <any>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/NotificationCenter.h"

class PushTokenRegistration {
public:
    static constexpr const char* kDeviceTokenKey = "deviceToken";
    static constexpr const char* kTokenSendKey = "token-send";
    static constexpr const char* kApnsVersionKey = "apns-version";
    static constexpr const char* kApnsOpenKey = "apns-open";
    static constexpr int kUpdateAlertTag = 1000;

    struct Decision {
        bool storeToken = false;  // a new token replaces "deviceToken"
        bool upload = false;
    };
    // token: the new token as hexadecimal text; the rest as the user defaults hold them.
    static Decision decide(const std::string& token, const std::optional<std::string>& storedToken, bool tokenSend,
                           const std::optional<std::string>& apnsVersion, const std::string& bundleVersion);

    // Upper-case hexadecimal, two digits per byte.
    static std::string stringWithHexBytes(std::string_view bytes);
    // What a log line shows of a token.
    static std::string maskedToken(const std::string& hexToken);

    // Applies the decision; the upload runs on a detached thread unless `detach` is false.
    // True when an upload was started (or, not detached, made).
    static bool didRegisterWithDeviceToken(std::string_view tokenBytes, bool detach = true);
    static void didFailToRegister(const std::string& error);
    // The upload on the calling thread (params "deviceToken" and "version"); true when the
    // service confirmed it, which is then remembered.
    static bool deviceTokenSend(const std::map<std::string, std::string>& params);

    // Foreground notification: clears the badge; an "update" while active or inactive
    // offers the store page.
    static void didReceiveRemoteNotification(const kit::UserInfo& payload);
    // "server" -> "type" is "update".
    static bool isUpdateNotification(const kit::UserInfo& payload);

    PushTokenRegistration() = delete;
};
