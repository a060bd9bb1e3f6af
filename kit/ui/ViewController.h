#pragma once
// Controllers: a lazily loaded view, the appearance life cycle, the navigation item,
// and modal presentation. Portrait only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Responder.h"
#include "kit/ui/View.h"

namespace kit {

class NavigationController;
class Window;
class ViewController;

using ViewControllerPtr = std::shared_ptr<ViewController>;

enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };

enum class InterfaceOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 4, LandscapeRight = 3 };

class ViewController : public Responder {
public:
    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The view, loaded on first use (loadView, then viewDidLoad).
    const ViewPtr& view();
    bool isViewLoaded() const { return bool(view_); }
    void setView(ViewPtr v);

    // Life cycle; overrides call the base first or not at all, as they please.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewDidUnload() {}
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}
    virtual bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation o) {
        return o == InterfaceOrientation::Portrait;
    }
    virtual bool shouldAutorotate() { return false; }
    // Sent when the application's status-bar orientation changes to one this screen accepts.
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation to, double duration) {
        (void)to;
        (void)duration;
    }
    virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation to, double duration) {
        (void)to;
        (void)duration;
    }
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation from) { (void)from; }

    const std::string& title() const { return title_; }
    void setTitle(std::string t);
    NavigationItem& navigationItem() { return navigationItem_; }
    bool hidesBottomBarWhenPushed() const { return hidesBottomBar_; }
    void setHidesBottomBarWhenPushed(bool h) { hidesBottomBar_ = h; }
    const std::vector<BarButtonItemPtr>& toolbarItems() const { return toolbarItems_; }
    void setToolbarItems(std::vector<BarButtonItemPtr> items, bool animated = false);
    bool wantsFullScreenLayout() const { return wantsFullScreen_; }
    void setWantsFullScreenLayout(bool w) { wantsFullScreen_ = w; }
    // Edges under bars (system 7 and later); recorded.
    unsigned edgesForExtendedLayout() const { return edgesForExtendedLayout_; }
    void setEdgesForExtendedLayout(unsigned e) { edgesForExtendedLayout_ = e; }
    bool extendedLayoutIncludesOpaqueBars() const { return extendedIncludesOpaque_; }
    void setExtendedLayoutIncludesOpaqueBars(bool b) { extendedIncludesOpaque_ = b; }

    // The navigation controller of this controller or of its nearest parent.
    NavigationController* navigationController() const;
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    const std::vector<ViewControllerPtr>& childViewControllers() const { return children_; }
    void addChildViewController(const ViewControllerPtr& child);
    void removeFromParentViewController();

    // Modal presentation: the presented controller's view covers the window; the
    // completion runs after the appearance callbacks.
    void presentViewController(const ViewControllerPtr& vc, bool animated, std::function<void()> completion = {});
    void dismissViewController(bool animated, std::function<void()> completion = {});
    // The older names.
    void presentModalViewController(const ViewControllerPtr& vc, bool animated) { presentViewController(vc, animated); }
    void dismissModalViewController(bool animated) { dismissViewController(animated); }
    // Answered for children too, through their parents.
    std::shared_ptr<ViewController> presentedViewController() const;
    std::shared_ptr<ViewController> presentingViewController() const;
    std::shared_ptr<ViewController> modalViewController() const { return presentedViewController(); }
    ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
    void setModalTransitionStyle(ModalTransitionStyle s) { transitionStyle_ = s; }
    bool lastPresentationAnimated() const { return lastPresentAnimated_; }
    bool lastDismissalAnimated() const { return lastDismissAnimated_; }

    // Appearance state, kept by the containers.
    bool isVisible() const { return visible_; }
    bool isBeingPresented() const { return beingPresented_; }

    // Calls didReceiveMemoryWarning here and on every child and presented controller.
    void sendMemoryWarning();

    Responder* nextResponder() const override;
    std::shared_ptr<ViewController> selfController() { return sharedAs<ViewController>(); }

    // Driven by containers: the callbacks in the platform's order, once each.
    void beginAppearance(bool appearing, bool animated);
    void endAppearance();

protected:
    Window* responderWindow() const override;
    // Containers set the parent link.
    void setParent(const std::shared_ptr<ViewController>& p) { parent_ = p; }
    friend class NavigationController;
    friend class Window;

private:
    ViewPtr view_;
    std::string title_;
    NavigationItem navigationItem_;
    std::vector<BarButtonItemPtr> toolbarItems_;
    bool hidesBottomBar_ = false;
    bool wantsFullScreen_ = false;
    unsigned edgesForExtendedLayout_ = 15;
    bool extendedIncludesOpaque_ = false;
    std::weak_ptr<ViewController> parent_;
    std::vector<ViewControllerPtr> children_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
    bool lastPresentAnimated_ = false;
    bool lastDismissAnimated_ = false;
    bool visible_ = false;
    bool beingPresented_ = false;
    // 0 none, 1 appearing, 2 disappearing
    int transition_ = 0;
    bool transitionAnimated_ = false;
};

// The controller whose modal chain is on top, starting at a root controller.
ViewControllerPtr topPresentedController(const ViewControllerPtr& root);

}  // namespace kit
