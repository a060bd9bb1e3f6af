#pragma once
// The pick strip laid on the key window below a photo-library picker: a count label, a
// button (the album picker's "开始拼图", the camera tray's "插入"), and a row of photo cells
// whose thumbnails delete their photo when touched. The album picker and the camera's album
// tray both show one. Until the first photo only the count label shows. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/beauty_view/picker_imageClass.h"

namespace kit {
class Button;
class ImageView;
class Label;
class ScrollView;
class View;
class Window;
}  // namespace kit

class PickStrip {
public:
    static constexpr int kCellTag = 999;
    static constexpr int kThumbTag = 100;
    static constexpr double kCellStep = 80;
    static constexpr double kThumbSide = 64;

    // Lays the five views on the window with their top at `top`; the button runs `action`.
    PickStrip(kit::Window& window, double top, const std::string& buttonTitle, std::function<void()> action);
    // Takes the views off the window.
    ~PickStrip();
    PickStrip(const PickStrip&) = delete;
    PickStrip& operator=(const PickStrip&) = delete;

    // A cell at the position for the photo; its thumbnail reports touches to the delegate as
    // the photo's place in `photos`.
    void addCell(size_t position, const kit::ImagePtr& photo, std::weak_ptr<PickedPhotoList> photos,
                 std::weak_ptr<picker_imageClassDelegate> delegate);
    // Every cell after the index-th one moves one place to the left.
    void closeGapAfter(int index);
    // "当前选中N张(最多8张)" and a content width of N cells.
    void setCount(size_t count);
    // Everything but the count label.
    void setShown(bool shown);
    // The thumbnails of the cells, in strip order.
    std::vector<picker_imageClass*> thumbnails() const;

    const std::shared_ptr<kit::Button>& button() const { return button_; }
    const std::shared_ptr<kit::Label>& label() const { return label_; }
    const std::shared_ptr<kit::ScrollView>& scrollView() const { return scroll_; }

private:
    std::shared_ptr<kit::View> back_;
    std::shared_ptr<kit::ImageView> tipsBackground_;
    std::shared_ptr<kit::ScrollView> scroll_;
    std::shared_ptr<kit::Button> button_;
    std::shared_ptr<kit::Label> label_;
};
