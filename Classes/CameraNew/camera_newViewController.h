#pragma once
// The camera screen: takes a shot and hands it to the beautify editor.
// For now a titled screen; its own subsystem fills it in.
#include <string>

#include "kit/ui/ViewController.h"

class camera_newViewController : public kit::ViewController {
public:
    camera_newViewController();

    void viewDidLoad() override;

    static constexpr const char* kTitle = "相机";
};
