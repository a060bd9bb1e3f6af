#pragma once
// The second crop step: the crop step's mechanism on a 310-point photo area, with small photos
// shown at their own scale, its own top bar with two turn buttons, a box that turns with the
// photo, and no shade, sliders or composer. The cut always goes to the editor, brought to an
// editor size, behind a progress overlay. No screen of the system opens it.
#include "Classes/CameraNew/PickerImageController.h"

class NewPickerImageController : public PickerImageController {
public:
    static constexpr int kClockwiseTag = 1, kAnticlockwiseTag = 2;

    explicit NewPickerImageController(std::string nibName = "NewPickerImageView");
    ~NewPickerImageController() override;

    void viewDidLoad() override;
    void showImage();

    void initWH(const kit::ImagePtr& photo) override;
    void pressedButton11() override;
    void pressedButton43() override;
    void pressedButton169() override;
    void pressedBili() { pressedPickJingTou(); }
    kit::ImagePtr drawFrame(double height, double width) override;
    void movieImageFun(kit::GestureRecognizer& pan) override;
    void turnpicchange(int senderTag) override;
    void pressedPick() override;
    void handleImage(const kit::ImagePtr& image);

    double photoScale() const { return scale; }
    kit::Button* clockwiseControl() const { return turnLeft_.get(); }
    kit::Button* anticlockwiseControl() const { return turnRight_.get(); }

protected:
    void buildLayout() override;

private:
    void chooseSecondRatio(int code, double w, double h, const char* picture);
    // The editor's photo of the unturned cut: the box rectangle in whole pixels.
    kit::ImagePtr unturnedCut() const;

    double scale = 1;
    std::shared_ptr<kit::ImageView> topBar_;
    std::shared_ptr<kit::Button> turnLeft_, turnRight_;
    std::shared_ptr<kit::Timer> showTimer_;
};
