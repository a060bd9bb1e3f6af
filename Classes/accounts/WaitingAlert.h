#pragma once
// The accounts screens' waiting panel while a request runs.
#include <memory>
#include <string>

namespace kit {
class AlertView;
}

// Shown: the title over "请稍后...", with a turning spinner, or else an empty progress bar.
std::shared_ptr<kit::AlertView> showWaitingAlert(const std::string& title, bool withActivity = true);
// Closes the panel without animation and clears it; nothing when there is none.
void dismissWaitingAlert(std::shared_ptr<kit::AlertView>& alert);
