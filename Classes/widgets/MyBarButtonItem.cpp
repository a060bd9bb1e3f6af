/*
 * Builds navigation bar buttons. NavButton shifts a text button's alignment and title by system
 * version and by whether it sits in the left half of its parent. MyBarButtonItem wraps either an
 * image button or a titled NavButton as its custom view; its factories size it from the picture at
 * half scale or from the title text. Also here are a bar title label, text buttons on a background
 * picture, a plain button view, the navigation bar's background picture, and a button whose image
 * and title both cover the whole.
 */
#include "Classes/widgets/MyBarButtonItem.h"

#include <algorithm>
#include <cstdio>

#include "kit/foundation/Device.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/BitmapContext.h"
#include "kit/ui/Bars.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Snapshot.h"
#include "kit/ui/TextMeasure.h"

using namespace kit;

namespace {

constexpr const char* kTextBackground = "otherImage.png";
constexpr const char* kTextBackgroundOver = "otherImage_over.png";

// A 60 by 44 picture gives 30 by 22; a null one gives 0 by 0.
Size halfSize(const ImagePtr& image) {
    if (!image) return {0, 0};
    Size s = image->size();
    return {s.width * 0.5, s.height * 0.5};
}

Size textItemSize(const std::optional<std::string>& title) {
    // Pads the measured text by 20 across and 10 down; with no title the item is just the padding,
    // 20 by 10.
    if (!title) return {20, 10};
    Size s = textSize(*title, Font::systemFont(15));
    return {s.width + 20, s.height + 10};
}

std::string describeSize(Size s) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "{%g, %g}", s.width, s.height);
    return buf;
}

void styleTitle(Button& b) {
    b.titleLabel().setFont(Font::systemFont(15));
    b.titleLabel().setShadowColor(Color::rgba(1, 1, 1, 0.4));
    b.titleLabel().setShadowOffset({0, 0.5});
    b.setTitleColor(Color::white(), ControlStates::Normal);
    b.setTitleColor(Color::white(), ControlStates::Highlighted);
}

}  // namespace

// --- NavButton

NavButton::NavButton(const Rect& frame) : Button(frame, ButtonType::Custom) {}

bool NavButton::isLeftButton() const {
    double x = frame().x();
    // With a parent, left means x lies in the parent's left half; without one, only a negative x
    // counts as left.
    if (View* sv = parent()) return x < sv->frame().width() / 2;
    return x < 0;
}

// Besides returning the insets, the text-button cases set the title insets, so each call moves the
// title. On 7 or later the text cases return a positive 5, and before 7 a negative 5, in the
// second field for left buttons and the fourth for right ones.
EdgeInsets NavButton::alignmentRectInsets() {
    bool seven = Device::systemVersionNumber() >= 7.0;
    bool left = isLeftButton();
    if (isTextButton_) {
        if (seven) {
            if (left) {
                setTitleEdgeInsets({0, 0, 0, 5});
                return {0, 5, 0, 0};
            }
            setTitleEdgeInsets({0, 5, 0, 0});
            return {0, 0, 0, 5};
        }
        if (left) {
            setTitleEdgeInsets({0, 5, 0, 0});
            return {0, -5, 0, 0};
        }
        setTitleEdgeInsets({0, -5, 0, 0});
        return {0, 0, 0, -5};
    }
    // On 7 or later, left image buttons get 5 in the second field and right ones 15 in the fourth;
    // before 7, left ones get none and right ones 5 in the fourth.
    if (seven) return left ? EdgeInsets{0, 5, 0, 0} : EdgeInsets{0, 0, 0, 15};
    return left ? EdgeInsets{0, 0, 0, 0} : EdgeInsets{0, 0, 0, 5};
}

// --- MyBarButtonItem

