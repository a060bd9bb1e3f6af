/*
 * Implements the single-line TextField and the multi-line TextView over UTF-8 strings whose ranges
 * are counted in UTF-16 units, converting with the helpers in the anonymous namespace. Both
 * classes share an editing cycle: becomeFirstResponder asks the delegate, takes responder status,
 * sets editing_ and calls keyboard::inputBegan. resignFirstResponder reverses this with
 * keyboard::inputEnded, and each destructor also ends input if the view dies while editing. Typed
 * edits go through replace, where the delegate can veto before the text changes and a change
 * notification follows. TextField only appends and deletes at its end, while TextView edits at its
 * clamped selection.
 */
#include "kit/ui/TextField.h"

#include "kit/foundation/NotificationCenter.h"

namespace kit {

namespace {
// The UTF-16 range of the last character (a surrogate pair counts two units).
Range lastCharacter(const std::string& s) {
    // Walks back from the last byte over UTF-8 continuation bytes (10xxxxxx) to the lead byte,
    // then measures that tail in UTF-16. For "a€" (bytes 61 E2 82 AC), the walk stops at E2, the
    // tail "€" is one unit, and the result is {1, 1}. Only one code point is removed, so a
    // combining sequence goes one code point at a time.
    size_t n = utf16Length(s);
    if (n == 0) return {0, 0};
    size_t i = s.size();
    do {
        --i;
    } while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80);
    size_t units = utf16Length(s.substr(i));
    return {n - units, units};
}

// Maps both UTF-16 ends to byte offsets and splices in the new text. For example, replacing {1, 1}
// in "a€b" keeps byte 0 and the bytes from offset 4 onward.
std::string replaced(const std::string& s, Range r, const std::string& with) {
    size_t a = utf8OffsetOfUtf16(s, r.location);
    size_t b = utf8OffsetOfUtf16(s, r.location + r.length);
    return s.substr(0, a) + with + s.substr(b);
}

// WhileEditing also requires text, while UnlessEditing ignores text. The trailing return is
// reached only for a value outside the enumerators.
bool shows(TextFieldViewMode m, bool editing, bool hasText) {
    switch (m) {
        case TextFieldViewMode::Never: return false;
        case TextFieldViewMode::Always: return true;
        case TextFieldViewMode::WhileEditing: return editing && hasText;
        case TextFieldViewMode::UnlessEditing: return !editing;
    }
    return false;
}
}  // namespace

// --- text field

TextField::TextField(const Rect& frame) : Control(frame) {
    setBackgroundColor(std::nullopt);
    setOpaque(false);
    setContentVerticalAlignment(VerticalAlignment::Top);
}

// Balances the inputBegan from becomeFirstResponder if the field is destroyed mid-edit.
TextField::~TextField() {
    if (editing_) keyboard::inputEnded();
}

// Only redraws: no EditingChanged action, no delegate check and no notification, unlike replace.
void TextField::setText(std::string t) {
    text_ = std::move(t);
    setNeedsDisplay();
}

void TextField::setLeftView(ViewPtr v) {
    // Detaches the old view before taking the new one, so it does not stay on screen as an orphan
    // subview.
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = std::move(v);
    if (leftView_) addSubview(leftView_);
    setNeedsLayout();
}

void TextField::setRightView(ViewPtr v) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = std::move(v);
    if (rightView_) addSubview(rightView_);
    setNeedsLayout();
}

void TextField::layoutSubviews() {
    Rect b = bounds();
    if (leftView_) {
        Rect f = leftView_->frame();
        // Keeps the view's own size, pins it to the left edge and centers it vertically. For a
        // height of 30 and a view 20 high, y is 5. Visibility is recomputed only at layout time.
        leftView_->setFrame(Rect(0, (b.height() - f.height()) / 2, f.width(), f.height()));
        leftView_->setHidden(!shows(leftViewMode_, editing_, !text_.empty()));
    }
    if (rightView_) {
        Rect f = rightView_->frame();
        rightView_->setFrame(Rect(b.width() - f.width(), (b.height() - f.height()) / 2, f.width(), f.height()));
        rightView_->setHidden(!shows(rightViewMode_, editing_, !text_.empty()));
    }
}

