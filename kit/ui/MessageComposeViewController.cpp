/*
 * Builds the text-message composer on top of the navigation stack. create() makes the shared
 * composer, puts its single ComposePage on the stack and records it in a process-wide registry of
 * weak pointers. setBody and setRecipients store the text and pass it to the page through
 * refreshPage. The page keeps that text until its labels exist. finish reports a result to the
 * compose delegate at most once, and visibleComposers walks the registry under the mutex.
 */
#include "kit/ui/MessageComposeViewController.h"

#include <algorithm>
#include <mutex>

#include "kit/foundation/Settings.h"
#include "kit/ui/Label.h"

namespace kit {

namespace {

// Every read or write of the registry takes this lock: create, the destructor and visibleComposers
// all do.
std::mutex registryMutex;  // guards registry()
// The vector is a function-local static, so it is built on first use. It holds weak pointers, so
// the registry never keeps a composer alive.
std::vector<std::weak_ptr<MessageComposeViewController>>& registry() {
    static std::vector<std::weak_ptr<MessageComposeViewController>> all;
    return all;
}

// The first page: the recipients line and the body as the message will read.
class ComposePage : public ViewController {
public:
    ComposePage() { setTitle(MessageComposeViewController::kTitle); }
    // Builds a 320 by 416 white root with a one-line recipients label above a body label of
    // unlimited lines. show() then fills in any text that was set before the view existed.
    void loadView() override {
        auto root = View::make(Rect(0, 0, 320, 416));
        root->setBackgroundColor(Color::white());
        to_ = std::make_shared<Label>(Rect(10, 8, 300, 24));
        to_->setFont(Font::systemFont(15));
        root->addSubview(to_);
        body_ = std::make_shared<Label>(Rect(10, 40, 300, 200));
        body_->setFont(Font::systemFont(15));
        body_->setNumberOfLines(0);
        root->addSubview(body_);
        setView(root);
        show();
    }
    // The texts are stored first so they survive until loadView; show() skips labels that are not
    // made yet.
    void setTexts(std::string to, std::string body) {
        toText_ = std::move(to);
        bodyText_ = std::move(body);
        show();
    }

private:
    // The recipients line gets a fixed heading. sizeToFit makes the multi-line body label grow or
    // shrink to fit the text.
    void show() {
        if (to_) to_->setText("收件人: " + toText_);
        if (body_) {
            body_->setText(bodyText_);
            body_->sizeToFit();
        }
    }
    std::shared_ptr<Label> to_, body_;
    std::string toText_, bodyText_;
};

}  // namespace

MessageComposeViewController::MessageComposeViewController() {
    // The page is made here, but it only goes on the stack in create(), once the composer is
    // shared.
    page_ = std::make_shared<ComposePage>();
}

MessageComposeViewController::~MessageComposeViewController() {
    std::lock_guard<std::mutex> lock(registryMutex);
    auto& all = registry();
    // This composer's own entry is already expired here: its use count reached zero before the
    // destructor ran, so it is erased along with any other dead entries.
    all.erase(std::remove_if(all.begin(), all.end(), [](const auto& w) { return w.expired(); }), all.end());
}

std::shared_ptr<MessageComposeViewController> MessageComposeViewController::create() {
    auto composer = std::make_shared<MessageComposeViewController>();
    // The page goes on the stack only after make_shared, because the stack needs the composer to
    // already be shared.
    composer->setViewControllers({composer->page_});
    std::lock_guard<std::mutex> lock(registryMutex);
    registry().push_back(composer);
    return composer;
}

bool MessageComposeViewController::canSendText() {
    // The setting is read on every call; when it is absent, the default of true is returned.
    return Settings::shared().getBool(kCanSendTextSetting, true);
}

void MessageComposeViewController::setBody(std::string body) {
    body_ = std::move(body);
    refreshPage();
}

void MessageComposeViewController::setRecipients(std::vector<std::string> recipients) {
    recipients_ = std::move(recipients);
    refreshPage();
}

void MessageComposeViewController::refreshPage() {
    std::string to;
    // Joins the recipients with a comma and a space. For example, {"a", "b"} gives "a, b", and an
    // empty list gives an empty string.
    for (const auto& r : recipients_) to += (to.empty() ? "" : ", ") + r;
    // The cast relies on page_ holding the ComposePage made in the constructor.
    static_cast<ComposePage&>(*page_).setTexts(std::move(to), body_);
}

void MessageComposeViewController::loadView() {
    NavigationController::loadView();
    // The base load adds the bar, the page's view and the layout. The navigation delegate is then
    // told that the first page will show, with animated set to false.
    if (auto d = delegate()) d->navigationControllerWillShowViewController(this, page_.get(), false);
}

void MessageComposeViewController::finish(MessageComposeResult result) {
    // finished_ is set before the delegate call, so a delegate that calls finish again from its
    // callback hears nothing more.
    if (finished_) return;
    finished_ = true;
    if (auto d = composeDelegate_.lock()) d->messageComposeViewControllerDidFinishWithResult(this, result);
}

std::vector<std::shared_ptr<MessageComposeViewController>> MessageComposeViewController::visibleComposers() {
    std::vector<std::shared_ptr<MessageComposeViewController>> out;
    std::lock_guard<std::mutex> lock(registryMutex);
    for (const auto& w : registry()) {
        auto c = w.lock();
        // The lock keeps each composer alive while it is checked. Composers with no presenting
        // controller are skipped, and so are finished ones that are still presented. The result
        // keeps registry order, which is the order of creation.
        if (c && !c->finished_ && c->presentingViewController()) out.push_back(std::move(c));
    }
    return out;
}

}  // namespace kit
