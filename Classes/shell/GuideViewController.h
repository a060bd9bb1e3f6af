#pragma once
// The paged guide laid over the window after the first city choice (and opened again from
// the settings). Pages are made as the user scrolls to them; it closes only from the last
// page once that page was reached by scrolling.
#include <memory>
#include <vector>

#include "Classes/base/GuideViewDelegate.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/ViewController.h"

namespace kit {
class ImageView;
class PageControl;
class Button;
}  // namespace kit

class GuideViewController;

// One page of the guide: a picture filling the screen.
class GuideContentViewCotroller : public kit::ViewController {
public:
    // The number is not kept.
    explicit GuideContentViewCotroller(int pageNumber);

    void loadView() override;
    void touchesBegan(const kit::Touches& touches, const kit::Event& event) override;
    void touchesEnded(const kit::Touches& touches, const kit::Event& event) override;

    std::shared_ptr<kit::ImageView> contentImageView;
    std::weak_ptr<GuideViewController> myDelegate;
    // The last single tap's touch-down and touch-up points.
    kit::Point beginPoint;
    kit::Point endPoint;
};

class GuideViewController : public kit::ViewController, public kit::ScrollViewDelegate, public GuideViewDelegate {
public:
    static constexpr double kButtonWidth = 104;
    static constexpr double kButtonHeight = 34;

    GuideViewController() = default;

    void loadView() override;
    void viewDidLoad() override;

    void scrollViewDidScroll(kit::ScrollView* sv) override;
    void scrollViewWillBeginDragging(kit::ScrollView* sv) override;
    void scrollViewDidEndDecelerating(kit::ScrollView* sv) override;

    // The page control's action: scrolls to its current page.
    void changePage();
    // Makes page p (when needed) and puts it in the scroll view.
    void loadPage(int p);
    // The close button on the last page.
    void btnAction();
    // Passes the close on to the delegate, under the same rule as the button.
    void hideViewControllerWithBtnClicked(bool clicked) override;

    int pageCount() const { return static_cast<int>(imageArray.size()); }
    int currentPage() const;

    std::shared_ptr<kit::ScrollView> scrollView;
    std::shared_ptr<kit::PageControl> pageControl;  // never shown
    // One slot per page; null until the page is made.
    std::vector<std::shared_ptr<GuideContentViewCotroller>> controllers;
    std::vector<kit::ImagePtr> imageArray;
    std::weak_ptr<GuideViewDelegate> myDelegate;
    bool allPageViewed = false;
    bool timeToHide = false;  // a drag began and no scroll has followed yet
    bool pageControlUsed = false;

private:
    void tellDelegate(bool clicked);
};
