#pragma once
// The camera screen: takes a shot and hands it to the beautify editor. For now a titled
// screen whose "拍照" takes the first picture of the camera's picture folder (or a
// generated test card), filled to 640 x 480, and opens a new editor with it.
#include <memory>
#include <string>

#include "Classes/CameraNew/PintuViewCallBackDelegate.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ViewController.h"

class camera_newViewController : public kit::ViewController, public PintuViewCallBackDelegate {
public:
    camera_newViewController();

    void viewDidLoad() override;

    static constexpr const char* kTitle = "相机";
    static constexpr const char* kShootTitle = "拍照";
    static constexpr int kShootTag = 910;
    // The camera shot's starting share picture code.
    static constexpr const char* kShotSharePicName = "FI000000000000000000-10-000000";
    static constexpr int kShotWidth = 640;
    static constexpr int kShotHeight = 480;

    // "拍照": the shot goes to a new editor pushed on this screen's stack.
    void takePicture();
    // The shot: the folder's first picture that decodes, or the test card, filled to
    // 640 x 480 (scaled to cover, centred, upright).
    static kit::ImagePtr shot(const std::string& folder);
    static kit::ImagePtr testCard();

    // The editor was left backwards: nothing to rebuild on this screen.
    void pintuViewCallBack() override {}
};
