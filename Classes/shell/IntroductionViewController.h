#pragma once
// The About page: version, a short introduction and a link to the community's web site.
#include <memory>
#include <string>

#include "kit/ui/ViewController.h"

namespace kit {
class Button;
class ImageView;
class Label;
class ScrollView;
class TableView;
}  // namespace kit

class IntroductionViewController : public kit::ViewController {
public:
    static constexpr int kScrollViewTag = 430;

    explicit IntroductionViewController(std::string nibName = "IntroductionViewController");

    void loadView() override;
    void viewDidLoad() override;

    // Opens the community's web site.
    void visitVexaAction();
    // Pops the page; as the root of a presented navigation controller, dismisses it.
    void goBack();

    // The address visitVexaAction opens.
    static std::string siteAddress();

    std::shared_ptr<kit::Label> verLabel;
    std::shared_ptr<kit::ImageView> contentBg;
    std::shared_ptr<kit::Button> visitBut;
    std::shared_ptr<kit::ScrollView> scrollView;
    std::shared_ptr<kit::TableView> tableView;

private:
    std::string nibName_;
};
