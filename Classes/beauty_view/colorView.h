#pragma once
// A colour-look item of a strip: its touch writes effect slot 0 and runs the colour pass,
// which reuses a cached colour result (no overlay then) and shows the unedited photo at once
// for the "none" look.
#include "Classes/beauty_view/BaseImageView.h"

class colorView : public BaseImageView {
public:
    using BaseImageView::BaseImageView;

    void setDefaultFrameType(std::string key) { defaultFrame = std::move(key); }
    // The colour pass with these keys instead of the slots; nothing while the slots are empty.
    void borrowMe(const std::string& colour, const std::string& special, const std::string& frame);
    void dealImage() override;
    void touchesBegan(const kit::Touches& touches, const kit::Event& event) override;

protected:
    void pass() override { dealImage(); }

private:
    // Steps of the pass; `fromTouch` adds the at-once "none" look.
    void colourPass(const Keys& keys, bool fromTouch);

    std::string defaultFrame;
};
