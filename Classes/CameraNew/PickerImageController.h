#pragma once
// The crop step after a single pick: for now a titled screen whose back tells the album
// picker that the user cancelled. Its own subsystem fills it in.
#include <memory>
#include <string>

#include "kit/graphics/Image.h"
#include "kit/ui/ViewController.h"

// What the crop step tells the album picker.
class PickerImage {
public:
    virtual ~PickerImage() = default;
    virtual void pressedCancel() = 0;
    virtual void pressedOver(const kit::ImagePtr& photo) = 0;
};

class PickerImageController : public kit::ViewController {
public:
    explicit PickerImageController(std::string nibName = "PickerImageView");
    const std::string& nibName() const { return nibName_; }

    void setSourceImage(kit::ImagePtr photo) { sourceImage = std::move(photo); }
    const kit::ImagePtr& getSourceImage() const { return sourceImage; }
    void setDelegate(std::weak_ptr<PickerImage> d) { delegate = std::move(d); }

    void viewDidLoad() override;

    static constexpr const char* kTitle = "裁剪";

private:
    std::string nibName_;
    kit::ImagePtr sourceImage;
    std::weak_ptr<PickerImage> delegate;
};
