/*
 * Stores the nib name and sets the album title when constructed; loading the view only builds the
 * shared titled-screen layout.
 */
#include "Classes/beauty_view/MyImagePickerViewController.h"

#include "Classes/shell/TitledScreen.h"

MyImagePickerViewController::MyImagePickerViewController(std::string nibName) : nibName_(std::move(nibName)) {
    setTitle(kTitle);
}

void MyImagePickerViewController::viewDidLoad() {
    titled_screen::build(*this);
}
