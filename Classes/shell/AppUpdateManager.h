#pragma once
// The update check: at launch the service is asked whether a newer version exists; an offer
// the user has not declined is shown in an alert that opens the download address.
//
// The application delegate keeps one for the process and calls checkUpdate() at launch.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "kit/ui/AlertView.h"

class AppUpdateManager : public kit::AlertViewDelegate, public std::enable_shared_from_this<AppUpdateManager> {
public:
    static constexpr const char* kNotRemindKey = "version_not_remind";

    struct Offer {
        std::string version;
        std::string appUrl;
        std::string detail;
    };

    static std::shared_ptr<AppUpdateManager> create();

    // Starts checkUpdateInBackground on a thread of its own and returns at once.
    void checkUpdate();
    // The check on the calling thread; true when an offer was handed to the main thread.
    bool checkUpdateInBackground();
    // The request's URL (the cellular API host, whatever the connection).
    static std::string updateCheckUrl();
    // The offer in a reply, or nothing (not XML, result not "0000", no newer version, fields missing).
    static std::optional<Offer> parseUpdateReply(const std::string& body);

    // Main thread.
    void showSoftwareUpdate(const Offer& offer);
    void alertViewClickedButtonAtIndex(kit::AlertView* alert, int index) override;

    const std::string& newVersion() const { return newVersion_; }
    const std::string& appUrl() const { return appUrl_; }

private:
    AppUpdateManager() = default;
    std::string newVersion_;
    std::string appUrl_;
};
