#pragma once
// An empty screen template of the older photo flow: it only passes its set-up on and, like
// every screen of that flow, stays in portrait.
#include "kit/ui/ViewController.h"

class CameraViewProtocol : public kit::ViewController {
public:
    bool shouldAutorotateToInterfaceOrientation(kit::InterfaceOrientation o) override {
        return o == kit::InterfaceOrientation::Portrait;
    }
};
