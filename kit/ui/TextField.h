/*
 * Declares a one-line TextField, which is a Control, and a multi-line TextView, which is a
 * ScrollView; both are also TextInputs, so the keyboard reaches them through insertText,
 * deleteBackward and pressReturn. Each stores its text in a std::string, but edits are described
 * by Ranges counted in UTF-16 units and go through a private replace that first asks the
 * delegate's should-change hook. Delegates are held weakly and locked on each use, so a destroyed
 * delegate simply stops being asked. Appearance setters store the value and ask for a redraw or
 * relayout, while keyboard settings sit in a TextInputTraits.
 */
#pragma once
// Editable text: a one-line field and a multi-line text view. Becoming first responder
// asks the delegate, shows the keyboard (notifications) and sends editing-did-begin;
// typed text passes the delegate's should-change first.
#include <memory>
#include <optional>
#include <string>

#include "kit/graphics/Text.h"
#include "kit/ui/Control.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextInput.h"

namespace kit {

class TextField;
class TextView;
class Label;

// These choices are stored in TextInputTraits; apart from secure entry, the trait setters below
// write them without a redraw.
enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress, DecimalPad };
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
// Says when a side view or the clear button shows, relative to editing: never, only while editing,
// only while not editing, or always.
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextAutocapitalizationType { None, Words, Sentences, AllCharacters };
enum class TextAutocorrectionType { Default, No, Yes };

// Settings of the keyboard an input asks for (recorded; the keyboard is always the same).
struct TextInputTraits {
    KeyboardType keyboardType = KeyboardType::Default;
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    // The default is Sentences, not None, so a new input asks for capitals at the start of
    // sentences.
    TextAutocapitalizationType autocapitalizationType = TextAutocapitalizationType::Sentences;
    TextAutocorrectionType autocorrectionType = TextAutocorrectionType::Default;
    bool secureTextEntry = false;
    bool enablesReturnKeyAutomatically = false;
};

// Every hook has a permissive default (should-hooks return true, did-hooks do nothing), so a
// delegate overrides only what it needs.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField*) { return true; }
    virtual void textFieldDidBeginEditing(TextField*) {}
    virtual bool textFieldShouldEndEditing(TextField*) { return true; }
    virtual void textFieldDidEndEditing(TextField*) {}
    // The range counts UTF-16 units, not bytes of the text string; the default ignores both
    // arguments and allows every edit.
    virtual bool textFieldShouldChangeCharactersInRange(TextField*, Range range, const std::string& replacement) {
        (void)range;
        (void)replacement;
        return true;
    }
    virtual bool textFieldShouldClear(TextField*) { return true; }
    virtual bool textFieldShouldReturn(TextField*) { return true; }
};

// Control lets it send editing events to targets, and TextInput lets the keyboard reach it while
// it is first responder.
class TextField : public Control, public TextInput {
public:
    explicit TextField(const Rect& frame = {});
    ~TextField() override;

    const std::string& text() const { return text_; }
    void setText(std::string t);
    const std::string& placeholder() const { return placeholder_; }
    // Redraws because the placeholder can be what displayedText returns.
    void setPlaceholder(std::string p) { placeholder_ = std::move(p); setNeedsDisplay(); }
    const Font& font() const { return font_; }
    void setFont(const Font& f) { font_ = f; setNeedsDisplay(); }
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& c) { textColor_ = c; setNeedsDisplay(); }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; setNeedsDisplay(); }
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle s) { borderStyle_ = s; setNeedsDisplay(); }
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    // Only stored, with no redraw asked for; clearButtonShows picks up the new mode on its next
    // call.
    void setClearButtonMode(TextFieldViewMode m) { clearButtonMode_ = m; }
    bool clearsOnBeginEditing() const { return clearsOnBegin_; }
    void setClearsOnBeginEditing(bool c) { clearsOnBegin_ = c; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFont_; }
    // These font-fitting settings are stored without a redraw or relayout.
    void setAdjustsFontSizeToFitWidth(bool a) { adjustsFont_ = a; }
    double minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(double s) { minimumFontSize_ = s; }
    const ImagePtr& background() const { return background_; }
    void setBackground(ImagePtr i) { background_ = std::move(i); setNeedsDisplay(); }
    const ViewPtr& leftView() const { return leftView_; }
    void setLeftView(ViewPtr v);
    TextFieldViewMode leftViewMode() const { return leftViewMode_; }
    // Side-view modes affect layout rather than drawing, so they ask for layoutSubviews.
    void setLeftViewMode(TextFieldViewMode m) { leftViewMode_ = m; setNeedsLayout(); }
    const ViewPtr& rightView() const { return rightView_; }
    void setRightView(ViewPtr v);
    TextFieldViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(TextFieldViewMode m) { rightViewMode_ = m; setNeedsLayout(); }
    // Extra views shown over the keyboard (recorded).
    const ViewPtr& inputAccessoryView() const { return inputAccessoryView_; }
    void setInputAccessoryView(ViewPtr v) { inputAccessoryView_ = std::move(v); }
    const ViewPtr& inputView() const { return inputView_; }
    void setInputView(ViewPtr v) { inputView_ = std::move(v); }
    // The mutable reference lets callers change any trait directly, which skips the redraw that
    // setSecureTextEntry asks for.
    TextInputTraits& traits() { return traits_; }
    const TextInputTraits& traits() const { return traits_; }
    void setKeyboardType(KeyboardType k) { traits_.keyboardType = k; }
    KeyboardType keyboardType() const { return traits_.keyboardType; }
    void setReturnKeyType(ReturnKeyType r) { traits_.returnKeyType = r; }
    ReturnKeyType returnKeyType() const { return traits_.returnKeyType; }
    // Secure entry changes what displayedText returns (bullets), so it is the one trait setter
    // that redraws.
    void setSecureTextEntry(bool s) { traits_.secureTextEntry = s; setNeedsDisplay(); }
    bool isSecureTextEntry() const { return traits_.secureTextEntry; }
    void setAutocapitalizationType(TextAutocapitalizationType t) { traits_.autocapitalizationType = t; }
    void setAutocorrectionType(TextAutocorrectionType t) { traits_.autocorrectionType = t; }

    // Held weakly: the field never keeps its delegate alive, so whoever owns the delegate must
    // hold it for as long as it should be asked.
    void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }
    // Returns null once the delegate is destroyed; callers must check before use.
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    bool isEditing() const { return editing_; }
    // The clear button (when its mode shows it now): asks should-clear, then empties the text.
    bool clearButtonShows() const;
    void pressClearButton();
    // What is drawn: the text (bullets when secure) or the placeholder.
    std::string displayedText() const;

    // A disabled field cannot take focus; TextView checks editability instead.
    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void pressReturn() override;

    void touchesEnded(const Touches& t, const Event& e) override;
    void layoutSubviews() override;
    void draw(BitmapContext& ctx, const Rect& rect) override;
    std::vector<std::string> visibleTexts() const override;