// The extra emptiness check keeps even the Always mode from showing a clear button over an empty
// field.
bool TextField::clearButtonShows() const { return shows(clearButtonMode_, editing_, !text_.empty()) && !text_.empty(); }

void TextField::pressClearButton() {
    if (!clearButtonShows()) return;
    if (auto d = delegate_.lock())
        if (!d->textFieldShouldClear(this)) return;
    // Clears text_ directly rather than through replace, so shouldChangeCharacters is not asked
    // and no text-change notification is posted.
    text_.clear();
    sendActionsForControlEvents(ControlEvent::EditingChanged);
    setNeedsDisplay();
}

std::string TextField::displayedText() const {
    if (text_.empty()) return placeholder_;
    if (!traits_.secureTextEntry) return text_;
    std::string dots;
    // Writes one dot per UTF-16 unit, so "a😀" (three units) shows as three dots.
    for (size_t i = 0, n = utf16Length(text_); i < n; ++i) dots += "\u25CF";
    return dots;
}

std::vector<std::string> TextField::visibleTexts() const {
    std::string t = displayedText();
    // Empty when there is neither text nor a placeholder.
    if (t.empty()) return {};
    return {t};
}

bool TextField::becomeFirstResponder() {
    if (editing_) return true;
    if (!canBecomeFirstResponder()) return false;
    // keep holds the result of self() until the method returns, across the delegate and target
    // callbacks below.
    auto keep = self();
    if (auto d = delegate_.lock())
        if (!d->textFieldShouldBeginEditing(this)) return false;
    if (!Responder::becomeFirstResponder()) return false;
    editing_ = true;
    // Clears before the delegate and targets hear of the new editing session, so they see the
    // emptied text.
    if (clearsOnBegin_) text_.clear();
    if (auto d = delegate_.lock()) d->textFieldDidBeginEditing(this);
    sendActionsForControlEvents(ControlEvent::EditingDidBegin);
    keyboard::inputBegan();
    setNeedsLayout();
    setNeedsDisplay();
    return true;
}

bool TextField::resignFirstResponder() {
    // A field that is not editing skips the delegate and just passes the call to Responder.
    if (!editing_) return Responder::resignFirstResponder();
    auto keep = self();
    if (auto d = delegate_.lock())
        if (!d->textFieldShouldEndEditing(this)) return false;
    Responder::resignFirstResponder();
    // editing_ drops even though the base resign result is ignored, so the delegate's did-end
    // callback always sees the field as not editing.
    editing_ = false;
    if (auto d = delegate_.lock()) d->textFieldDidEndEditing(this);
    sendActionsForControlEvents(ControlEvent::EditingDidEnd);
    keyboard::inputEnded();
    setNeedsLayout();
    setNeedsDisplay();
    return true;
}

bool TextField::replace(Range r, const std::string& s) {
    if (auto d = delegate_.lock())
        if (!d->textFieldShouldChangeCharactersInRange(this, r, s)) return false;
    text_ = replaced(text_, r, s);
    sendActionsForControlEvents(ControlEvent::EditingChanged);
    // Posted after the EditingChanged targets have run, with the field itself as the notification
    // object.
    NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, static_cast<TextField*>(this));
    setNeedsDisplay();
    return true;
}

void TextField::insertText(const std::string& s) {
    if (!editing_) return;
    // The field keeps no caret, so insertion always appends at the end.
    replace(Range{utf16Length(text_), 0}, s);
}

void TextField::deleteBackward() {
    if (!editing_ || text_.empty()) return;
    replace(lastCharacter(text_), "");
}

void TextField::pressReturn() {
    if (!editing_) return;
    auto keep = self();
    bool go = true;
    if (auto d = delegate_.lock()) go = d->textFieldShouldReturn(this);
    if (!go) return;
    // The platform ends editing on return only for fields that listen for it.
    if (targetCount(ControlEvent::EditingDidEndOnExit) > 0) {
        sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
        resignFirstResponder();
    }
}

