#pragma once
// The collage screen: lays the picked photos out by shake, free placement or splicing.
// For now a titled screen holding the photos; its back returns to the album picker.
#include <memory>
#include <vector>

#include "Classes/CameraNew/PintuViewCallBackDelegate.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ViewController.h"

// What the collage screen tells the album picker that opened it.
class MyImagePickerDelegate {
public:
    virtual ~MyImagePickerDelegate() = default;
    virtual void cancelMyImagePicker() = 0;
};

class PintuViewController : public kit::ViewController {
public:
    PintuViewController();

    void viewDidLoad() override;

    // The picked photos, shared with the album picker that keeps them for a return.
    void setImageArray(std::shared_ptr<std::vector<kit::ImagePtr>> photos) { imageArray = std::move(photos); }
    const std::shared_ptr<std::vector<kit::ImagePtr>>& getImageArray() const { return imageArray; }
    void setDelegate(std::weak_ptr<MyImagePickerDelegate> d) { delegate = std::move(d); }
    // The camera that opened it builds itself again when the user goes back.
    void setCallBackDelegate(std::weak_ptr<PintuViewCallBackDelegate> d) { callBackDelegate = std::move(d); }

    static constexpr const char* kTitle = "拼图";

private:
    std::shared_ptr<std::vector<kit::ImagePtr>> imageArray;
    std::weak_ptr<MyImagePickerDelegate> delegate;
    std::weak_ptr<PintuViewCallBackDelegate> callBackDelegate;
};
