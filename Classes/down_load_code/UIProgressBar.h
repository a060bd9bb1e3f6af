#pragma once
// The download panel's progress bar: a rounded track with a rounded fill, drawn by the view
// itself. Every setter stores its value and asks for a redraw. Main thread only.
#include "kit/ui/View.h"

class UIProgressBar : public kit::View {
public:
    explicit UIProgressBar(const kit::Rect& frame = {});

    float minValue() const { return minValue_; }
    void setMinValue(float v);
    float maxValue() const { return maxValue_; }
    void setMaxValue(float v);
    float currentValue() const { return currentValue_; }
    void setCurrentValue(float v);
    const kit::Color& lineColor() const { return lineColor_; }
    void setLineColor(const kit::Color& c);
    const kit::Color& progressColor() const { return progressColor_; }
    void setProgressColor(const kit::Color& c);
    const kit::Color& progressRemainingColor() const { return progressRemainingColor_; }
    void setProgressRemainingColor(const kit::Color& c);
    void setNewRect(const kit::Rect& frame);

    // Where the fill ends on the x axis; none when nothing is filled.
    std::optional<double> fillEnd() const;

    void draw(kit::BitmapContext& ctx, const kit::Rect& rect) override;

private:
    float minValue_ = 0;
    float maxValue_ = 1;
    float currentValue_ = 0;
    kit::Color lineColor_ = kit::Color::white();
    kit::Color progressColor_ = kit::Color::darkGray();
    kit::Color progressRemainingColor_ = kit::Color::lightGray();
};
