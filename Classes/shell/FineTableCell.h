#pragma once
// A row of the featured-apps screen: the icon on a rounded frame, the name and a two-line
// description over a hairline.
#include <memory>

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

class FineTableCell : public kit::TableViewCell {
public:
    static constexpr double kHeight = 65;
    static constexpr double kIconSide = 38;

    explicit FineTableCell(std::string reuseIdentifier);

    void layoutSubviews() override;

    std::shared_ptr<kit::ImageView> imgView;
    std::shared_ptr<kit::Label> nameLab;
    std::shared_ptr<kit::Label> infoLab;

private:
    std::shared_ptr<kit::View> bottomLine_;
};
