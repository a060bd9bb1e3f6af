#pragma once
// The featured-apps screen.
// For now a titled screen; its own subsystem fills it in.
#include <string>

#include "kit/ui/ViewController.h"

class FineSoftwareViewController : public kit::ViewController {
public:
    FineSoftwareViewController();

    void viewDidLoad() override;

    static constexpr const char* kTitle = "精品推荐";
};
