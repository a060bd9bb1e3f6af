/*
 * Builds a search bar from a text field and a cancel button made on first demand, and turns the
 * field's delegate calls and control events into SearchBarDelegate calls. The private Relay is the
 * field's delegate and forwards each question to the bar's delegate, while the field's
 * editing-changed action and the cancel button's tap action call the delegate directly. Both
 * actions capture a raw bar pointer, so the destructor must strip them from the field. Layout
 * keeps the field vertically centred and leaves room on the right for the cancel button while it
 * is shown.
 */
#include "kit/ui/SearchBar.h"

namespace kit {

// Hears the inner field for the bar; lives exactly as long as the bar.
class SearchBar::Relay : public TextFieldDelegate {
public:
    // Holds a raw back pointer; the bar owns the relay through relay_, so the pointer is never
    // older than the bar.
    explicit Relay(SearchBar* bar) : bar_(bar) {}
    // With no delegate set, or once it has expired, each should-question answers yes, so the field
    // behaves as if unrestricted.
    bool textFieldShouldBeginEditing(TextField*) override {
        auto d = bar_->delegate();
        return !d || d->searchBarShouldBeginEditing(bar_);
    }
    void textFieldDidBeginEditing(TextField*) override {
        if (auto d = bar_->delegate()) d->searchBarTextDidBeginEditing(bar_);
    }
    bool textFieldShouldEndEditing(TextField*) override {
        auto d = bar_->delegate();
        return !d || d->searchBarShouldEndEditing(bar_);
    }
    void textFieldDidEndEditing(TextField*) override {
        if (auto d = bar_->delegate()) d->searchBarTextDidEndEditing(bar_);
    }
    bool textFieldShouldChangeCharactersInRange(TextField*, Range r, const std::string& s) override {
        auto d = bar_->delegate();
        return !d || d->searchBarShouldChangeTextInRange(bar_, r, s);
    }
    // The return key is reported to the delegate as the search button.
    bool textFieldShouldReturn(TextField*) override {
        if (auto d = bar_->delegate()) d->searchBarSearchButtonClicked(bar_);
        return false;
    }
    // Clearing is always allowed, and the bar's delegate is not asked.
    bool textFieldShouldClear(TextField*) override { return true; }

private:
    SearchBar* bar_;
};

SearchBar::SearchBar(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::fromWords(180, 190, 200));
    // The field is inset 6 on each side; layoutSubviews recomputes this frame from the bounds.
    field_ = std::make_shared<TextField>(Rect(6, 7, frame.width() - 12, 30));
    field_->setBorderStyle(TextBorderStyle::RoundedRect);
    field_->setBackgroundColor(Color::white());
    field_->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field_->setReturnKeyType(ReturnKeyType::Search);
    field_->setFont(Font::systemFont(14));
    // The bar keeps the relay alive, because setDelegate on the field takes it by shared pointer
    // and the field's own hold on it is not relied on here.
    relay_ = std::make_shared<Relay>(this);
    field_->setDelegate(relay_);
    SearchBar* self = this;
    field_->addAction(
        [self] {
            if (auto d = self->delegate()) d->searchBarTextDidChange(self, self->text());
        },
        ControlEvent::EditingChanged);
    addSubview(field_);
}

// The actions hold a raw this, so they are removed before the bar goes away; otherwise the field
// could call back into a destroyed bar.
SearchBar::~SearchBar() { field_->removeAllTargets(); }

void SearchBar::setText(const std::string& t) {
    field_->setText(t);
    // Programmatic text changes also notify the delegate, passing the string that was set.
    if (auto d = delegate()) d->searchBarTextDidChange(this, t);
}

// The second parameter is unnamed and has no effect. The button is built and added once, on the
// first show; after that, showing and hiding only toggle its hidden flag.
void SearchBar::setShowsCancelButton(bool s, bool) {
    showsCancel_ = s;
    if (s && !cancel_) {
        cancel_ = Button::withType(ButtonType::Custom, Rect(0, 7, 60, 30));
        cancel_->setTitle("取消");
        cancel_->setBackgroundColor(Color::fromWords(100, 120, 150));
        cancel_->layer().cornerRadius = 5;
        SearchBar* self = this;
        cancel_->addAction(
            [self] {
                if (auto d = self->delegate()) d->searchBarCancelButtonClicked(self);
            },
            ControlEvent::TouchUpInside);
        addSubview(cancel_);
    }
    if (cancel_) cancel_->setHidden(!s);
    // Lays out at once so the field shrinks or grows in the same turn as the button appears or
    // hides.
    setNeedsLayout();
    layoutSubviews();
}

void SearchBar::layoutSubviews() {
    Rect b = bounds();
    // With the cancel button the right margin is 72: a 60-wide button plus 6 on each side. For
    // example, at width 320 the field spans x 6 to 248 and the button spans 254 to 314; at height
    // 44 both sit at y 7.
    double right = showsCancel_ ? 72 : 6;
    field_->setFrame(Rect(6, (b.height() - 30) / 2, std::max(0.0, b.width() - 6 - right), 30));
    if (cancel_) cancel_->setFrame(Rect(b.width() - 66, (b.height() - 30) / 2, 60, 30));
}

}  // namespace kit
