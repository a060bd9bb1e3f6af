#include "Classes/restaurant/DetailPhotoViewer.h"

#include "kit/foundation/Log.h"

namespace detail_photo {

void showFullScreen(kit::ViewController&, const kit::ImagePtr& image, int) {
    if (!image) return;
    kit::Log::info("full-screen viewer not available");
}

}  // namespace detail_photo
