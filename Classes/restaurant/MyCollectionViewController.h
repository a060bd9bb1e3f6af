#pragma once
// The collection screen: favourite restaurants and recently viewed ones.
// For now a titled screen; its own subsystem fills it in.
#include <string>

#include "kit/ui/ViewController.h"

class MyCollectionViewController : public kit::ViewController {
public:
    MyCollectionViewController();

    void viewDidLoad() override;

    static constexpr const char* kTitle = "收藏";
};
