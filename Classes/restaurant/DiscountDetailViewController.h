#pragma once
// "优惠券": one coupon of the coupon list with a line on how it is used and, for coupons sent
// by SMS, a "发送到手机" row that texts it to a typed phone number.
#include <memory>
#include <string>

#include "Classes/restaurant/TelephoneAlertView.h"
#include "Classes/restaurant/model/DiscountXMLParser.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

// The coupon's title over its text, each as high as its words need within 280 points.
class DiscountTableCell : public kit::TableViewCell {
public:
    explicit DiscountTableCell(kit::TableViewCellStyle style = kit::TableViewCellStyle::Default,
                               std::string reuseIdentifier = {});
    const std::shared_ptr<kit::Label>& title() const { return title_; }
    const std::shared_ptr<kit::Label>& content() const { return content_; }
    kit::Size getTitleTextSize() const;
    kit::Size getContentTextSize() const;
    void layoutSubviews() override;

private:
    std::shared_ptr<kit::Label> title_, content_;
};

class DiscountDetailViewController : public kit::ViewController,
                                     public kit::TableViewDataSource,
                                     public kit::TableViewDelegate,
                                     public kit::AlertViewDelegate,
                                     public LibXMLParserDelegate {
public:
    static constexpr const char* kTitle = "优惠券";

    DiscountDetailViewController();
    ~DiscountDetailViewController() override;

    // Set before the view loads.
    void setDiscount(DiscountPtr discount) { discount_ = std::move(discount); }
    const DiscountPtr& discount() const { return discount_; }

    // The footer's text for the coupon's usage flags; empty when none fits.
    static std::string usageText(const Discount& discount);

    void back();
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidUnload() override;

    int numberOfSectionsInTableView(kit::TableView*) override;
    int tableViewNumberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;

    kit::TableViewCellPtr cellForDiscount(kit::TableView* tv);
    kit::TableViewCellPtr cellForDownload(kit::TableView* tv);
    double heightForDiscount() const;

    void inputTelNumber();
    void alertViewClickedButtonAtIndex(kit::AlertView* alert, int index) override;
    void getDiscount(const std::string& phone, const std::string& discountId);

    void parserDidEndParsingData(LibXMLParser*) override {}
    void parserDidFailWithError(LibXMLParser*, const LibXMLParserError&) override;
    void parserDidParseResult(LibXMLParser*, const std::optional<std::string>& result) override;

    // Read by tests.
    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<kit::Label>& footerLabel() const { return footerLabel_; }
    const std::shared_ptr<TelephoneAlertView>& prompt() const { return prompt_; }
    const GetDiscountXMLParserPtr& parser() const { return parser_; }

private:
    DiscountPtr discount_;
    std::shared_ptr<kit::TableView> tableView_;
    std::shared_ptr<kit::Label> footerLabel_;
    std::shared_ptr<TelephoneAlertView> prompt_;
    GetDiscountXMLParserPtr parser_;
};
