#pragma once
// The campaign page the home banner's icon opens: the campaign's full-screen picture,
// which leads to the campaign's page, and a close button for some campaigns.
#include <map>
#include <memory>
#include <string>

#include "kit/net/OutsidePictures.h"
#include "kit/ui/ViewController.h"

namespace kit {
class Button;
}  // namespace kit

// A campaign entry of the home banner: its fields by key ("iphone_pic1", "pic_link",
// "join_button", ...); a key is absent when the campaign did not give it.
using BrandAdInfo = std::map<std::string, std::string>;

class BrandViewController : public kit::ViewController {
public:
    BrandViewController(std::string nibName, BrandAdInfo ad);

    void loadView() override;
    void viewDidLoad() override;

    // The close button: pops the page without animation.
    void onCloseAd();
    // The picture: opens the campaign's http or https link; without a link, closes.
    void onClickAd();

    // The entry's field, or "" when absent.
    std::string field(const std::string& key) const;

    BrandAdInfo adInfo;
    std::shared_ptr<kit::Button> imageView;
    std::shared_ptr<kit::Button> leftClose;

private:
    std::string nibName_;
    kit::PictureAsks picture_;
};
