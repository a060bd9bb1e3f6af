#pragma once
// The collage screen: lays the picked photos out by shake, free placement or splicing.
// For now a titled screen; its own subsystem fills it in.
#include <string>

#include "kit/ui/ViewController.h"

class PintuViewController : public kit::ViewController {
public:
    PintuViewController();

    void viewDidLoad() override;

    static constexpr const char* kTitle = "拼图";
};
