#pragma once
// One post, found by its id and its author's id, in the feed engine's post cell with all the
// engine's actions. A cached reply shows at once; no pull, scroll or paging ever refreshes.
#include <string>

#include "Classes/community/BlogListViewController.h"

class OnlyOneBlogViewController : public BlogListViewController {
public:
    // Layout file "OnlyOneBlogViewController".
    explicit OnlyOneBlogViewController(std::string nibName = "OnlyOneBlogViewController");
    void viewDidLoad() override;

    // Keeps both ids and loads the post (cached copy first).
    void setupWithBlogId(std::string blogId, std::string blogownerId);
    // The delete control shows on the viewer's own post when opened from the own page.
    void setIsFromUserViewController(bool from) { BlogListViewController::isFromUserViewController = from; }
    bool isFromUserViewController() const { return BlogListViewController::isFromUserViewController; }
    const std::string& blogId() const { return blogId_; }
    const std::string& blogownerId() const { return ownerId_; }
    const std::string& nibName() const { return nibName_; }
    static std::string path(const std::string& ownerId, const std::string& blogId);

    int numberOfSectionsInTableView(kit::TableView*) override;
    void scrollViewDidScroll(kit::ScrollView*) override {}
    void scrollViewDidEndDragging(kit::ScrollView*, bool) override {}
    void scrollViewDidEndDecelerating(kit::ScrollView*) override {}
    bool shouldAutorotateToInterfaceOrientation(kit::InterfaceOrientation o) override {
        return o == kit::InterfaceOrientation::Portrait;
    }

private:
    std::string nibName_, blogId_, ownerId_;
};
