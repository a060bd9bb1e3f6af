#pragma once
// "微博食评": the newest food reviews written in the chosen city. For now the screen keeps
// the city it is set up with and shows its title.
#include <memory>
#include <string>

#include "kit/ui/ViewController.h"

class NewZorazReviewViewController : public kit::ViewController {
public:
    static constexpr const char* kTitle = "微博食评";

    // The screen of the interface file "BlogListViewController".
    NewZorazReviewViewController();
    ~NewZorazReviewViewController() override;

    void viewDidLoad() override;

    void setUpWithLocation(const std::string& cityKey, bool refresh);
    // After a review was sent from here.
    void blogSendCallBackFunc() {}

    const std::string& cityKey() const { return cityKey_; }
    bool refreshRequested() const { return refresh_; }

private:
    std::string cityKey_;
    bool refresh_ = false;
};
