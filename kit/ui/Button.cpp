/*
 * Implements Button: per-state tables of titles, colours, shadows, images and backgrounds, read
 * through a lookup that falls back from the exact state to Selected to Normal. Each setter and
 * each state change funnels into refreshSubviews(), which creates the title label or image view
 * the first time they have content, pushes the current values into them and asks for layout.
 * Layout places image and title side by side as one group aligned inside the content rect. A
 * mutex-guarded registry records cap sizes for stretchable picture copies.
 */
#include "kit/ui/Button.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextMeasure.h"

namespace kit {

namespace {
std::mutex gCapsMutex;  // guards gCaps
// Caps of stretchable copies, keyed by the copy; entries die with their picture.
std::unordered_map<const Image*, std::pair<std::weak_ptr<const Image>, CapInsets>> gCaps;
}  // namespace

// Only the returned copy is registered, keyed by its address; the input picture gains no caps. A
// null input or a failed copy gives null.
ImagePtr stretchableImage(const ImagePtr& image, double leftCap, double topCap) {
    if (!image) return nullptr;
    ImagePtr copy = image->withScaleAndOrientation(image->scale(), image->orientation());
    if (!copy) return nullptr;
    std::lock_guard<std::mutex> lock(gCapsMutex);
    // Entries for pictures that have died are pruned here, on each new registration, not when the
    // picture dies.
    for (auto it = gCaps.begin(); it != gCaps.end();) {
        if (it->second.first.expired()) it = gCaps.erase(it);
        else ++it;
    }
    gCaps[copy.get()] = {copy, CapInsets{leftCap, topCap}};
    return copy;
}

CapInsets capsOf(const Image* image) {
    std::lock_guard<std::mutex> lock(gCapsMutex);
    auto it = gCaps.find(image);
    // The expired check matters because pruning is lazy: a later picture at a freed address must
    // not inherit the old caps.
    if (it == gCaps.end() || it->second.first.expired()) return {};
    return it->second.second;
}

Button::Button(const Rect& frame, ButtonType type) : Control(frame), type_(type) {
    // Only RoundedRect gets a filled, bordered look and a Highlighted title colour; every other
    // type starts transparent with a white Normal title.
    if (type == ButtonType::RoundedRect) {
        setBackgroundColor(Color::white());
        layer().cornerRadius = 8;
        layer().borderWidth = 1;
        layer().borderColor = Color::gray(0.66);
        titleColors_[ControlStates::Normal] = Color::fromWords(50, 79, 133);
        titleColors_[ControlStates::Highlighted] = Color::white();
    } else {
        setBackgroundColor(std::nullopt);
        titleColors_[ControlStates::Normal] = Color::white();
    }
    setOpaque(false);
}

std::shared_ptr<Button> Button::withType(ButtonType type, const Rect& frame) {
    return std::make_shared<Button>(frame, type);
}

// Example: with values stored for Normal and Selected, Highlighted|Selected gives the Selected
// value, Highlighted alone gives the Normal one, and with no Normal stored Highlighted gives
// nothing.
template <typename T>
std::optional<T> Button::lookup(const std::map<ControlState, T>& m, ControlState s) {
    auto it = m.find(s);
    if (it != m.end()) return it->second;
    // Highlighted and selected together fall back to selected, then to normal.
    if (s & ControlStates::Selected) {
        it = m.find(ControlStates::Selected);
        if (it != m.end()) return it->second;
    }
    it = m.find(ControlStates::Normal);
    if (it != m.end()) return it->second;
    return std::nullopt;
}

void Button::setTitle(std::optional<std::string> title, ControlState state) {
    // nullopt removes the entry so the state falls back again; an empty string is stored and,
    // found first by lookup, hides the title in that state.
    if (title) titles_[state] = *title;
    else titles_.erase(state);
    refreshSubviews();
}

std::optional<std::string> Button::titleForState(ControlState s) const { return lookup(titles_, s); }

void Button::setTitleColor(std::optional<Color> c, ControlState state) {
    if (c) titleColors_[state] = *c;
    else titleColors_.erase(state);
    refreshSubviews();
}

std::optional<Color> Button::titleColorForState(ControlState s) const { return lookup(titleColors_, s); }

void Button::setTitleShadowColor(std::optional<Color> c, ControlState state) {
    if (c) shadowColors_[state] = *c;
    else shadowColors_.erase(state);
    refreshSubviews();
}

std::optional<Color> Button::titleShadowColorForState(ControlState s) const { return lookup(shadowColors_, s); }

void Button::setImage(ImagePtr image, ControlState state) {
    if (image) images_[state] = std::move(image);
    else images_.erase(state);
    refreshSubviews();
}

// A state with no image anywhere in the fallback chain yields null.
ImagePtr Button::imageForState(ControlState s) const { return lookup(images_, s).value_or(nullptr); }

void Button::setBackgroundImage(ImagePtr image, ControlState state) {
    if (image) backgrounds_[state] = std::move(image);
    else backgrounds_.erase(state);
    setNeedsDisplay();
}

ImagePtr Button::backgroundImageForState(ControlState s) const { return lookup(backgrounds_, s).value_or(nullptr); }

// An absent title reads as empty, which refreshSubviews treats as no title.
std::string Button::currentTitle() const { return titleForState(state()).value_or(""); }
std::optional<Color> Button::currentTitleColor() const { return titleColorForState(state()); }
ImagePtr Button::currentImage() const { return imageForState(state()); }
ImagePtr Button::currentBackgroundImage() const { return backgroundImageForState(state()); }

Label& Button::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<Label>();
        titleLabel_->setBackgroundColor(std::nullopt);
        titleLabel_->setFont(Font::boldSystemFont(15));
        titleLabel_->setTextAlignment(TextAlignment::Center);
        titleLabel_->setLineBreakMode(LineBreakMode::MiddleTruncation);
        addSubview(titleLabel_);
        refreshSubviews();
    }
    return *titleLabel_;
}

