#pragma once
// The posts that carry one topic keyword, newest first, paged back in time, with a "参与"
// button that starts a post already tagged with the topic. The keyword may be given before
// or after the screen is pushed.
#include <string>

#include "Classes/community/BlogListViewController.h"
#include "Classes/posting/SendStartScreen.h"

class TopicBlogListViewController : public BlogListViewController, public SendStartScreen {
public:
    Kind sendStartKind() const override { return Kind::TopicFeed; }
    static constexpr const char* kJoinTitle = "参与";

    // The screen of the interface file "TopicBlogListViewController".
    TopicBlogListViewController();
    ~TopicBlogListViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Keeps the keyword (without "#" marks) and loads the first page, cache first.
    void setUpTopicListWithKeyword(const std::string& keyword);
    const std::string& keyword() const { return keyword_; }
    void setKeyword(std::string k) { keyword_ = std::move(k); }

    void pullDownToRefresh() override;
    void pullUpToRefresh() override;

    // Starts a post on the topic: the post context is reset with source type 5 and the
    // keyword, and the post style chooser opens.
    void join();
    void join(const std::string& keyword);

    // The first page's and an older page's path under the short prefix.
    static std::string firstPagePath(const std::string& keyword);
    static std::string olderPagePath(const std::string& keyword, const std::string& btime);

private:
    void showTitle();
    std::string keyword_;
};
