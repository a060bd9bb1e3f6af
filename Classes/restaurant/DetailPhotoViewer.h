#pragma once
// The restaurant screens show a picture full screen the same way: presented over their
// navigation controller, status bar hidden.
#include "kit/graphics/Image.h"
#include "kit/ui/ViewController.h"

namespace detail_photo {

void showFullScreen(kit::ViewController& from, const kit::ImagePtr& image, int row);

}  // namespace detail_photo
