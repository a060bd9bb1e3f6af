#pragma once
// A fact row of the restaurant detail page: its label, its text over as many lines as it
// needs, and a line under it; the coupon row also shows an arrow.
#include <memory>
#include <string>

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

class FoodStoreDetailCell : public kit::TableViewCell {
public:
    explicit FoodStoreDetailCell(std::string reuseIdentifier);

    std::shared_ptr<kit::Label> titleLab, textLab;
    std::shared_ptr<kit::ImageView> rightImg, vexaIcon, _line;

    // The text's height within 290 points (15 without text).
    double getTextHeight() const;
    // The height of a text in the system font of 14 within 290 x 2000.
    static double textHeight(const std::string& text);
    void layoutSubviews() override;
};
