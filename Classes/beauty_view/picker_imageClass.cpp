/*
 * Sets up the bordered photo tile and handles its touch. The photo's index is found by identity in
 * the weakly held list, the delegate is told, and then the tile and its cell leave the strip.
 */
#include "Classes/beauty_view/picker_imageClass.h"

picker_imageClass::picker_imageClass(const kit::Rect& frame, std::weak_ptr<PickedPhotoList> controlArray,
                                     kit::ImagePtr image, std::weak_ptr<kit::View> bgView,
                                     std::weak_ptr<picker_imageClassDelegate> d)
    : kit::ImageView(frame), control_array(std::move(controlArray)), _bg_view(std::move(bgView)),
      delegate(std::move(d)) {
    setImg(std::move(image));
    setUserInteractionEnabled(true);
    auto& l = layer();
    l.masksToBounds = true;
    l.cornerRadius = 0;
    l.borderWidth = 2;
    l.borderColor = kit::Color::white();
}

int picker_imageClass::indexInControlArray() const {
    auto list = control_array.lock();
    // With the list gone, index 0 is reported.
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i] == img) return int(i);
    return int(list->size());
}

void picker_imageClass::touchesBegan(const kit::Touches&, const kit::Event&) {
    auto d = delegate.lock();
    if (!d) return;
    int index = indexInControlArray();
    // Keep ourselves and the cell alive while the owner rearranges the strip.
    auto self = shared_from_this();
    auto cell = _bg_view.lock();
    // A set tag wins over the list position; the index is passed by reference, so the owner may
    // change it.
    d->deleteImageWithTag(defaultTag != -1 ? defaultTag : index);
    // The tile stays alive through this call because of the shared_from_this() taken above, even
    // if the owner dropped its last reference inside the delegate call.
    removeFromSuperview();
    if (cell) cell->removeFromSuperview();
}
