#pragma once
// How a review feed inside the review container asks the container to push a screen.
#include "kit/ui/ViewController.h"

class ZorazReviewDelegate {
public:
    virtual ~ZorazReviewDelegate() = default;
    virtual void pushToNavigationController(const kit::ViewControllerPtr& screen) = 0;
};
