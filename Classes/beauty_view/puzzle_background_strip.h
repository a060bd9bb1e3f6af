#pragma once
// The collage backgrounds' strip in its least form: a row of thumbnail cells, the "none"
// cell first, then the given keys; a touch on a cell marks it and tells the delegate the
// cell's key. The material strips replace it with the full strip.
#include <memory>
#include <string>
#include <vector>

#include "Classes/beauty_view/scroll_base_view_change_delegate.h"
#include "kit/ui/ScrollView.h"

class puzzle_background_strip : public kit::ScrollView {
public:
    static constexpr const char* kNoneKey = "beauty_noframe.png";
    static constexpr double kPitch = 56;

    // Cells for kNoneKey and each key, in order, in a strip of the frame's height.
    puzzle_background_strip(const kit::Rect& frame, const std::vector<std::string>& keys, std::string selectedKey);

    void setEffectDelegate(std::weak_ptr<decorate_scroll_view_effect> d) { effectDelegate_ = std::move(d); }
    const std::string& currentKey() const { return current_; }
    const std::vector<std::string>& keys() const { return keys_; }
    // The cell of a key (nullptr when the strip has none): tests and scripts touch it.
    kit::View* cellForKey(const std::string& key) const;
    // As a touch on the key's cell.
    void change_effect_by_key(const std::string& key);

private:
    void markSelected();

    std::vector<std::string> keys_;
    std::vector<kit::ViewPtr> cells_;
    std::string current_;
    std::weak_ptr<decorate_scroll_view_effect> effectDelegate_;
};
