#pragma once
// A stack of controllers under a navigation bar, with an optional toolbar at the bottom.
#include <memory>
#include <vector>

#include "kit/ui/Bars.h"
#include "kit/ui/ViewController.h"

namespace kit {

class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewController(NavigationController*, ViewController*, bool animated) {
        (void)animated;
    }
    virtual void navigationControllerDidShowViewController(NavigationController*, ViewController*, bool animated) {
        (void)animated;
    }
};

class NavigationController : public ViewController {
public:
    NavigationController();
    explicit NavigationController(const ViewControllerPtr& root);
    static std::shared_ptr<NavigationController> create(const ViewControllerPtr& root);
    ~NavigationController() override;

    const std::vector<ViewControllerPtr>& viewControllers() const { return stack_; }
    void setViewControllers(std::vector<ViewControllerPtr> vcs, bool animated = false);
    ViewControllerPtr topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
    ViewControllerPtr visibleViewController() const;

    void pushViewController(const ViewControllerPtr& vc, bool animated);
    // The popped controller(s); empty when there was nothing to pop.
    ViewControllerPtr popViewController(bool animated);
    std::vector<ViewControllerPtr> popToViewController(const ViewController* vc, bool animated);
    std::vector<ViewControllerPtr> popToRootViewController(bool animated);
    // The animated flag of the last push or pop (tests).
    bool lastTransitionAnimated() const { return lastAnimated_; }

    NavigationBar& navigationBar();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    Toolbar& toolbar();
    bool isToolbarHidden() const { return toolbarHidden_; }
    void setToolbarHidden(bool hidden, bool animated = false);

    void setDelegate(std::weak_ptr<NavigationControllerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<NavigationControllerDelegate> delegate() const { return delegate_.lock(); }

    void loadView() override;
    // A new size of our view (the status bar came or went) moves the bars and the content.
    void viewWillLayoutSubviews() override { layoutContent(); }
    void toolbarItemsChanged(ViewController* vc);

    static constexpr double kBarHeight = 44;

private:
    void layoutContent();
    void transition(const ViewControllerPtr& from, const ViewControllerPtr& to, bool animated);
    void refreshBar();

    std::vector<ViewControllerPtr> stack_;
    std::shared_ptr<NavigationBar> bar_;
    std::shared_ptr<Toolbar> toolbar_;
    bool barHidden_ = false;
    bool toolbarHidden_ = true;
    bool lastAnimated_ = false;
    std::weak_ptr<NavigationControllerDelegate> delegate_;
};

}  // namespace kit
