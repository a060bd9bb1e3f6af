#pragma once
// The album picker: one photo for the beautify editor, or several for a collage.
// For now a titled screen; its own subsystem fills it in.
#include <string>

#include "kit/ui/ViewController.h"

class MyImagePickerViewController : public kit::ViewController {
public:
    explicit MyImagePickerViewController(std::string nibName = "MyImagePickerViewController");
    const std::string& nibName() const { return nibName_; }
    // True: collect photos for a collage; false: take one for the beautify editor.
    void set_is_come_from_cover_pin(bool collage) { _is_come_from_cover_pin = collage; }
    bool is_come_from_cover_pin() const { return _is_come_from_cover_pin; }

private:
    std::string nibName_;
    bool _is_come_from_cover_pin = false;

public:
    void viewDidLoad() override;

    static constexpr const char* kTitle = "相册";
};
