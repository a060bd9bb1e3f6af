#pragma once
// A label that doubles as a button: the login-type chooser of the login forms. The button
// (tag 1000) fills the view and carries the action; the label (tag 1001) shows the title.
#include <functional>
#include <string>

#include "kit/ui/View.h"

class LoginTypeButton : public kit::View {
public:
    static constexpr int kButtonTag = 1000;
    static constexpr int kLabelTag = 1001;

    LoginTypeButton(const kit::Rect& frame, std::function<void()> action);

    void setTitle(const std::string& title);
    std::string title() const;
};