MyBarButtonItem::MyBarButtonItem(ImagePtr image, ImagePtr highlightedImage, std::optional<std::string> buttonTitle,
                                 Size size, Selector selector, int type) {
    // Types other than 0 and 1 leave the item with no custom view.
    if (type != 0 && type != 1) return;
    double version = Device::systemVersionNumber();
    Rect frame(0, 0, size.width, size.height);
    // Without a title the item is an image button; the left factories pass type 0 and the right
    // ones type 1.
    if (!buttonTitle) {
        auto b = Button::withType(ButtonType::Custom, frame);
        b->setBackgroundColor(Color::clear());
        b->setTag(kButtonTag);
        b->setImage(image, ControlStates::Normal);
        b->setImage(highlightedImage, ControlStates::Highlighted);
        styleTitle(*b);
        if (selector) b->addAction(selector, ControlEvent::TouchUpInside);
        double inset = version >= 7.0 ? 15 : 5;
        // Type 0 gets the inset negative in the second field and positive in the fourth, type 1
        // the reverse; the amount is 15 on 7 or later and 5 before.
        b->setImageEdgeInsets(type == 0 ? EdgeInsets{0, -inset, 0, inset} : EdgeInsets{0, inset, 0, -inset});
        setCustomView(b);
        return;
    }
    auto b = std::make_shared<NavButton>(frame);
    b->setIsTextButton(true);
    b->setTag(kButtonTag);
    b->setBackgroundImage(image, ControlStates::Normal);
    b->setBackgroundImage(highlightedImage, ControlStates::Highlighted);
    styleTitle(*b);
    b->setTitle(*buttonTitle, ControlStates::Normal);
    b->setTitle(*buttonTitle, ControlStates::Highlighted);
    if (selector) b->addAction(selector, ControlEvent::TouchUpInside);
    // Before version 6 the button is offset 5 inside a transparent container of the item's size,
    // to the right for type 0 and to the left for type 1.
    if (version < 6.0) {
        b->setFrame(Rect(type == 0 ? 5 : -5, 0, size.width, size.height));
        auto container = View::make(frame);
        container->setBackgroundColor(std::nullopt);
        container->addSubview(b);
        setCustomView(container);
    } else {
        setCustomView(b);
    }
}

std::shared_ptr<MyBarButtonItem> MyBarButtonItem::navLeftBarButtonItemWithTarget(Selector selector) {
    ImagePtr normal = Image::named("goBackImage.png");
    Size size = halfSize(normal);
    Log::info("backBtnImgSize: " + describeSize(size));
    return std::make_shared<MyBarButtonItem>(normal, Image::named("goBackImage_over.png"), std::nullopt, size,
                                             std::move(selector), 0);
}

std::shared_ptr<MyBarButtonItem> MyBarButtonItem::navLeftBarButtonItemWithTitle(std::optional<std::string> title,
                                                                               Selector selector) {
    Size size = textItemSize(title);
    return std::make_shared<MyBarButtonItem>(Image::named(kTextBackground), Image::named(kTextBackgroundOver),
                                             std::move(title), size, std::move(selector), 0);
}

std::shared_ptr<MyBarButtonItem> MyBarButtonItem::navRightBarButtonItemWithTitle(std::optional<std::string> title,
                                                                                Selector selector) {
    Size size = textItemSize(title);
    return std::make_shared<MyBarButtonItem>(Image::named(kTextBackground), Image::named(kTextBackgroundOver),
                                             std::move(title), size, std::move(selector), 1);
}

std::shared_ptr<MyBarButtonItem> MyBarButtonItem::navRightBarButtonItemWithTarget(Selector selector, ImagePtr normal,
                                                                                 ImagePtr highlight) {
    Size size = halfSize(normal);
    char buf[96];
    std::snprintf(buf, sizeof buf, "string :%f  %f ", size.width, size.height);
    Log::info(buf);
    return std::make_shared<MyBarButtonItem>(std::move(normal), std::move(highlight), std::nullopt, size,
                                             std::move(selector), 1);
}

std::shared_ptr<Label> MyBarButtonItem::titleView(std::optional<std::string> text) {
    Size size;
    Font font = Font::systemFont(20);
    // Empty or missing text leaves the label 0 by 0; otherwise the measured size is capped at 220
    // by 44, and the width cap also serves as the wrap width.
    if (text && !text->empty()) {
        size = textSize(*text, font, 220, 0, LineBreakMode::WordWrap);
        size.width = std::min(size.width, 220.0);
        size.height = std::min(size.height, 44.0);
    }
    auto label = std::make_shared<Label>(Rect({0, 0}, size));
    label->setText(text.value_or(""));
    label->setTextColor(Color::white());
    label->setFont(font);
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(Color::clear());
    return label;
}

std::shared_ptr<Button> MyBarButtonItem::customTextButton(const Rect& frame, const std::string& text) {
    auto b = Button::withType(ButtonType::Custom, frame);
    b->setBackgroundImage(Image::named(kTextBackground), ControlStates::Normal);
    auto label = std::make_shared<Label>(Rect(0, 0, frame.width(), frame.height()));
    label->setText(text);
    label->setTextColor(Color::white());
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(Font::systemFont(14));
    label->setBackgroundColor(Color::clear());
    // The label ignores touches so taps reach the button under it.
    label->setUserInteractionEnabled(false);
    b->addSubview(label);
    return b;
}

