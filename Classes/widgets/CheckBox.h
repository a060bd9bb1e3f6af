#pragma once
// A check box that flips on touch-up and tells its delegate.
#include <memory>

#include "kit/ui/Button.h"

class CheckBox;

class CheckBoxDelegate {
public:
    virtual ~CheckBoxDelegate() = default;
    virtual void clickCheck(CheckBox* checkBox) = 0;
};

class CheckBox : public kit::View {
public:
    CheckBox(const kit::Rect& frame, std::weak_ptr<CheckBoxDelegate> delegate);

    // Flips the button's selected state, then tells the delegate.
    void check();

    const std::shared_ptr<kit::Button>& checkBtn() const { return checkBtn_; }
    void setCheckBtn(std::shared_ptr<kit::Button> b);
    std::shared_ptr<CheckBoxDelegate> _delegate() const { return delegate_.lock(); }
    void set_delegate(std::weak_ptr<CheckBoxDelegate> d) { delegate_ = std::move(d); }

private:
    std::shared_ptr<kit::Button> checkBtn_;
    std::weak_ptr<CheckBoxDelegate> delegate_;
};
