#pragma once
// A restaurant's food reviews; the composer returns here after a post. For now a titled screen.
#include "kit/ui/ViewController.h"

class ZorazReviewViewController : public kit::ViewController {
public:
    static constexpr const char* kTitle = "微博食评";
    ZorazReviewViewController();
    void viewDidLoad() override;
};
