#pragma once
// The region control of the profile form: a rounded box with a title and a small triangle; the
// caller attaches its action to the inner button (tag 1000). The title is the label (tag 1001).
#include <string>

#include "kit/ui/View.h"

class LocationButton : public kit::View {
public:
    static constexpr int kButtonTag = 1000;
    static constexpr int kLabelTag = 1001;
    LocationButton(const kit::Rect& frame, const std::string& title);
    void setTitle(const std::string& title);
};
