#pragma once
// "微博食评" with two tabs: the newest reviews of the chosen city and the reviews near the
// last position fix. Each feed is made the first time its tab is shown and kept as it was
// when the tabs switch; both open their screens through this container.
#include <memory>
#include <vector>

#include "Classes/community/ZorazReviewDelegate.h"
#include "Classes/posting/SendStartScreen.h"
#include "Classes/widgets/DRNButtonBar.h"
#include "kit/ui/ViewController.h"

class BlogListViewController;
class NewZorazReviewViewController;
class NearZorazReviewViewController;

class ZorazReviewViewController : public kit::ViewController,
                                  public DRNButtonBarDelegate,
                                  public ZorazReviewDelegate,
                                  public SendStartScreen {
public:
    Kind sendStartKind() const override { return Kind::TopicFeed; }
    static constexpr const char* kTitle = "微博食评";
    static constexpr const char* kNewestTab = "最 新";
    static constexpr const char* kNearbyTab = "附 近";
    static constexpr double kBarHeight = 40;

    ZorazReviewViewController();
    ~ZorazReviewViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The bar's choice: a tab other than the one shown becomes the shown one.
    void valueChange(DRNButtonBar* bar) override;
    // 0 newest, 1 nearby; makes the feed on first use. Other indexes do nothing.
    void switchToView(int index);
    void pushToNavigationController(const kit::ViewControllerPtr& screen) override;
    // Starts a new review as the newest feed does, on this container's stack.
    void sendBlog();
    void goBack();

    int tabIndex() const { return tabIndex_; }
    const std::shared_ptr<DRNButtonBar>& buttonBar() const { return buttonBar_; }
    const std::vector<std::shared_ptr<BlogListViewController>>& controllers() const { return controllers_; }
    const std::shared_ptr<NewZorazReviewViewController>& newestFeed() const { return controller1_; }
    const std::shared_ptr<NearZorazReviewViewController>& nearbyFeed() const { return controller2_; }

private:
    // Shows that feed's view and hides every other feed's.
    void setToView(const std::shared_ptr<BlogListViewController>& feed);
    void adopt(const std::shared_ptr<BlogListViewController>& feed);
    kit::Rect feedFrame() const;

    int tabIndex_ = 0;
    std::shared_ptr<DRNButtonBar> buttonBar_;
    std::vector<std::shared_ptr<BlogListViewController>> controllers_;
    std::shared_ptr<NewZorazReviewViewController> controller1_;
    std::shared_ptr<NearZorazReviewViewController> controller2_;
};
