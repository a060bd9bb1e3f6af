#pragma once
// A picture card row: one large picture button, a caption and a cover image over both. Users
// size and fill all three per use.
#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

class CustScrollImgView : public kit::TableViewCell {
public:
    explicit CustScrollImgView(std::string reuseIdentifier);

    const std::shared_ptr<kit::Button>& but() const { return but_; }
    const std::shared_ptr<kit::Label>& label() const { return label_; }
    const std::shared_ptr<kit::ImageView>& coverView() const { return coverView_; }

private:
    std::shared_ptr<kit::Button> but_;
    std::shared_ptr<kit::Label> label_;
    std::shared_ptr<kit::ImageView> coverView_;
};
