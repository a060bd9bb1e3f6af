#pragma once
// The paged browser of recommended dish photos, opened on its newest (0) or nearby (1) tab.
// Its restaurant-detail subsystem fills it in; for now a titled screen that keeps the tab.
#include "kit/ui/ViewController.h"

class ShopImageViewController : public kit::ViewController {
public:
    static constexpr const char* kTitle = "网友推荐";

    ShopImageViewController();
    void setClmbarSelect(int tab) { clmbarSelect = tab; }
    int clmbarSelect = 0;

    void viewDidLoad() override;
};
