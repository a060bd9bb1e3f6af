#pragma once
// One framed input row of the login and registration forms: a white box with a 1-point grey
// border holding a caption and a text field, or a login-type button and a text field.
#include <functional>
#include <memory>
#include <string>

#include "kit/ui/View.h"

namespace kit {
class Label;
class TextField;
}  // namespace kit
class LoginTypeButton;

class LoginInputRectView : public kit::View {
public:
    explicit LoginInputRectView(const kit::Rect& frame);

    // Adds the caption and the field; the field returns with "Done" for tag 5, else "Next".
    void setupLabelAndTextfield(const std::string& labelText, const std::string& placeholder, int textfieldTag);
    // The type button at the left, the field moved right of it (the placeholder is not used).
    void setupTypeBtnWithTitle(const std::string& title, std::function<void()> action, const std::string& placeholder,
                               int textfieldTag);

    const std::shared_ptr<kit::TextField>& textfield() const { return textfield_; }
    const std::shared_ptr<kit::Label>& label() const { return label_; }
    const std::shared_ptr<LoginTypeButton>& typeBtn() const { return typeBtn_; }

    void draw(kit::BitmapContext& ctx, const kit::Rect& rect) override;

private:
    std::shared_ptr<kit::TextField> textfield_;
    std::shared_ptr<kit::Label> label_;
    std::shared_ptr<LoginTypeButton> typeBtn_;
};
