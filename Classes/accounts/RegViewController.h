#pragma once
// The registration screen.
// For now a titled screen; its own subsystem fills it in.
#include <string>

#include "kit/ui/ViewController.h"

class RegViewController : public kit::ViewController {
public:
    RegViewController();

    void viewDidLoad() override;

    static constexpr const char* kTitle = "注册账号";
};
