#pragma once
// One picture full screen with pinch and double-tap zoom; any single tap on it hides the
// status bar and closes the screen. Callers present it modally, animated, then hide the
// status bar; `myRow` is the caller's own number, kept for it.
#include <memory>

#include "Classes/community/OXAPhotoViewController.h"

class FullScreenPhotoViewController : public OXAPhotoViewController {
public:
    FullScreenPhotoViewController(kit::ImagePtr image, int row);
    static std::shared_ptr<FullScreenPhotoViewController> initWithImage(kit::ImagePtr image, int row);

    void toggleBarsNotification(const kit::Notification& n) override;
    // Only reads the tap count: the viewer's own touch handling does not run.
    void touchesEnded(const kit::Touches& touches, const kit::Event& event) override;
    void reloadImageView() override {}
    // The picture stands on black, full screen, not on the feed viewer's page colour.
    void viewDidLayoutSubviews() override;
    bool shouldAutorotateToInterfaceOrientation(kit::InterfaceOrientation o) override {
        return o == kit::InterfaceOrientation::Portrait;
    }

    const kit::ImagePtr& myImage() const { return myImage_; }
    void setMyImage(kit::ImagePtr image) { myImage_ = std::move(image); }
    int myRow() const { return myRow_; }
    void setMyRow(int row) { myRow_ = row; }

private:
    kit::ImagePtr myImage_;
    int myRow_;
};
