/*
 * Shows the accounts screens' waiting panel, either through the shared progress view with a
 * spinner or as a plain alert holding a bar, and closes it; the caller keeps the returned pointer
 * and hands it back to dismissWaitingAlert.
 */
#include "Classes/accounts/WaitingAlert.h"

#include <optional>

#include "Classes/widgets/VexaUtil.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Controls.h"

std::shared_ptr<kit::AlertView> showWaitingAlert(const std::string& title, bool withActivity) {
    constexpr const char* kWait = "请稍后...";
    std::shared_ptr<kit::AlertView> alert;
    if (withActivity) {
        alert = VexaUtil::showProgressView(title, kWait, {}, std::nullopt);
    } else {
        alert = kit::AlertView::create(title, kWait);
        auto bar = std::make_shared<kit::ProgressView>(kit::ProgressViewStyle::Bar);
        bar->setFrame(kit::Rect(30, 80, 225, 90));
        alert->addSubview(bar);
    }
    alert->show();
    return alert;
}

void dismissWaitingAlert(std::shared_ptr<kit::AlertView>& alert) {
    if (!alert) return;
    alert->dismissWithClickedButtonIndex(0, false);
    // Clearing the caller's pointer makes a second dismiss do nothing.
    alert.reset();
}
