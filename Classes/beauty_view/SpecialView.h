#pragma once
// A special-effect item of a strip: its touch writes effect slot 1 and runs the base pass.
#include "Classes/beauty_view/BaseImageView.h"

class SpecialView : public BaseImageView {
public:
    using BaseImageView::BaseImageView;

    void touchesBegan(const kit::Touches&, const kit::Event&) override { touchItem(1, buttonArray, "SpecialView"); }

protected:
    void pass() override { BaseImageView::dealImage(); }
};
