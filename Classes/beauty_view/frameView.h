#pragma once
// A frame item of a strip: its touch writes effect slot 2 and runs the frame pass, which
// frames the latest colour result (on a multi-photo view, the photos are processed again
// with the slots' keys).
#include "Classes/beauty_view/BaseImageView.h"

class frameView : public BaseImageView {
public:
    using BaseImageView::BaseImageView;

    // Only with exactly four slots.
    void dealImage() override;
    void touchesBegan(const kit::Touches&, const kit::Event&) override { touchItem(2, frameArray, "frameView"); }

protected:
    void pass() override { dealImage(); }
};
