#pragma once
// The reviews written near a position, nearest first, paged by offset. It lives only inside
// the review container and opens every screen through it: without a holder a tap does nothing.
#include <memory>
#include <string>

#include "Classes/community/BlogListViewController.h"
#include "Classes/community/ZorazReviewDelegate.h"

class NearZorazReviewViewController : public BlogListViewController {
public:
    // The screen of the interface file "BlogListViewController".
    NearZorazReviewViewController();
    ~NearZorazReviewViewController() override;

    void viewDidLoad() override;

    // Keeps the position (decimal texts) and loads the first page, cache first (the flag has
    // no effect). The position stays as given for the feed's life.
    void setUpWithLongitude(const std::string& longitude, const std::string& latitude, bool refresh);

    void pullDownToRefresh() override;
    void pullUpToRefresh() override;
    void sendBlog() override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) override;
    void clickContentLabel(const std::string& url) override;
    void clickOnIcon(int index) override;
    void pushScreen(const kit::ViewControllerPtr& screen) override;

    const std::string& longitude() const { return longitude_; }
    const std::string& latitude() const { return latitude_; }
    void setDelegate(std::weak_ptr<ZorazReviewDelegate> d) { delegate_ = std::move(d); }

    // A page of l posts from offset s under the short prefix.
    static std::string pagePath(const std::string& latitude, const std::string& longitude, int s, int l = 10);

private:
    void requestPage(int offset);
    std::string longitude_, latitude_;
    std::weak_ptr<ZorazReviewDelegate> delegate_;
};
