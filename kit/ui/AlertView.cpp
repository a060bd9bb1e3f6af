/*
 * Builds alerts and action sheets as views of real buttons placed over a dimmed overlay on a
 * window. The constructors fix the button titles and the cancel and destructive indexes. show or
 * showInView builds the buttons, attaches the overlay and records the view on Application. Each
 * button's action calls pressButtonAtIndex, which reports the click to the delegate and then
 * dismisses. Dismissing sends the will and did callbacks around detaching the overlay and removing
 * the record. An alert resizes its own height around its center to fit its text and buttons, while
 * a sheet takes its height from preferredHeight.
 */
#include "kit/ui/AlertView.h"

#include <algorithm>

#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextMeasure.h"
#include "kit/ui/Window.h"

namespace kit {

namespace {
// The alert's fixed width; labels and buttons are inset 12 on each side, so the inner width is
// 260.
constexpr double kAlertWidth = 284;
constexpr double kButtonHeight = 44;

// Sized to the key window, or to the main screen when there is none; the translucent black dims
// what lies under it.
std::shared_ptr<View> makeOverlay() {
    auto w = Application::shared().keyWindow();
    Rect b = w ? w->bounds() : Screen::mainScreen().bounds();
    auto overlay = View::make(b);
    overlay->setBackgroundColor(Color::rgba(0, 0, 0, 0.4));
    overlay->setOpaque(false);
    return overlay;
}

// Shared by alerts and sheets; bold marks the cancel button, and the sheet recolours its
// destructive button after this returns.
std::shared_ptr<Button> makeButton(const std::string& title, bool bold) {
    auto b = Button::withType(ButtonType::Custom);
    b->setTitle(title);
    b->setTitleColor(Color::white());
    b->setFont(bold ? Font::boldSystemFont(17) : Font::systemFont(17));
    b->setBackgroundColor(Color::rgba(0.2, 0.3, 0.5, 0.9));
    b->layer().cornerRadius = 6;
    b->layer().borderWidth = 1;
    b->layer().borderColor = Color::rgba(1, 1, 1, 0.5);
    return b;
}
}  // namespace

// --- alert

AlertView::AlertView() : View(Rect(0, 0, kAlertWidth, 120)) {
    // Starts 120 tall only as a placeholder; layoutSubviews sets the real height from the text and
    // buttons.
    setBackgroundColor(Color::rgba(0.05, 0.1, 0.25, 0.9));
    layer().cornerRadius = 8;
    layer().borderWidth = 2;
    layer().borderColor = Color::white();
}

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::optional<std::string> cancel, std::vector<std::string> others)
    : AlertView() {
    title_ = std::move(title);
    message_ = std::move(message);
    delegate_ = std::move(delegate);
    // The cancel button takes index 0 only when given; otherwise cancelIndex_ stays -1 and the
    // first other button is 0.
    if (cancel) {
        cancelIndex_ = 0;
        buttonTitles_.push_back(*cancel);
    }
    for (auto& o : others) buttonTitles_.push_back(o);
}

std::shared_ptr<AlertView> AlertView::create(std::string title, std::string message,
                                             std::weak_ptr<AlertViewDelegate> delegate,
                                             std::optional<std::string> cancel, std::vector<std::string> others) {
    return std::make_shared<AlertView>(std::move(title), std::move(message), std::move(delegate), std::move(cancel),
                                       std::move(others));
}

