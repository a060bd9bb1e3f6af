/*
 * Converts frames from a 640-point-wide design space, and a 960-point-tall one for vertical
 * values, into screen points, and creates views, labels, buttons, sliders, scroll views, alerts
 * and animations. Horizontal sizes scale by k = screen width / 640; a y converted by yToBound
 * scales by screen height / 960. Functions named with "create_..._with_frame" plus "sub" scale
 * every value by k, and create_view, create_tableview and create_uilable also scale y by height.
 * The button, plain image view, slider and scroll view creators take frames already in points.
 * UIAnimaitionFactory wraps a change in one begin/commit animation block.
 */
#include "Classes/widgets/create_active_factory.h"

#include <vector>

#include "kit/ui/Animation.h"
#include "kit/ui/Screen.h"

using namespace kit;

namespace {

struct ScreenSize {
    float w, h;
};

// Read fresh on every call, so conversions follow the current screen bounds.
ScreenSize screen() {
    Rect b = Screen::mainScreen().bounds();
    return {float(b.width()), float(b.height())};
}

// The y conversion as written for the design space: y * H / 960 up to float rounding.
float yToBound(float y, ScreenSize s) { return (2.0f * y * s.h) / (3.0f * s.w) * s.w / 640.0f; }

Rect designToPoints(const Rect& d) {
    ScreenSize s = screen();
    float k = s.w / 640.0f;
    // Example on a 320x568 screen: k = 0.5, so design (100, 480, 200, 80) becomes (50, 284, 100,
    // 40), the y using 480 * 568 / 960.
    return Rect(float(d.x()) * k, yToBound(float(d.y()), s), float(d.width()) * k, float(d.height()) * k);
}

Rect allByWidth(const Rect& d) {
    float k = screen().w / 640.0f;
    // Example: at width 320, design (100, 480, 200, 80) becomes (50, 240, 100, 40), the y scaled
    // by k like the rest.
    return Rect(float(d.x()) * k, float(d.y()) * k, float(d.width()) * k, float(d.height()) * k);
}

}  // namespace

bool create_active_factory::isIphone5() {
    ScreenSize s = screen();
    // A zero height gives false before the division.
    if (!(s.h != 0)) return false;
    double r = double(s.w) / double(s.h);
    if (r > 0.6566667 && r < 0.6766667) return false;
    // True only for a width/height ratio strictly between 0.5533803 and 0.5733803: 320x568 gives
    // 0.5634, true; 320x480 gives 0.6667, false.
    return r > 0.5533803 && r < 0.5733803;
}

std::string create_active_factory::image_name_iphone(const std::string& iphone, const std::string& iphone5) {
    return isIphone5() ? iphone5 : iphone;
}

std::string create_active_factory::xib_name_iphone(const std::string& iphone, const std::string& iphone5) {
    return isIphone5() ? iphone5 : iphone;
}

float create_active_factory::fit_x_to_bound(float v) { return v * screen().w / 640.0f; }
float create_active_factory::fit_width_to_bound(float v) { return v * screen().w / 640.0f; }
// Height scales by width like x, keeping design proportions; only fit_y_to_bound uses the screen
// height.
float create_active_factory::fit_height_to_bound(float v) { return v * screen().w / 640.0f; }
float create_active_factory::fit_y_to_bound(float v) { return yToBound(v, screen()); }

Rect create_active_factory::autoresize_to_main_bound(const Rect& design, int align, int resize_type) {
    ScreenSize s = screen();
    const float W = s.w, H = s.h, k = W / 640.0f;
    const float x = float(design.x()), y = float(design.y()), w = float(design.width()), h = float(design.height());
    float X = x * k;
    float Wd = w * k;
    float Hd;
    switch (resize_type) {
        // Type 1 scales height with the screen height, type 2 keeps the design's 960 - h remainder
        // scaled by k, type 3 keeps that remainder scaled by screen height, and any other type
        // scales by k.
        case 1: Hd = h * H / 960.0f; break;
        case 2: Hd = H - (960.0f - h) * k; break;
        case 3: Hd = H - (960.0f - h) * H / 960.0f; break;
        default: Hd = h * k; break;
    }
    float Y;
    switch (align) {
        // Align 1 pins the bottom: the design gap below the frame, 960 - y - h, is kept at scale
        // k. Example at 320x568 with y 800, h 160 and type 0: Hd = 80 and Y = 568 - 80 - 0 = 488.
        case 1: Y = H - Hd - (960.0f - y - h) * k; break;
        case 3: Y = yToBound(y, s); break;
        case 4:
            Y = (H - Hd) / 2;
            // Align 4 centres on both axes, replacing the scaled x as well as y.
            X = (W - Wd) / 2;
            break;
        default: Y = y * k; break;  // 0, 2 and anything unknown
    }
    return Rect(X, Y, Wd, Hd);
}