ImageView& Button::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        // Index 0 keeps the image behind the title label and any other subviews.
        insertSubview(imageView_, 0);
        refreshSubviews();
    }
    return *imageView_;
}

const Font& Button::font() const {
    // The same font the title label is created with, so measuring before the label exists matches
    // the label afterwards.
    static const Font kDefault = Font::boldSystemFont(15);
    return titleLabel_ ? titleLabel_->font() : kDefault;
}

void Button::setFont(const Font& f) {
    // Goes through titleLabel(), so setting a font creates the label even without a title.
    titleLabel().setFont(f);
    setNeedsLayout();
}

void Button::stateChanged() {
    Control::stateChanged();
    // The flags are already set before this runs, so refreshSubviews reads the new state.
    refreshSubviews();
}

void Button::refreshSubviews() {
    std::string title = currentTitle();
    if (!title.empty() && !titleLabel_) {
        // The inner call does the full refresh, so this one stops to avoid a second pass.
        titleLabel();  // makes it and comes back here
        return;
    }
    if (titleLabel_) {
        titleLabel_->setText(title);
        // The colour falls back to white when no state, not even Normal, has one.
        titleLabel_->setTextColor(currentTitleColor().value_or(Color::white()));
        titleLabel_->setShadowColor(titleShadowColorForState(state()));
        titleLabel_->setHidden(title.empty());
    }
    ImagePtr img = currentImage();
    // Same pattern as the label: the image view is made only once an image is to be shown.
    if (img && !imageView_) {
        imageView();
        return;
    }
    if (imageView_) {
        imageView_->setImage(img);
        imageView_->setHidden(!img);
    }
    setNeedsLayout();
    setNeedsDisplay();
}

Size Button::titleSize() const {
    std::string t = currentTitle();
    if (t.empty()) return {};
    return measureText(t, font());
}

Rect Button::contentRectForBounds(const Rect& b) const { return contentInsets_.inset(b); }

namespace {
double alignedX(Control::HorizontalAlignment a, const Rect& c, double total) {
    switch (a) {
        case Control::HorizontalAlignment::Left: return c.x();
        case Control::HorizontalAlignment::Right: return c.x() + c.width() - total;
        default: return c.x() + (c.width() - total) / 2;
    }
}
double alignedY(Control::VerticalAlignment a, const Rect& c, double h) {
    switch (a) {
        case Control::VerticalAlignment::Top: return c.y();
        case Control::VerticalAlignment::Bottom: return c.y() + c.height() - h;
        default: return c.y() + (c.height() - h) / 2;
    }
}
}  // namespace

Rect Button::imageRectForContentRect(const Rect& c) const {
    ImagePtr img = currentImage();
    // No image: an empty rect at the content centre, so the image view collapses.
    if (!img) return Rect(c.midX(), c.midY(), 0, 0);
    Size is = img->size();
    // The image is clamped to the content rect and the title gets only the width the image leaves,
    // so the group fits the content width before insets.
    is.width = std::min(is.width, c.width());
    is.height = std::min(is.height, c.height());
    Size ts = titleSize();
    ts.width = std::min(ts.width, std::max(0.0, c.width() - is.width));
    // Insets shrink (or, negative, grow) the area the image is placed in: a centred image moves
    // by half their difference, an image at one side by that side's inset.
    const Rect area = imageInsets_.inset(c);
    double x = alignedX(contentHorizontalAlignment(), area, is.width + ts.width);
    double y = alignedY(contentVerticalAlignment(), area, is.height);
    return Rect(x, y, is.width, is.height);
}

Rect Button::titleRectForContentRect(const Rect& c) const {
    Size ts = titleSize();
    // No title: an empty rect at the content centre.
    if (ts.width <= 0) return Rect(c.midX(), c.midY(), 0, 0);
    ImagePtr img = currentImage();
    Size is = img ? img->size() : Size{};
    is.width = std::min(is.width, c.width());
    ts.width = std::min(ts.width, std::max(0.0, c.width() - is.width));
    ts.height = std::min(ts.height, c.height());
    const Rect area = titleInsets_.inset(c);
    // The title starts after the image's width within the group; with the numbers above and no
    // title insets it sits at 35, and title insets shift only the title.
    double x = alignedX(contentHorizontalAlignment(), area, is.width + ts.width) + is.width;
    double y = alignedY(contentVerticalAlignment(), area, ts.height);
    return Rect(x, y, ts.width, ts.height);
}

void Button::layoutSubviews() {
    Rect content = contentRectForBounds(bounds());
    if (imageView_) imageView_->setFrame(imageRectForContentRect(content));
    if (titleLabel_) titleLabel_->setFrame(titleRectForContentRect(content));
}

// The size argument is ignored. Example: a 60x18 title, a 20x20 image and insets of 5 on every
// side give 90x30, which a 100x40 background image raises to 100x40.
Size Button::sizeThatFits(Size) const {
    Size ts = titleSize();
    ImagePtr img = currentImage();
    Size is = img ? img->size() : Size{};
    ImagePtr bg = currentBackgroundImage();
    Size bs = bg ? bg->size() : Size{};
    double w = ts.width + is.width + contentInsets_.left + contentInsets_.right;
    double h = std::max(ts.height, is.height) + contentInsets_.top + contentInsets_.bottom;
    return {std::max(w, bs.width), std::max(h, bs.height)};
}

// Reports the title only while it is non-empty, matching when the label is shown.
std::vector<std::string> Button::visibleTexts() const {
    std::string t = currentTitle();
    if (t.empty()) return {};
    return {t};
}

}  // namespace kit
