#pragma once
// Positions and sizes measured on 640 x 960 pixel designs turned into points on the running
// screen, the 4-inch test, and the views the camera, beautify and material screens are
// built from. The screen's bounds are read anew on every call.
#include <functional>
#include <memory>
#include <string>

#include "kit/graphics/Image.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableView.h"

class create_active_factory {
public:
    create_active_factory() = delete;
    using Selector = std::function<void()>;

    static bool isIphone5();
    static std::string image_name_iphone(const std::string& iphone, const std::string& iphone5);
    static std::string xib_name_iphone(const std::string& iphone, const std::string& iphone5);

    static float fit_x_to_bound(float v);
    static float fit_width_to_bound(float v);
    // By the horizontal factor, like the width.
    static float fit_height_to_bound(float v);
    static float fit_y_to_bound(float v);
    // align 0..4 (above 4 as 0); resize_type 1, 2, 3 or anything else as 0.
    static kit::Rect autoresize_to_main_bound(const kit::Rect& design, int align, int resize_type);

    // Design rectangles (x by width, y by height, width and height by width).
    static kit::ViewPtr create_view_with_frame(const kit::Rect& design);
    static std::shared_ptr<kit::TableView> create_tableview_with_frame(
        const kit::Rect& design, std::weak_ptr<kit::TableViewDataSource> dataSource,
        std::weak_ptr<kit::TableViewDelegate> delegate, bool page);
    static std::shared_ptr<kit::Label> create_uilable_with_frame(const kit::Rect& design, const std::string& text,
                                                                 const kit::Color& color);
    // All four values by the width factor.
    static std::shared_ptr<kit::Label> create_sub_uilable_with_frame(const kit::Rect& design, const std::string& text,
                                                                     const kit::Color& color);
    static std::shared_ptr<kit::ImageView> create_sub_imgview_with_frame(const kit::Rect& design, kit::ImagePtr normal,
                                                                         kit::ImagePtr highlight);

    // Frames in points.
    static std::shared_ptr<kit::Button> create_button_with_frame(const kit::Rect& frame, kit::ImagePtr normal,
                                                                 kit::ImagePtr highlight);
    static std::shared_ptr<kit::Button> create_button_with_frame(const kit::Rect& frame, kit::ImagePtr normal,
                                                                 kit::ImagePtr highlight, Selector touchUp);
    static std::shared_ptr<kit::Button> create_button_with_frame(const kit::Rect& frame, const std::string& normalName,
                                                                 const std::string& highlightName, Selector touchUp);
    static std::shared_ptr<kit::ImageView> create_imgview_with_frame(const kit::Rect& frame, kit::ImagePtr normal,
                                                                     kit::ImagePtr highlight);
    static std::shared_ptr<kit::Slider> create_slider_with_frame(const kit::Rect& frame, kit::ImagePtr minImage,
                                                                 kit::ImagePtr maxImage, kit::ImagePtr thumb,
                                                                 float minValue, float maxValue, float value,
                                                                 Selector valueChangeAction, Selector upAction);
    static std::shared_ptr<kit::ScrollView> create_scroll_with_frame(const kit::Rect& frame, kit::Size contentSize,
                                                                     std::weak_ptr<kit::ScrollViewDelegate> delegate,
                                                                     bool page);
    static std::shared_ptr<kit::ImageView> create_loading_animate_image(const kit::Rect& frame);

    // "确认" at index 0 (the cancel position), "取消" at index 1.
    static void create_alertview_with_title(const std::string& title, const std::string& message,
                                            std::weak_ptr<kit::AlertViewDelegate> delegate, int tag);
    static void showAlterWithTitle(const std::string& message);
};

// Begin-and-commit view animations the decoration tool slides its strips with. The
// callbacks stand for the delegate's will-start and did-stop selectors.
class UIAnimaitionFactory {
public:
    UIAnimaitionFactory() = delete;
    using DidStart = std::function<void(const std::string& animationId)>;
    using DidFinish = std::function<void(const std::string& animationId, bool finished)>;

    // Adds (0, y) to the view's current transform.
    static void moveToY(float y, float durationTime, kit::View* animationView, DidStart didStart = {},
                        DidFinish didFinish = {});
    // Replaces the transform by a plain move.
    static void moveToX(float x, float durationTime, kit::View* animationView, DidStart didStart = {},
                        DidFinish didFinish = {});
    static void moveToPoint(kit::Point point, float durationTime, kit::View* animationView, DidStart didStart = {},
                            DidFinish didFinish = {});
    static void fadeStartAlpha(float startAlpha, float endAlpha, float durationTime, kit::View* animationView,
                               DidStart didStart = {}, DidFinish didFinish = {});
};