ViewPtr create_active_factory::create_view_with_frame(const Rect& design) {
    return View::make(designToPoints(design));
}

std::shared_ptr<TableView> create_active_factory::create_tableview_with_frame(
    const Rect& design, std::weak_ptr<TableViewDataSource> dataSource, std::weak_ptr<TableViewDelegate> delegate,
    bool page) {
    auto t = std::make_shared<TableView>(designToPoints(design), TableViewStyle::Plain);
    t->setDataSource(std::move(dataSource));
    t->setDelegate(std::move(delegate));
    t->setPagingEnabled(page);
    return t;
}

std::shared_ptr<Label> create_active_factory::create_uilable_with_frame(const Rect& design, const std::string& text,
                                                                        const Color& color) {
    auto l = std::make_shared<Label>(designToPoints(design));
    l->setText(text);
    l->setBackgroundColor(color);
    // The font size follows width: 30 design points become 15 at a screen width of 320. The
    // sub-label creator sets no font.
    l->setFont(Font::systemFont(30.0f * screen().w / 640.0f));
    return l;
}

std::shared_ptr<Label> create_active_factory::create_sub_uilable_with_frame(const Rect& design,
                                                                            const std::string& text,
                                                                            const Color& color) {
    auto l = std::make_shared<Label>(allByWidth(design));
    l->setText(text);
    l->setBackgroundColor(color);
    return l;
}

std::shared_ptr<ImageView> create_active_factory::create_sub_imgview_with_frame(const Rect& design, ImagePtr normal,
                                                                                ImagePtr highlight) {
    auto v = std::make_shared<ImageView>(allByWidth(design));
    v->setImage(std::move(normal));
    v->setHighlightedImage(std::move(highlight));
    return v;
}

std::shared_ptr<Button> create_active_factory::create_button_with_frame(const Rect& frame, ImagePtr normal,
                                                                        ImagePtr highlight) {
    auto b = Button::withType(ButtonType::Custom, frame);
    b->setImage(std::move(normal), ControlStates::Normal);
    b->setImage(std::move(highlight), ControlStates::Highlighted);
    return b;
}

std::shared_ptr<Button> create_active_factory::create_button_with_frame(const Rect& frame, ImagePtr normal,
                                                                        ImagePtr highlight, Selector touchUp) {
    auto b = create_button_with_frame(frame, std::move(normal), std::move(highlight));
    // An empty selector leaves the button with no action.
    if (touchUp) b->addAction(std::move(touchUp), ControlEvent::TouchUpInside);
    return b;
}

std::shared_ptr<Button> create_active_factory::create_button_with_frame(const Rect& frame,
                                                                        const std::string& normalName,
                                                                        const std::string& highlightName,
                                                                        Selector touchUp) {
    // Images are looked up by name; a name that finds nothing is passed on as a null image.
    return create_button_with_frame(frame, Image::named(normalName), Image::named(highlightName), std::move(touchUp));
}

std::shared_ptr<ImageView> create_active_factory::create_imgview_with_frame(const Rect& frame, ImagePtr normal,
                                                                            ImagePtr highlight) {
    auto v = std::make_shared<ImageView>(frame);
    v->setImage(std::move(normal));
    v->setHighlightedImage(std::move(highlight));
    return v;
}

std::shared_ptr<Slider> create_active_factory::create_slider_with_frame(const Rect& frame, ImagePtr minImage,
                                                                        ImagePtr maxImage, ImagePtr thumb,
                                                                        float minValue, float maxValue, float value,
                                                                        Selector valueChangeAction,
                                                                        Selector upAction) {
    auto s = std::make_shared<Slider>(frame);
    s->setMinimumTrackImage(std::move(minImage), ControlStates::Normal);
    s->setMaximumTrackImage(std::move(maxImage), ControlStates::Normal);
    s->setThumbImage(thumb, ControlStates::Normal);
    // One thumb image is used for both the normal and highlighted states.
    s->setThumbImage(thumb, ControlStates::Highlighted);
    s->setBackgroundColor(Color::clear());
    s->setMinimumValue(minValue);
    s->setMaximumValue(maxValue);
    s->setValue(value);
    // Each action is added only when given, the up action on touch-up-inside and the change action
    // on every value change.
    if (upAction) s->addAction(std::move(upAction), ControlEvent::TouchUpInside);
    if (valueChangeAction) s->addAction(std::move(valueChangeAction), ControlEvent::ValueChanged);
    return s;
}

