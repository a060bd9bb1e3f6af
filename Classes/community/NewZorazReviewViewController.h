#pragma once
// "微博食评": the newest food reviews written in the chosen city, paged back in time. A
// selected review that mentions a restaurant opens it; "发微博" and the empty row start a
// review. Inside the review container it pushes through the container.
#include <memory>
#include <string>

#include "Classes/community/BlogListViewController.h"
#include "Classes/community/ZorazReviewDelegate.h"
#include "Classes/posting/SendStartScreen.h"

class NewZorazReviewViewController : public BlogListViewController, public SendStartScreen {
public:
    static constexpr const char* kTitle = "微博食评";
    static constexpr const char* kSendTitle = "发微博";

    // The screen of the interface file "BlogListViewController".
    NewZorazReviewViewController();
    ~NewZorazReviewViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Stores the city key and loads the first page, cache first (the flag has no effect).
    void setUpWithLocation(const std::string& cityKey, bool refresh);
    // After a review was sent from here: pull the header down and reload the first page.
    Kind sendStartKind() const override { return Kind::Reviews; }
    void blogSendCallBackFunc() override;

    void pullDownToRefresh() override;
    void pullUpToRefresh() override;
    void sendBlog() override;
    // Records the start, resets the post context for a review and gives the style chooser.
    static kit::ViewControllerPtr startNewReview();
    void tableViewDidSelectRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) override;
    void clickContentLabel(const std::string& url) override;
    void pushScreen(const kit::ViewControllerPtr& screen) override;

    const std::string& lid() const { return lid_; }
    const std::string& cityKey() const { return lid_; }
    // What the opener asked for (the feed loads the same either way).
    bool refreshRequested() const { return refresh_; }
    void setDelegate(std::weak_ptr<ZorazReviewDelegate> d) { delegate_ = std::move(d); }

    static std::string firstPagePath(const std::string& lid);
    static std::string olderPagePath(const std::string& lid, const std::string& btime);

private:
    std::string lid_;
    bool refresh_ = false;
    std::weak_ptr<ZorazReviewDelegate> delegate_;
};