private:
    // Replaces a UTF-16 range after the delegate agreed.
    bool replace(Range r, const std::string& s);
    // The placeholder is kept apart from text_, so setting one never changes the other.
    std::string text_, placeholder_;
    // Defaults to a 17-point system font, against 12 points for TextView.
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    bool clearsOnBegin_ = false;
    bool adjustsFont_ = false;
    double minimumFontSize_ = 0;
    ImagePtr background_;
    // The accessory and input views are only stored; the side views have their own show modes
    // below.
    ViewPtr leftView_, rightView_, inputAccessoryView_, inputView_;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
    TextInputTraits traits_;
    std::weak_ptr<TextFieldDelegate> delegate_;
    bool editing_ = false;
};

// Derives from ScrollViewDelegate, so one object can receive both the view's scrolling and its
// editing callbacks.
class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView*) { return true; }
    virtual bool textViewShouldEndEditing(TextView*) { return true; }
    virtual void textViewDidBeginEditing(TextView*) {}
    virtual void textViewDidEndEditing(TextView*) {}
    // Same permissive default as the field's hook: both arguments are ignored and every edit is
    // allowed.
    virtual bool textViewShouldChangeTextInRange(TextView*, Range range, const std::string& replacement) {
        (void)range;
        (void)replacement;
        return true;
    }
    virtual void textViewDidChange(TextView*) {}
    virtual void textViewDidChangeSelection(TextView*) {}
};

// Notification names whose string values match their identifiers.
inline constexpr const char* kTextViewTextDidChangeNotification = "TextViewTextDidChangeNotification";
inline constexpr const char* kTextFieldTextDidChangeNotification = "TextFieldTextDidChangeNotification";

// A multi-line editor that scrolls through ScrollView and takes keyboard input through TextInput;
// unlike the field, it tracks a selection.
class TextView : public ScrollView, public TextInput {
public:
    explicit TextView(const Rect& frame = {});
    ~TextView() override;

    const std::string& text() const { return text_; }
    void setText(std::string t);
    const Font& font() const { return font_; }
    void setFont(const Font& f) { font_ = f; setNeedsDisplay(); }
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& c) { textColor_ = c; setNeedsDisplay(); }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; setNeedsDisplay(); }
    bool isEditable() const { return editable_; }
    // Only stored; because canBecomeFirstResponder reads it, turning it off stops later focusing,
    // but this setter does not resign a view that is already editing.
    void setEditable(bool e) { editable_ = e; }
    // In UTF-16 units; typing replaces it.
    Range selectedRange() const { return selected_; }
    void setSelectedRange(Range r);
    // Only a mutable accessor is declared, unlike TextField's const and non-const pair.
    TextInputTraits& traits() { return traits_; }
    void setReturnKeyType(ReturnKeyType r) { traits_.returnKeyType = r; }
    void setKeyboardType(KeyboardType k) { traits_.keyboardType = k; }
    const ViewPtr& inputAccessoryView() const { return inputAccessoryView_; }
    void setInputAccessoryView(ViewPtr v) { inputAccessoryView_ = std::move(v); }

    void setDelegate(std::weak_ptr<TextViewDelegate> d);
    std::shared_ptr<TextViewDelegate> delegate() const { return textDelegate_.lock(); }
    bool isEditing() const { return editing_; }

    // Depends on editability alone, not on any enabled state.
    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    // The return key types a line break (through should-change).
    void pressReturn() override { insertText("\n"); }

    void touchesEnded(const Touches& t, const Event& e) override;
    void draw(BitmapContext& ctx, const Rect& rect) override;
    std::vector<std::string> visibleTexts() const override;

private:
    bool replace(Range r, const std::string& s);
    std::string text_;
    // Defaults to a 12-point system font.
    Font font_ = Font::systemFont(12);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    bool editable_ = true;
    // A default-constructed Range is {0, 0}: an empty selection at the start of the text.
    Range selected_;
    TextInputTraits traits_;
    ViewPtr inputAccessoryView_;
    // Held weakly; delegate() locks it and returns null once the delegate is destroyed.
    std::weak_ptr<TextViewDelegate> textDelegate_;
    bool editing_ = false;
};

}  // namespace kit
