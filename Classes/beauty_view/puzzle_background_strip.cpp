/*
 * Lays out a horizontal strip of material thumbnails, with the none key always first and one
 * square cell per key at a fixed pitch, and keeps the selected key marked. A tap stores the key,
 * redraws the borders and tells the effect delegate. cells_ and keys_ stay index-aligned, which
 * cellForKey() and markSelected() rely on.
 */
#include "Classes/beauty_view/puzzle_background_strip.h"

#include "Classes/CameraNew/dealImagePart.h"
#include "kit/ui/Button.h"

namespace {

// Cell and thumbnail proportions of the material strips.
constexpr double kCellSide = 0.70080864;
constexpr double kThumbInset = 0.21428572;
constexpr double kThumbTop = 0.14285715;
constexpr double kThumbSide = 0.5714286;

const kit::Color kMark = kit::Color::fromWords(240, 67, 47);

}  // namespace

puzzle_background_strip::puzzle_background_strip(const kit::Rect& frame, const std::vector<std::string>& keys,
                                           std::string selectedKey)
    : kit::ScrollView(frame), current_(std::move(selectedKey)) {
    keys_.push_back(kNoneKey);
    keys_.insert(keys_.end(), keys.begin(), keys.end());
    const double h = frame.height();
    // For a 74-point strip a cell side is about 51.9; the thumbnail is 0.5714286 of that, centred
    // across with 0.21428572 of the side on each side, and 0.14285715 of it from the top.
    const double side = kCellSide * h;
    double pos = 0;
    for (const std::string& key : keys_) {
        // Each cell starts 2.5 past its pitch slot and sits h/6 + 1 below the strip's top.
        auto cell = kit::View::make<kit::View>(kit::Rect(pos + 2.5, h / 6 + 1, side, side));
        auto thumb = kit::View::make<kit::Button>(
            kit::Rect(kThumbInset * side, kThumbTop * side, kThumbSide * side, kThumbSide * side));
        thumb->setBackgroundImage(dealImagePart::get_img_by_key(key));
        thumb->layer().cornerRadius = 3;
        thumb->setClipsToBounds(true);
        thumb->setAccessibilityLabel(key);
        // The strip owns its cells: a cell's touch never outlives it.
        thumb->addAction([this, key] { change_effect_by_key(key); }, kit::ControlEvent::TouchUpInside);
        cell->addSubview(thumb);
        addSubview(cell);
        cells_.push_back(cell);
        pos += kPitch;
    }
    // pos has gone one pitch past the last cell, so one pitch is taken back; the width ends 2.5
    // past the last cell's right edge. Example: three keys give 2 × kPitch + side + 5.
    setContentSize({pos + side - kPitch + 5, h});
    markSelected();
}

kit::View* puzzle_background_strip::cellForKey(const std::string& key) const {
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key) return cells_[i]->subviews().front().get();
    return nullptr;
}

void puzzle_background_strip::change_effect_by_key(const std::string& key) {
    current_ = key;
    markSelected();
    // The selection and borders are updated before the delegate is told, so they change even when
    // the delegate is gone.
    if (auto d = effectDelegate_.lock()) d->decorate_scroll_view_effect_change(key);
}

void puzzle_background_strip::markSelected() {
    for (size_t i = 0; i < keys_.size(); ++i) {
        auto& thumb = cells_[i]->subviews().front();
        const bool chosen = keys_[i] == current_;
        // Each cell is reset on every call, so only cells whose key equals current_ keep a border,
        // and a selected key missing from the strip marks none.
        thumb->layer().borderWidth = chosen ? 2 : 0;
        thumb->layer().borderColor = chosen ? kMark : kit::Color::clear();
    }
}
