#pragma once
// "传张图片，发微博食评！": how the picture of a new post is got (camera, collage, album).
// For now the screen shows its title.
#include "kit/ui/ViewController.h"

class SendBlogStyleViewController : public kit::ViewController {
public:
    static constexpr const char* kTitle = "传张图片，发微博食评！";

    // The screen of the interface file "SendBlogStyleViewController".
    SendBlogStyleViewController();
    ~SendBlogStyleViewController() override;

    void viewDidLoad() override;
};