void TextField::touchesEnded(const Touches& t, const Event& e) {
    bool inside = !t.empty() && pointInside(t.front()->locationInView(this));
    auto keep = self();
    Control::touchesEnded(t, e);
    // inside is measured before the base handler runs, from the first touch only.
    if (inside && isEnabled() && !editing_) becomeFirstResponder();
}

// --- text view

TextView::TextView(const Rect& frame) : ScrollView(frame) {
    setBackgroundColor(Color::white());
}

TextView::~TextView() {
    if (editing_) keyboard::inputEnded();
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> d) {
    textDelegate_ = d;
    // Passes the same object on as the scroll delegate. If it has already expired, the scroll
    // delegate becomes empty.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
}

void TextView::setText(std::string t) {
    text_ = std::move(t);
    // Puts the caret after the new text, without notifying the delegate of the selection change.
    selected_ = {utf16Length(text_), 0};
    setNeedsDisplay();
}

void TextView::setSelectedRange(Range r) {
    size_t n = utf16Length(text_);
    // Clamps into the text. With five units, {7, 3} becomes {5, 0} and {2, 10} becomes {2, 3}. The
    // delegate hears of the change even when nothing moved.
    r.location = std::min(r.location, n);
    r.length = std::min(r.length, n - r.location);
    selected_ = r;
    if (auto d = textDelegate_.lock()) d->textViewDidChangeSelection(this);
}

bool TextView::becomeFirstResponder() {
    if (editing_) return true;
    if (!canBecomeFirstResponder()) return false;
    auto keep = self();
    if (auto d = textDelegate_.lock())
        if (!d->textViewShouldBeginEditing(this)) return false;
    if (!Responder::becomeFirstResponder()) return false;
    editing_ = true;
    if (auto d = textDelegate_.lock()) d->textViewDidBeginEditing(this);
    // Unlike TextField, this sends no control events and requests no relayout or redraw.
    keyboard::inputBegan();
    return true;
}

bool TextView::resignFirstResponder() {
    if (!editing_) return Responder::resignFirstResponder();
    auto keep = self();
    if (auto d = textDelegate_.lock())
        if (!d->textViewShouldEndEditing(this)) return false;
    Responder::resignFirstResponder();
    editing_ = false;
    if (auto d = textDelegate_.lock()) d->textViewDidEndEditing(this);
    keyboard::inputEnded();
    return true;
}

bool TextView::replace(Range r, const std::string& s) {
    if (auto d = textDelegate_.lock())
        if (!d->textViewShouldChangeTextInRange(this, r, s)) return false;
    text_ = replaced(text_, r, s);
    // Collapses the caret to just after the inserted text. In "abc", replacing {1, 1} with "xy"
    // gives "axyc" with the caret at {3, 0}, and no selection callback is sent.
    selected_ = {r.location + utf16Length(s), 0};
    if (auto d = textDelegate_.lock()) d->textViewDidChange(this);
    NotificationCenter::defaultCenter().post(kTextViewTextDidChangeNotification, static_cast<TextView*>(this));
    setNeedsDisplay();
    return true;
}

void TextView::insertText(const std::string& s) {
    if (!editing_ || !editable_) return;
    replace(selected_, s);
}

void TextView::deleteBackward() {
    if (!editing_ || !editable_) return;
    if (selected_.length > 0) {
        replace(selected_, "");
        return;
    }
    // With a collapsed caret at the start, there is nothing before it to delete.
    if (selected_.location == 0) return;
    std::string before = text_.substr(0, utf8OffsetOfUtf16(text_, selected_.location));
    // Takes the prefix up to the caret. A range measured in that prefix is the same range in
    // text_, so the code point just before the caret is the one removed.
    replace(lastCharacter(before), "");
}

void TextView::touchesEnded(const Touches& t, const Event& e) {
    auto keep = self();
    ScrollView::touchesEnded(t, e);
    // Starts editing on any touch end, with no inside test, unlike TextField.
    if (editable_ && !editing_) becomeFirstResponder();
}

std::vector<std::string> TextView::visibleTexts() const {
    if (text_.empty()) return {};
    return {text_};
}

}  // namespace kit