std::shared_ptr<Button> MyBarButtonItem::customTextButton(const Rect& frame, const std::string& text,
                                                          ImagePtr backgoundImage, const Font& font) {
    // Unlike the two-argument form, this one ignores the frame's origin and places the button at
    // 0, 0 with the frame's size.
    Rect at(0, 0, frame.width(), frame.height());
    auto b = Button::withType(ButtonType::Custom, at);
    b->setBackgroundImage(std::move(backgoundImage), ControlStates::Normal);
    auto label = std::make_shared<Label>(at);
    label->setText(text);
    label->setTextColor(Color::white());
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(font);
    label->setBackgroundColor(Color::clear());
    label->setUserInteractionEnabled(false);
    b->addSubview(label);
    return b;
}

void MyBarButtonItem::setButtonEnabled(bool enabled) {
    const ViewPtr& v = customView();
    if (!v) return;
    // The button is looked up by kButtonTag inside the custom view; an item built with a bad type
    // has no custom view and is left alone.
    if (auto c = dynamic_cast<Control*>(v->viewWithTag(kButtonTag))) c->setEnabled(enabled);
}

void MyBarButtonItem::changeRightTitle(const std::string& title) {
    if (lab_) lab_->setText(title);
}

void MyBarButtonItem::btnAction() {
    if (auto d = delegate_.lock()) d->navigationBarBtnAction(this);
}

// --- MyBarButton

MyBarButton::MyBarButton(const Rect& frame) : View(frame) {}

MyBarButton::MyBarButton(ImagePtr image, Control::Action action, ControlEvents events, std::optional<std::string> title)
    : View(Rect({0, 0}, image ? image->size() : Size{})) {
    button_ = Button::withType(ButtonType::Custom, bounds());
    button_->setBackgroundImage(image, ControlStates::Normal);
    if (title) button_->setTitle(*title, ControlStates::Normal);
    if (action) button_->addTarget(std::move(action), events);
    button_->setTag(kButtonTag);
    addSubview(button_);
}

MyBarButton::MyBarButton(ImagePtr image, Control::Action action, ControlEvents events)
    : View(Rect({0, 0}, image ? image->size() : Size{})) {
    // This form drops the button 3 points down inside the view and, having no tag, is not found by
    // kButtonTag lookups.
    button_ = Button::withType(ButtonType::Custom, Rect({0, 3}, bounds().size));
    button_->setBackgroundImage(image, ControlStates::Normal);
    if (action) button_->addTarget(std::move(action), events);
    addSubview(button_);
}

// --- NavigationBarCategory

void NavigationBarCategory::drawRect(BitmapContext& ctx, const Rect& rect) {
    // Stretches the background picture over the rectangle being drawn; nothing is drawn if it
    // fails to load.
    if (ImagePtr bg = Image::named(kBackgroundName)) drawStretchedImage(ctx, bg, rect);
}

void NavigationBarCategory::apply(NavigationBar& bar) { bar.setBackgroundImage(Image::named(kBackgroundName)); }

// Sets the picture as the bar-wide default for the default and landscape-phone metrics, while
// apply sets it on one bar.
void NavigationBarCategory::installAppearance() {
    ImagePtr bg = Image::named(kBackgroundName);
    NavigationBar::setDefaultBackgroundImage(bg, BarMetrics::Default);
    NavigationBar::setDefaultBackgroundImage(bg, BarMetrics::LandscapePhone);
}

// --- rectImageButton

rectImageButton::rectImageButton(const Rect& frame) : Button(frame, ButtonType::Custom), imageRect_(frame) {}

// Both rectangles ignore the content rectangle and start at 0, 0 with the size of the frame given
// at construction, so later frame changes do not resize them.
Rect rectImageButton::imageRectForContentRect(const Rect&) const {
    return Rect(0, 0, imageRect_.width(), imageRect_.height());
}

Rect rectImageButton::titleRectForContentRect(const Rect&) const {
    return Rect(0, 0, imageRect_.width(), imageRect_.height());
}

void rectImageButton::layoutSubviews() {
    Button::layoutSubviews();
    // The base lays its image and title out by its own rectangles; put both over the whole.
    Rect content = contentRectForBounds(bounds());
    for (const ViewPtr& v : subviews()) {
        // Subviews are typed by dynamic_cast, so any image view or label among them is given the
        // full rectangle.
        if (dynamic_cast<ImageView*>(v.get())) v->setFrame(imageRectForContentRect(content));
        else if (dynamic_cast<Label*>(v.get())) v->setFrame(titleRectForContentRect(content));
    }
}
