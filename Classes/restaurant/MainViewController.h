#pragma once
// The restaurant home of the chosen city: city title, search bar with stored words and
// suggestions, the entry modules, and the post button.
#include <memory>

#include "kit/ui/ViewController.h"

class MainViewController : public kit::ViewController {
public:
    MainViewController();
    ~MainViewController() override;

    void viewDidLoad() override;
};
