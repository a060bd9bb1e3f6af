#pragma once
// The photo tile of a pick strip (the album picker's and the camera's): touching it asks its
// delegate to drop the photo, then takes the tile and its cell off the strip. The strip's
// photo list, the cell and the delegate belong to the strip's owner and are held weakly.
#include <memory>
#include <vector>

#include "kit/graphics/Image.h"
#include "kit/ui/ImageView.h"

using PickedPhotoList = std::vector<kit::ImagePtr>;

class picker_imageClassDelegate {
public:
    virtual ~picker_imageClassDelegate() = default;
    // The index of the photo to drop; the owner may read or change it.
    virtual void deleteImageWithTag(int& index) = 0;
};

class picker_imageClass : public kit::ImageView {
public:
    picker_imageClass(const kit::Rect& frame, std::weak_ptr<PickedPhotoList> controlArray, kit::ImagePtr image,
                      std::weak_ptr<kit::View> bgView, std::weak_ptr<picker_imageClassDelegate> delegate);

    // A fixed index to report instead of the photo's place in the list; -1 for none.
    void setHashTag(const int& tag) { defaultTag = tag; }
    int hashTag() const { return defaultTag; }
    const kit::ImagePtr& getImg() const { return img; }
    void setImg(kit::ImagePtr image) { img = std::move(image); }
    std::shared_ptr<picker_imageClassDelegate> getDelegate() const { return delegate.lock(); }
    void setDelegate(std::weak_ptr<picker_imageClassDelegate> d) { delegate = std::move(d); }

    // The photo's place in the list, by identity; the list's size when it is not there.
    int indexInControlArray() const;

    void touchesBegan(const kit::Touches& touches, const kit::Event& event) override;

private:
    std::weak_ptr<PickedPhotoList> control_array;
    int defaultTag = -1;
    kit::ImagePtr img;
    std::weak_ptr<kit::View> _bg_view;
    std::weak_ptr<picker_imageClassDelegate> delegate;
};
