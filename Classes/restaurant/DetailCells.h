#pragma once
// Two rows the restaurant detail screens borrow: the SMS coupon row and the row of two dish
// photos with captions. Their owners fill them and wire the buttons.
#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

// "凭手机短信", a "发送短信" button and the hint "出示优惠短信,可享用本条优惠".
class SmsDiscountCell : public kit::TableViewCell {
public:
    explicit SmsDiscountCell(kit::TableViewCellStyle style = kit::TableViewCellStyle::Default,
                             std::string reuseIdentifier = {});
    const std::shared_ptr<kit::Label>& mainLabel() const { return mainLabel_; }
    const std::shared_ptr<kit::Label>& detailLabel() const { return detailLabel_; }
    const std::shared_ptr<kit::Button>& smsButton() const { return smsButton_; }

private:
    std::shared_ptr<kit::Label> mainLabel_, detailLabel_;
    std::shared_ptr<kit::Button> smsButton_;
};

// Two 150 x 150 photo buttons, each a photo over a caption under the cover picture; hiding a
// button hides its whole half.
class FoodImgTableViewCell : public kit::TableViewCell {
public:
    // Each half's photo, over its caption.
    static constexpr kit::Size kPhotoSize{150, 113};
    explicit FoodImgTableViewCell(kit::TableViewCellStyle style = kit::TableViewCellStyle::Default,
                                  std::string reuseIdentifier = {});
    const std::shared_ptr<kit::Button>& but1() const { return but1_; }
    const std::shared_ptr<kit::Button>& but2() const { return but2_; }
    const std::shared_ptr<kit::ImageView>& imgView1() const { return imgView1_; }
    const std::shared_ptr<kit::ImageView>& imgView2() const { return imgView2_; }
    const std::shared_ptr<kit::Label>& lab1() const { return lab1_; }
    const std::shared_ptr<kit::Label>& lab2() const { return lab2_; }

private:
    std::shared_ptr<kit::Button> but1_, but2_;
    std::shared_ptr<kit::ImageView> imgView1_, imgView2_;
    std::shared_ptr<kit::Label> lab1_, lab2_;
};
