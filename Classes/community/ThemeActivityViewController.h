#pragma once
// The topic list of the community.
// For now a titled screen; its own subsystem fills it in.
#include <string>

#include "kit/ui/ViewController.h"

class ThemeActivityViewController : public kit::ViewController {
public:
    ThemeActivityViewController();

    void viewDidLoad() override;

    static constexpr const char* kTitle = "话题";
};
