/*
 * Declares a view that owns a text field and, optionally, a cancel button, together with a
 * delegate interface in which every method has a default. Text, placeholder, keyboard type and
 * first-responder calls go straight to the field. Prompt and background image are only stored
 * here, and setting the image also marks the bar for redraw.
 */
#pragma once
// A search field with an optional cancel button; talks to its delegate in the platform's
// terms (text changes, search and cancel buttons).
#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/TextField.h"

namespace kit {

class SearchBar;

// Each should-method answers true by default, so a delegate overrides only the decisions it cares
// about.
class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar*) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar*) {}
    virtual bool searchBarShouldEndEditing(SearchBar*) { return true; }
    virtual void searchBarTextDidEndEditing(SearchBar*) {}
    // Called both while the user types and from setText.
    virtual void searchBarTextDidChange(SearchBar*, const std::string& text) { (void)text; }
    virtual bool searchBarShouldChangeTextInRange(SearchBar*, Range range, const std::string& replacement) {
        (void)range;
        (void)replacement;
        return true;
    }
    // Called when the return key is pressed in the field.
    virtual void searchBarSearchButtonClicked(SearchBar*) {}
    virtual void searchBarCancelButtonClicked(SearchBar*) {}
    virtual void searchBarBookmarkButtonClicked(SearchBar*) {}
};

class SearchBar : public View {
public:
    // The default frame fits the 30-high field with 7 above and below.
    explicit SearchBar(const Rect& frame = Rect(0, 0, 320, 44));
    ~SearchBar() override;

    // Returns a copy of the field's current text, not stored state of the bar.
    std::string text() const { return field_->text(); }
    void setText(const std::string& t);
    const std::string& placeholder() const { return field_->placeholder(); }
    void setPlaceholder(const std::string& p) { field_->setPlaceholder(p); }
    const std::string& prompt() const { return prompt_; }
    void setPrompt(std::string p) { prompt_ = std::move(p); }
    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool s, bool animated = false);
    const ImagePtr& backgroundImage() const { return background_; }
    void setBackgroundImage(ImagePtr i) { background_ = std::move(i); setNeedsDisplay(); }
    void setKeyboardType(KeyboardType k) { field_->setKeyboardType(k); }
    // Gives direct access to the inner field, whose delegate is the bar's relay.
    TextField& textField() { return *field_; }
    Button* cancelButton() const { return cancel_.get(); }

    // Held weakly: the bar never keeps its delegate alive, and each call site checks that
    // delegate() is not null.
    void setDelegate(std::weak_ptr<SearchBarDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }

    // First-responder status belongs to the inner field; the bar itself never becomes first
    // responder.
    bool becomeFirstResponder() override { return field_->becomeFirstResponder(); }
    bool resignFirstResponder() override { return field_->resignFirstResponder(); }
    bool isFirstResponder() const { return field_->isFirstResponder(); }
    void layoutSubviews() override;
    void draw(BitmapContext& ctx, const Rect& rect) override;

private:
    class Relay;
    std::shared_ptr<TextField> field_;
    std::shared_ptr<Button> cancel_;
    // Owned here so the field's delegate stays valid for as long as the bar exists.
    std::shared_ptr<Relay> relay_;
    std::weak_ptr<SearchBarDelegate> delegate_;
    std::string prompt_;
    bool showsCancel_ = false;
    ImagePtr background_;
};

}  // namespace kit
