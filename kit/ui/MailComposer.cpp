/*
 * Backs the mail composer screen. A process-wide override, used by tests, can replace the settings
 * lookup in canSendMail. viewDidLoad builds a subject label from the stored subject. Appearance is
 * recorded with the application once per controller. finishWithResult reports a single outcome to
 * a weakly held delegate.
 */
#include "kit/ui/MailComposer.h"

#include <atomic>

#include "kit/foundation/Settings.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"

namespace kit {

namespace {
// -1: the setting decides; 0 / 1: a test's answer.
std::atomic<int> g_canSendOverride{-1};
}  // namespace

// An override of 0 or 1 wins. Otherwise the answer comes from the setting, with true passed as the
// fallback.
bool MailComposeViewController::canSendMail() {
    const int o = g_canSendOverride.load();
    if (o >= 0) return o == 1;
    return Settings::shared().getBool(kMailAccountSetting, true);
}

void MailComposeViewController::setCanSendMailOverride(std::optional<bool> answer) {
    // nullopt stores -1, which sends canSendMail back to the setting.
    g_canSendOverride = answer ? int(*answer) : -1;
}

void MailComposeViewController::addAttachmentData(std::string data, std::string mimeType, std::string fileName) {
    attachments_.push_back({std::move(data), std::move(mimeType), std::move(fileName)});
}

void MailComposeViewController::viewDidLoad() {
    setTitle(kTitle);
    view()->setBackgroundColor(Color::white());
    auto subject = View::make<Label>(Rect(10, 10, view()->bounds().width() - 20, 30));
    subject->setText(subject_);
    view()->addSubview(subject);
}

void MailComposeViewController::viewDidAppear(bool) {
    // Later appearances of the same controller are not recorded again.
    if (recorded_) return;
    recorded_ = true;
    Application::shared().recordMailComposer(sharedAs<MailComposeViewController>());
}

void MailComposeViewController::finishWithResult(MailComposeResult result, const std::string& error) {
    // A second call is ignored. If the delegate is already gone, the result is dropped, but the
    // controller still counts as finished.
    if (finished_) return;
    finished_ = true;
    // The delegate may dismiss and so release this screen: keep it alive for the call.
    auto keep = sharedAs<MailComposeViewController>();
    if (auto d = delegate_.lock()) d->mailComposeControllerDidFinish(this, result, error);
}

}  // namespace kit
