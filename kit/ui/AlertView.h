#pragma once
// Alerts and action sheets. Both lay their buttons out as real buttons over a dimmed
// overlay in the key window, and are recorded on the application while they show.
//
// Button indexes, as the platform numbers them:
// - alert: the cancel button (when given) is 0, the other buttons follow in order;
//   buttons added later come after them.
// - action sheet: the destructive button (when given) is 0, then the others, then the
//   cancel button last; buttons added later come after those.
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/View.h"

namespace kit {

class AlertView;
class ActionSheet;
class Button;
class Label;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView*, int index) { (void)index; }
    virtual void alertViewCancel(AlertView*) {}
    virtual void willPresentAlertView(AlertView*) {}
    virtual void didPresentAlertView(AlertView*) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView*, int index) { (void)index; }
    virtual void alertViewDidDismissWithButtonIndex(AlertView*, int index) { (void)index; }
};

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

class AlertView : public View {
public:
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate = {},
              std::optional<std::string> cancelButtonTitle = std::nullopt,
              std::vector<std::string> otherButtonTitles = {});
    AlertView();
    static std::shared_ptr<AlertView> create(std::string title, std::string message,
                                             std::weak_ptr<AlertViewDelegate> delegate = {},
                                             std::optional<std::string> cancelButtonTitle = std::nullopt,
                                             std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return title_; }
    void setTitle(std::string t) { title_ = std::move(t); relayout(); }
    const std::string& message() const { return message_; }
    void setMessage(std::string m) { message_ = std::move(m); relayout(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }

    int addButtonWithTitle(const std::string& title);
    int numberOfButtons() const { return int(buttonTitles_.size()); }
    std::string buttonTitleAtIndex(int index) const;
    const std::vector<std::string>& buttonTitles() const { return buttonTitles_; }
    int cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(int i) { cancelIndex_ = i; }
    // -1 when there are no other buttons.
    int firstOtherButtonIndex() const;
    // The index of a title (-1 when none).
    int indexOfButtonWithTitle(const std::string& title) const;
    AlertViewStyle alertViewStyle() const { return style_; }
    void setAlertViewStyle(AlertViewStyle s) { style_ = s; }

    void show();
    bool isVisible() const { return visible_; }
    // The user pressed a button: clicked, then will/did dismiss.
    void pressButtonAtIndex(int index);
    bool pressButtonWithTitle(const std::string& title);
    // Closed by code: will/did dismiss, no click.
    void dismissWithClickedButtonIndex(int index, bool animated);
    // The index it closed with (-1 while never closed).
    int dismissedWithIndex() const { return dismissedIndex_; }

    std::vector<std::string> visibleTexts() const override;
    void layoutSubviews() override;
    Button* buttonAtIndex(int index) const;

protected:
    void relayout();

private:
    void buildButtons();
    std::string title_, message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    int cancelIndex_ = -1;
    AlertViewStyle style_ = AlertViewStyle::Default;
    bool visible_ = false;
    int dismissedIndex_ = -1;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::shared_ptr<Label> titleLabel_, messageLabel_;
    std::shared_ptr<View> overlay_;
};

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet*, int index) { (void)index; }
    virtual void actionSheetCancel(ActionSheet*) {}
    virtual void willPresentActionSheet(ActionSheet*) {}
    virtual void didPresentActionSheet(ActionSheet*) {}
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet*, int index) { (void)index; }
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet*, int index) { (void)index; }
};

enum class ActionSheetStyle { Automatic = -1, Default = 0, BlackTranslucent = 2, BlackOpaque = 1 };

// Also the bottom panel of a chosen height: blank buttons make it tall and the caller
// puts its own views over them.
class ActionSheet : public View {
public:
    ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate = {},
                std::optional<std::string> cancelButtonTitle = std::nullopt,
                std::optional<std::string> destructiveButtonTitle = std::nullopt,
                std::vector<std::string> otherButtonTitles = {});
    ActionSheet();

    const std::string& title() const { return title_; }
    void setTitle(std::string t) { title_ = std::move(t); setNeedsLayout(); }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
    ActionSheetStyle actionSheetStyle() const { return style_; }
    void setActionSheetStyle(ActionSheetStyle s) { style_ = s; }

    int addButtonWithTitle(const std::string& title);
    int numberOfButtons() const { return int(buttonTitles_.size()); }
    std::string buttonTitleAtIndex(int index) const;
    const std::vector<std::string>& buttonTitles() const { return buttonTitles_; }
    int cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(int i) { cancelIndex_ = i; setNeedsLayout(); }
    int destructiveButtonIndex() const { return destructiveIndex_; }
    void setDestructiveButtonIndex(int i) { destructiveIndex_ = i; }
    int firstOtherButtonIndex() const;
    int indexOfButtonWithTitle(const std::string& title) const;

    // Shows the sheet at the bottom of the view's window.
    void showInView(View* view);
    void showFromToolbar(View* toolbar) { showInView(toolbar); }
    bool isVisible() const { return visible_; }
    View* shownInView() const { return shownIn_.lock().get(); }
    void pressButtonAtIndex(int index);
    bool pressButtonWithTitle(const std::string& title);
    void dismissWithClickedButtonIndex(int index, bool animated);
    int dismissedWithIndex() const { return dismissedIndex_; }

    // The sheet's height: the panel height when set, else the buttons and title as laid out.
    // A sheet that holds its own views may size itself to them.
    virtual double preferredHeight() const;
    // A bottom panel of this height (0: from the buttons).
    void setPanelHeight(double h) { panelHeight_ = h; }
    double panelHeight() const { return panelHeight_; }
    std::vector<std::string> visibleTexts() const override;
    void layoutSubviews() override;
    Button* buttonAtIndex(int index) const;

private:
    void buildButtons();
    std::string title_;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    int cancelIndex_ = -1;
    int destructiveIndex_ = -1;
    ActionSheetStyle style_ = ActionSheetStyle::Automatic;
    bool visible_ = false;
    int dismissedIndex_ = -1;
    double panelHeight_ = 0;
    std::weak_ptr<View> shownIn_;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<View> overlay_;
};

}  // namespace kit