std::shared_ptr<ScrollView> create_active_factory::create_scroll_with_frame(const Rect& frame, Size contentSize,
                                                                            std::weak_ptr<ScrollViewDelegate> delegate,
                                                                            bool page) {
    auto s = std::make_shared<ScrollView>(frame);
    s->setContentSize(contentSize);
    s->setDelegate(std::move(delegate));
    s->setBounces(true);
    s->setPagingEnabled(page);
    s->setShowsVerticalScrollIndicator(false);
    s->setBackgroundColor(Color::clear());
    return s;
}

std::shared_ptr<ImageView> create_active_factory::create_loading_animate_image(const Rect& frame) {
    auto v = std::make_shared<ImageView>(frame);
    v->setUserInteractionEnabled(false);
    std::vector<ImagePtr> frames;
    for (const char* name : {"beauty_start_load_1.png", "beauty_start_load_2.png", "beauty_start_load_3.png"}) {
        // Names that find no image are skipped, so the animation may have fewer than three frames.
        if (ImagePtr img = Image::named(name)) frames.push_back(std::move(img));
    }
    v->setAnimationImages(std::move(frames));
    // One second covers the whole frame sequence, not each frame.
    v->setAnimationDuration(1.0);
    v->setAnimationRepeatCount(0);
    v->startAnimating();
    return v;
}

void create_active_factory::create_alertview_with_title(const std::string& title, const std::string& message,
                                                        std::weak_ptr<AlertViewDelegate> delegate, int tag) {
    auto alert = AlertView::create(title, message, std::move(delegate), "确认", {"取消"});
    // The tag lets a shared delegate tell which alert it is answering.
    alert->setTag(tag);
    alert->show();
}

void create_active_factory::showAlterWithTitle(const std::string& message) {
    AlertView::create("提示", message, {}, "确认")->show();
}

// --- UIAnimaitionFactory

namespace {

template <typename Change>
void runAnimation(float duration, UIAnimaitionFactory::DidStart didStart, UIAnimaitionFactory::DidFinish didFinish,
                  Change change) {
    // The completion actions are set before the change runs, and the change runs between begin and
    // commit so that it is the animated part.
    ViewAnimation::beginAnimations();
    ViewAnimation::setAnimationDuration(duration);
    if (didStart) ViewAnimation::setAnimationWillStartAction(std::move(didStart));
    if (didFinish) ViewAnimation::setAnimationDidStopAction(std::move(didFinish));
    change();
    ViewAnimation::commitAnimations();
}

}  // namespace

void UIAnimaitionFactory::moveToY(float y, float durationTime, View* view, DidStart didStart, DidFinish didFinish) {
    if (!view) return;
    runAnimation(durationTime, std::move(didStart), std::move(didFinish),
                 [&] { view->setTransform(view->transform().translated(0, y)); });
}

void UIAnimaitionFactory::moveToX(float x, float durationTime, View* view, DidStart didStart, DidFinish didFinish) {
    if (!view) return;
    runAnimation(durationTime, std::move(didStart), std::move(didFinish),
                 [&] { view->setTransform(AffineTransform::translation(x, 0)); });
}

void UIAnimaitionFactory::moveToPoint(Point point, float durationTime, View* view, DidStart didStart,
                                      DidFinish didFinish) {
    if (!view) return;
    runAnimation(durationTime, std::move(didStart), std::move(didFinish),
                 [&] { view->setTransform(AffineTransform::translation(point.x, point.y)); });
}

void UIAnimaitionFactory::fadeStartAlpha(float startAlpha, float endAlpha, float durationTime, View* view,
                                         DidStart didStart, DidFinish didFinish) {
    if (!view) return;
    runAnimation(durationTime, std::move(didStart), std::move(didFinish), [&] {
        // Both values are set inside one animation block, so the change animates toward endAlpha.
        view->setAlpha(startAlpha);
        view->setAlpha(endAlpha);
    });
}