// A visible alert rebuilds its buttons so the new one appears at once; a hidden one gets it at
// show.
int AlertView::addButtonWithTitle(const std::string& title) {
    buttonTitles_.push_back(title);
    if (visible_) buildButtons();
    return int(buttonTitles_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(int i) const {
    // An out-of-range index gives an empty string rather than failing.
    return i >= 0 && i < int(buttonTitles_.size()) ? buttonTitles_[size_t(i)] : std::string();
}

// Cancel plus two others gives 1; cancel alone gives -1; with no cancel, any button gives 0.
int AlertView::firstOtherButtonIndex() const {
    for (int i = 0; i < int(buttonTitles_.size()); ++i)
        if (i != cancelIndex_) return i;
    return -1;
}

int AlertView::indexOfButtonWithTitle(const std::string& t) const {
    // With duplicate titles the first match wins.
    auto it = std::find(buttonTitles_.begin(), buttonTitles_.end(), t);
    return it == buttonTitles_.end() ? -1 : int(it - buttonTitles_.begin());
}

// buttons_ stays empty until show builds it, so this returns nullptr before the first show even
// when titles exist.
Button* AlertView::buttonAtIndex(int i) const {
    return i >= 0 && i < int(buttons_.size()) ? buttons_[size_t(i)].get() : nullptr;
}

void AlertView::buildButtons() {
    // Rebuilds from scratch, so calling it again never leaves stale buttons behind.
    for (auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    // Captured weakly because the alert owns its buttons and their actions; a strong capture would
    // form a cycle, and with a weak one a press after the alert is gone does nothing.
    std::weak_ptr<View> weak = self();
    for (int i = 0; i < int(buttonTitles_.size()); ++i) {
        auto b = makeButton(buttonTitles_[size_t(i)], i == cancelIndex_);
        // The tag is the index plus one, so button 0 has tag 1.
        b->setTag(i + 1);
        b->addAction(
            [weak, i] {
                if (auto a = std::static_pointer_cast<AlertView>(weak.lock())) a->pressButtonAtIndex(i);
            },
            ControlEvent::TouchUpInside);
        addSubview(b);
        buttons_.push_back(b);
    }
    relayout();
}

void AlertView::relayout() {
    // Made on the first call, from show, setTitle or setMessage, and inserted at subview positions
    // 0 and 1 so buttons and caller views lie above them.
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<Label>();
        titleLabel_->setBackgroundColor(std::nullopt);
        titleLabel_->setTextColor(Color::white());
        titleLabel_->setFont(Font::boldSystemFont(18));
        titleLabel_->setTextAlignment(TextAlignment::Center);
        titleLabel_->setNumberOfLines(0);
        insertSubview(titleLabel_, 0);
        messageLabel_ = std::make_shared<Label>();
        messageLabel_->setBackgroundColor(std::nullopt);
        messageLabel_->setTextColor(Color::white());
        messageLabel_->setFont(Font::systemFont(16));
        messageLabel_->setTextAlignment(TextAlignment::Center);
        messageLabel_->setNumberOfLines(0);
        insertSubview(messageLabel_, 1);
    }
    titleLabel_->setText(title_);
    messageLabel_->setText(message_);
    setNeedsLayout();
    // Laid out at once rather than at the next pass, so frames and height are correct as soon as
    // this returns.
    layoutSubviews();
}

void AlertView::layoutSubviews() {
    // Until relayout has run there are no labels to place.
    if (!titleLabel_) return;
    double inner = kAlertWidth - 24;
    double y = 16;
    Size ts = textSize(title_, titleLabel_->font(), inner);
    titleLabel_->setFrame(Rect(12, y, inner, ts.height));
    // The 8-point gap follows only a nonempty title, and the 12-point gap only a nonempty message.
    y += ts.height + (title_.empty() ? 0 : 8);
    Size ms = textSize(message_, messageLabel_->font(), inner);
    messageLabel_->setFrame(Rect(12, y, inner, ms.height));
    y += ms.height + (message_.empty() ? 0 : 12);
    // Leave room for views the caller put in (progress indicators sit near y = 80).
    y = std::max(y, buttons_.empty() ? 110.0 : 60.0);
    size_t n = buttons_.size();
    // Exactly two buttons sit side by side: w = (260 - 10) / 2 = 125, with the second at x 147.
    // Any other count stacks full width, so three from y 60 sit at 60, 112 and 164, and the height
    // ends at 220.
    if (n == 2) {
        double w = (inner - 10) / 2;
        buttons_[0]->setFrame(Rect(12, y, w, kButtonHeight));
        buttons_[1]->setFrame(Rect(12 + w + 10, y, w, kButtonHeight));
        y += kButtonHeight + 12;
    } else {
        for (auto& b : buttons_) {
            b->setFrame(Rect(12, y, inner, kButtonHeight));
            y += kButtonHeight + 8;
        }
        if (n) y += 4;
    }
    Rect f = frame();
    Size old = bounds().size;
    // Restoring the center makes the alert grow or shrink about its middle, so it stays centered
    // on the overlay.
    if (old.height != y) {
        Point c = center();
        setBounds(Rect(0, 0, kAlertWidth, y));
        setCenter(c);
    }
    (void)f;
}

void AlertView::show() {
    // Showing an alert that is already visible does nothing.
    if (visible_) return;
    // The strong pointer is handed to the overlay and to Application, which hold the alert while
    // it shows.
    auto keep = std::static_pointer_cast<AlertView>(self());
    if (auto d = delegate_.lock()) d->willPresentAlertView(this);
    buildButtons();
    visible_ = true;
    overlay_ = makeOverlay();
    // Centered after buildButtons, once the final height is known; later relayouts keep this
    // center.
    setCenter({overlay_->bounds().width() / 2, overlay_->bounds().height() / 2});
    overlay_->addSubview(keep);
    // Without a key window the overlay is never attached, yet the alert is still recorded and
    // marked visible.
    if (auto w = Application::shared().keyWindow()) w->addSubview(overlay_);
    Application::shared().addAlert(keep);
    if (auto d = delegate_.lock()) d->didPresentAlertView(this);
}

void AlertView::pressButtonAtIndex(int index) {
    if (!visible_) return;
    // Held because dismissing detaches the alert and removes its record, which may drop the last
    // other references while the delegate calls still run.
    auto keep = self();
    // The delegate hears the click before the will and did dismiss calls, all with the same index.
    if (auto d = delegate_.lock()) d->alertViewClickedButtonAtIndex(this, index);
    dismissWithClickedButtonIndex(index, true);
}

bool AlertView::pressButtonWithTitle(const std::string& title) {
    int i = indexOfButtonWithTitle(title);
    // A hidden alert returns false even when the title exists.
    if (i < 0 || !visible_) return false;
    pressButtonAtIndex(i);
    return true;
}

// The animated flag is not used; a second dismiss finds visible_ false and sends nothing.
void AlertView::dismissWithClickedButtonIndex(int index, bool) {
    if (!visible_) return;
    auto keep = self();
    if (auto d = delegate_.lock()) d->alertViewWillDismissWithButtonIndex(this, index);
    // Cleared before the views are detached, so isVisible and dismissedWithIndex already reflect
    // the close when didDismiss runs.
    visible_ = false;
    dismissedIndex_ = index;
    if (overlay_) overlay_->removeFromSuperview();
    removeFromSuperview();
    overlay_.reset();
    Application::shared().removeAlert(this);
    if (auto d = delegate_.lock()) d->alertViewDidDismissWithButtonIndex(this, index);
}

std::vector<std::string> AlertView::visibleTexts() const {
    std::vector<std::string> t;
    // Only nonempty title and message are listed; button titles never are.
    if (!title_.empty()) t.push_back(title_);
    if (!message_.empty()) t.push_back(message_);
    return t;
}

// --- action sheet

ActionSheet::ActionSheet() : View(Rect(0, 0, 320, 100)) {
    setBackgroundColor(Color::rgba(0.1, 0.1, 0.1, 0.85));
}

// The order is destructive 0, then the others, then cancel: destructive, two others and cancel
// give 0, 1, 2 and 3.
ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::optional<std::string> cancel,
                         std::optional<std::string> destructive, std::vector<std::string> others)
    : ActionSheet() {
    title_ = std::move(title);
    delegate_ = std::move(delegate);
    if (destructive) {
        destructiveIndex_ = 0;
        buttonTitles_.push_back(*destructive);
    }
    for (auto& o : others) buttonTitles_.push_back(o);
    if (cancel) {
        cancelIndex_ = int(buttonTitles_.size());
        buttonTitles_.push_back(*cancel);
    }
}

int ActionSheet::addButtonWithTitle(const std::string& title) {
    // Added buttons come after the cancel button, so cancel is no longer last once one is added.
    buttonTitles_.push_back(title);
    if (visible_) buildButtons();
    return int(buttonTitles_.size()) - 1;
}

std::string ActionSheet::buttonTitleAtIndex(int i) const {
    return i >= 0 && i < int(buttonTitles_.size()) ? buttonTitles_[size_t(i)] : std::string();
}

int ActionSheet::firstOtherButtonIndex() const {
    for (int i = 0; i < int(buttonTitles_.size()); ++i)
        if (i != cancelIndex_ && i != destructiveIndex_) return i;
    return -1;
}

int ActionSheet::indexOfButtonWithTitle(const std::string& t) const {
    auto it = std::find(buttonTitles_.begin(), buttonTitles_.end(), t);
    return it == buttonTitles_.end() ? -1 : int(it - buttonTitles_.begin());
}

Button* ActionSheet::buttonAtIndex(int i) const {
    return i >= 0 && i < int(buttons_.size()) ? buttons_[size_t(i)].get() : nullptr;
}

// A title, three buttons and a cancel give 10 + 30 + 150 + 6 + 4 = 200, matching layoutSubviews,
// where the last button ends at 190.
double ActionSheet::preferredHeight() const {
    if (panelHeight_ > 0) return panelHeight_;
    double h = 10;
    if (!title_.empty()) h += 30;
    h += double(buttonTitles_.size()) * 50;
    if (cancelIndex_ >= 0) h += 6;
    return h + 4;
}

void ActionSheet::buildButtons() {
    for (auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    // The title label is made once and kept at subview 0.
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<Label>();
        titleLabel_->setBackgroundColor(std::nullopt);
        titleLabel_->setTextColor(Color::gray(0.8));
        titleLabel_->setFont(Font::systemFont(13));
        titleLabel_->setTextAlignment(TextAlignment::Center);
        insertSubview(titleLabel_, 0);
    }
    std::weak_ptr<View> weak = self();
    for (int i = 0; i < int(buttonTitles_.size()); ++i) {
        auto b = makeButton(buttonTitles_[size_t(i)], i == cancelIndex_);
        // The destructive button keeps the shared style and only gets a different background.
        if (i == destructiveIndex_) b->setBackgroundColor(Color::fromWords(200, 30, 30));
        b->addAction(
            [weak, i] {
                if (auto s = std::static_pointer_cast<ActionSheet>(weak.lock())) s->pressButtonAtIndex(i);
            },
            ControlEvent::TouchUpInside);
        // Above the title, below what the caller added.
        insertSubview(b, size_t(i) + 1);
        buttons_.push_back(b);
    }
    setNeedsLayout();
    layoutSubviews();
}

void ActionSheet::layoutSubviews() {
    double y = 10;
    if (titleLabel_) {
        titleLabel_->setText(title_);
        // An empty title gets a zero-height frame and adds no space.
        titleLabel_->setFrame(Rect(10, y, bounds().width() - 20, title_.empty() ? 0 : 24));
        if (!title_.empty()) y += 30;
    }
    for (int i = 0; i < int(buttons_.size()); ++i) {
        // The 6-point gap before cancel is the same 6 that preferredHeight adds.
        if (i == cancelIndex_) y += 6;
        buttons_[size_t(i)]->setFrame(Rect(20, y, bounds().width() - 40, 44));
        y += 50;
    }
}

void ActionSheet::showInView(View* view) {
    if (visible_) return;
    auto keep = std::static_pointer_cast<ActionSheet>(self());
    if (auto d = delegate_.lock()) d->willPresentActionSheet(this);
    // It uses the view's window, falling back to the key window when the view is null or not in a
    // window.
    Window* w = view ? view->window() : nullptr;
    auto key = Application::shared().keyWindow();
    if (!w) w = key.get();
    visible_ = true;
    // Held weakly, so shownInView returns null once that view is gone.
    shownIn_ = view ? view->self() : nullptr;
    overlay_ = View::make(w ? w->bounds() : Screen::mainScreen().bounds());
    overlay_->setBackgroundColor(Color::rgba(0, 0, 0, 0.4));
    overlay_->setOpaque(false);
    Rect ob = overlay_->bounds();
    double h = preferredHeight();
    // It sits at the bottom at full width: a 480-tall overlay and height 200 give y = 280. The
    // frame is set before buildButtons so layout uses this width.
    setFrame(Rect(0, ob.height() - h, ob.width(), h));
    buildButtons();
    overlay_->addSubview(keep);
    if (w) w->addSubview(overlay_);
    Application::shared().addSheet(keep);
    if (auto d = delegate_.lock()) d->didPresentActionSheet(this);
}

void ActionSheet::pressButtonAtIndex(int index) {
    if (!visible_) return;
    // As for the alert, this keeps the sheet alive through the delegate calls and the detach.
    auto keep = self();
    if (auto d = delegate_.lock()) d->actionSheetClickedButtonAtIndex(this, index);
    dismissWithClickedButtonIndex(index, true);
}

bool ActionSheet::pressButtonWithTitle(const std::string& title) {
    int i = indexOfButtonWithTitle(title);
    if (i < 0 || !visible_) return false;
    pressButtonAtIndex(i);
    return true;
}

void ActionSheet::dismissWithClickedButtonIndex(int index, bool) {
    // The animated flag is not used; a second dismiss finds visible_ false and sends nothing.
    if (!visible_) return;
    auto keep = self();
    if (auto d = delegate_.lock()) d->actionSheetWillDismissWithButtonIndex(this, index);
    visible_ = false;
    dismissedIndex_ = index;
    if (overlay_) overlay_->removeFromSuperview();
    removeFromSuperview();
    overlay_.reset();
    Application::shared().removeSheet(this);
    if (auto d = delegate_.lock()) d->actionSheetDidDismissWithButtonIndex(this, index);
}

std::vector<std::string> ActionSheet::visibleTexts() const {
    // Only the title is listed, and only when nonempty.
    if (title_.empty()) return {};
    return {title_};
}

}  // namespace kit
