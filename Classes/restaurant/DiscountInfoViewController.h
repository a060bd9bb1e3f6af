#pragma once
// "优惠信息": a restaurant's coupon: its text, its picture (full screen on a tap) and how it is
// used (member card, an SMS the service sends to a typed mobile number, or printing).
#include <memory>
#include <string>
#include <vector>

#include "Classes/restaurant/DiscountModel.h"
#include "Classes/restaurant/TelephoneAlertView.h"
#include "kit/net/OutsidePictures.h"
#include "Classes/widgets/FullImageButton.h"
#include "Classes/widgets/RequestUIViewController.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableView.h"

namespace kit {
class Button;
}

class DiscountInfoViewController : public RequestUIViewController,
                                   public kit::TableViewDataSource,
                                   public kit::TableViewDelegate,
                                   public kit::AlertViewDelegate,
                                   public FullImageButtonDelegate {
public:
    static constexpr const char* kTitle = "优惠信息";
    static constexpr const char* kSendPath = "FoodSearch/send_discount.php";

    explicit DiscountInfoViewController(DiscountModelPtr discount);
    ~DiscountInfoViewController() override;
    static std::shared_ptr<DiscountInfoViewController> initWithADiscount(DiscountModelPtr discount);

    // The address that asks the service to send coupon `disid` to `to`; each value escaped on
    // its own, on the cellular API host.
    static std::string sendUrl(const std::string& disid, const std::string& to);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void loadImage();
    // Whether the disk cache holds a copy of the photo: it is decoded on a worker and shown
    // when it comes (a copy that is no picture is asked for again).
    bool checkPhotoFromCacheWithUrlString(const std::string& url);
    void sendSms();
    void inputTelNumber();
    void onClikFullImageButton(FullImageButton* button) override;

    int tableViewNumberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForHeaderInSection(kit::TableView*, int section) override;
    kit::ViewPtr tableViewViewForHeaderInSection(kit::TableView*, int section) override;
    void alertViewClickedButtonAtIndex(kit::AlertView* alert, int index) override;

    // Read by tests.
    const DiscountModelPtr& discount() const { return discount_; }
    const std::vector<std::string>& wayOfUsingDiscount() const { return wayOfUsingDiscount_; }
    const std::shared_ptr<kit::ImageView>& imageOfDiscount() const { return imageOfDiscount_; }
    const std::shared_ptr<kit::Label>& contentOfDiscount() const { return contentOfDiscount_; }
    const std::shared_ptr<kit::TableView>& usageTable() const { return wayOfUsingDiscountTableView_; }
    const std::shared_ptr<kit::ScrollView>& mainView() const { return mainView_; }
    const std::shared_ptr<TelephoneAlertView>& prompt() const { return prompt_; }
    const std::shared_ptr<FullImageButton>& fullImageButton() const { return fullImageButton_; }

private:
    void initSelfView();
    void requestPhoto(const std::string& url);
    void photoDone(kit::HttpRequest& r);
    void showPhoto(const kit::ImagePtr& image);
    void smsDone(kit::HttpRequest& r);
    static double rowTextHeight(const std::string& title, const std::string& detail);

    DiscountModelPtr discount_;
    std::shared_ptr<kit::ScrollView> mainView_;
    std::shared_ptr<kit::TableView> wayOfUsingDiscountTableView_;
    std::shared_ptr<kit::ImageView> imageOfDiscount_;
    std::shared_ptr<FullImageButton> fullImageButton_;
    std::shared_ptr<kit::Label> contentOfDiscount_;
    std::vector<std::string> wayOfUsingDiscount_;
    kit::HttpRequestPtr myRequest_, sendSMS_;
    std::shared_ptr<TelephoneAlertView> prompt_;
    kit::PictureAsks photoDecodes_;
};
