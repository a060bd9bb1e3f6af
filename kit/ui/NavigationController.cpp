/*
 * Keeps a stack of child controllers and routes every change to it through transition(). Push,
 * pop, pop-to and setViewControllers each call transitions::flush, update stack_ and the parent
 * links, and then call transition. transition loads the new top's view, tells the delegate, begins
 * appearance when on screen, places the subviews, and refreshes the bar and the layout. The
 * callback given to transitions::finish removes the old view, ends appearance, detaches popped
 * controllers and sends did-show.
 */
#include "kit/ui/NavigationController.h"

#include <algorithm>

#include "kit/ui/Screen.h"
#include "kit/ui/Transition.h"

namespace kit {

NavigationController::NavigationController() = default;

NavigationController::NavigationController(const ViewControllerPtr& root) {
    if (root) stack_.push_back(root);
}

NavigationController::~NavigationController() {
    // The bar may outlive the stack (our view holds it): it must not keep the items.
    if (bar_) bar_->setItems({});
}

std::shared_ptr<NavigationController> NavigationController::create(const ViewControllerPtr& root) {
    auto nav = std::make_shared<NavigationController>(root);
    // The root gets its parent here, after the controller is shared; controllers that are stacked
    // without create() are linked in loadView.
    if (root) nav->addChildViewController(root);
    return nav;
}

NavigationBar& NavigationController::navigationBar() {
    if (!bar_) {
        // The bar is made lazily, as wide as the main screen. Its back action captures a weak
        // pointer, so the bar, which our view holds, never keeps this controller alive.
        bar_ = std::make_shared<NavigationBar>(Rect(0, 0, Screen::mainScreen().bounds().width(), kBarHeight));
        std::weak_ptr<ViewController> weak = selfController();
        bar_->setBackAction([weak] {
            if (auto nav = std::static_pointer_cast<NavigationController>(weak.lock())) nav->popViewController(true);
        });
    }
    return *bar_;
}

Toolbar& NavigationController::toolbar() {
    if (!toolbar_) toolbar_ = std::make_shared<Toolbar>(Rect(0, 0, Screen::mainScreen().bounds().width(), kBarHeight));
    return *toolbar_;
}

void NavigationController::loadView() {
    ViewController::loadView();
    // Children made before we were shared get their parent now.
    for (auto& vc : stack_)
        if (vc->parentViewController().get() != this) addChildViewController(vc);
    // The comma expression creates the bar through navigationBar() when it is missing and then
    // yields bar_. The top view goes in at index 0, below the bar.
    view()->addSubview(bar_ ? bar_ : (navigationBar(), bar_));
    toolbar();
    if (auto top = topViewController()) view()->insertSubview(top->view(), 0);
    refreshBar();
    layoutContent();
}

void NavigationController::layoutContent() {
    // Returns early until the view loads, because loadView is what guarantees that bar_ and
    // toolbar_ exist.
    if (!isViewLoaded()) return;
    Rect b = view()->bounds();
    bar_->setHidden(barHidden_);
    bar_->setFrame(Rect(0, 0, b.width(), kBarHeight));
    bool showToolbar = !toolbarHidden_;
    if (auto top = topViewController(); top && top->hidesBottomBarWhenPushed() && stack_.size() > 1) showToolbar = false;
    if (showToolbar) {
        if (!toolbar_->parent()) view()->addSubview(toolbar_);
        toolbar_->setFrame(Rect(0, b.height() - kBarHeight, b.width(), kBarHeight));
    } else if (toolbar_->parent()) {
        toolbar_->removeFromSuperview();
    }
    // For example, 320 by 480 bounds with an opaque bar and a visible toolbar put the content at y
    // 44 with height 480 - 44 - 44 = 392. Only views that are direct subviews of ours are framed.
    double top = barHidden_ || bar_->isTranslucent() ? 0 : kBarHeight;
    double bottom = showToolbar ? kBarHeight : 0;
    for (auto& vc : stack_) {
        if (vc->isViewLoaded() && vc->view()->parent() == view().get())
            vc->view()->setFrame(Rect(0, top, b.width(), b.height() - top - bottom));
    }
}

void NavigationController::refreshBar() {
    std::vector<NavigationItem*> items;
    // The bar gets one item per stack entry, root first. The toolbar takes only the top
    // controller's items.
    for (auto& vc : stack_) items.push_back(&vc->navigationItem());
    navigationBar().setItems(items);
    if (auto top = topViewController()) toolbar().setItems(top->toolbarItems());
}

void NavigationController::toolbarItemsChanged(ViewController* vc) {
    // Items from controllers below the top are ignored; refreshBar applies them when that
    // controller becomes the top.
    if (topViewController().get() == vc) toolbar().setItems(vc->toolbarItems());
}

ViewControllerPtr NavigationController::visibleViewController() const {
    if (auto p = presentedViewController()) return p;
    return topViewController();
}

void NavigationController::transition(const ViewControllerPtr& from, const ViewControllerPtr& to, bool animated) {
    lastAnimated_ = animated;
    // With no new top, or the same top, only the bar and the layout are refreshed; no delegate or
    // appearance calls are made.
    if (!to || from == to) {
        refreshBar();
        layoutContent();
        return;
    }
    // Captured once, so the end-appearance calls in the completion match the begin calls made
    // here.
    bool onScreen = isViewLoaded() && isVisible();
    to->view();  // loads before the old one hears it will disappear
    if (auto d = delegate_.lock()) d->navigationControllerWillShowViewController(this, to.get(), animated);
    if (onScreen) {
        if (from) from->beginAppearance(false, animated);
        to->beginAppearance(true, animated);
    }
    if (isViewLoaded()) {
        const ViewPtr& tv = to->view();
        // The new view sits just above the old one while the transition plays. Off screen, the old
        // view is removed at once; with no old view in place, the new one goes to index 0, below
        // the bar.
        if (from && from->isViewLoaded() && from->view()->parent() == view().get()) {
            view()->insertSubviewAbove(tv, from->view().get());
            if (!onScreen) from->view()->removeFromSuperview();
        } else {
            view()->insertSubview(tv, 0);
        }
    }
    refreshBar();
    layoutContent();
    std::weak_ptr<ViewController> weakSelf = selfController();
    transitions::finish(animated, [weakSelf, from, to, onScreen, animated] {
        auto self = std::static_pointer_cast<NavigationController>(weakSelf.lock());
        // The old view is left in place if a later change made from the top again.
        if (from && from->isViewLoaded() && (!self || self->topViewController() != from)) {
            if (self && self->isViewLoaded() && from->view()->parent() == self->view().get()) from->view()->removeFromSuperview();
        }
        if (onScreen) {
            if (from) from->endAppearance();
            to->endAppearance();
        }
        // A popped controller lets go of us once it has disappeared.
        if (from && self && std::find(self->stack_.begin(), self->stack_.end(), from) == self->stack_.end() &&
            from->parentViewController() == self)
            from->removeFromParentViewController();
        if (self)
            if (auto d = self->delegate_.lock()) d->navigationControllerDidShowViewController(self.get(), to.get(), animated);
    });
}

void NavigationController::pushViewController(const ViewControllerPtr& vc, bool animated) {
    // Null or already-stacked controllers are ignored, so each controller appears in stack_ at
    // most once.
    if (!vc || std::find(stack_.begin(), stack_.end(), vc) != stack_.end()) return;
    transitions::flush();
    auto from = topViewController();
    stack_.push_back(vc);
    addChildViewController(vc);
    transition(from, vc, animated);
}

ViewControllerPtr NavigationController::popViewController(bool animated) {
    // The root is never popped; a stack with one entry or none returns null.
    if (stack_.size() < 2) return nullptr;
    transitions::flush();
    auto from = stack_.back();
    stack_.pop_back();
    transition(from, stack_.back(), animated);
    return from;
}

std::vector<ViewControllerPtr> NavigationController::popToViewController(const ViewController* vc, bool animated) {
    auto it = std::find_if(stack_.begin(), stack_.end(), [&](auto& x) { return x.get() == vc; });
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    transitions::flush();
    // For example, with stack [A,B,C,D] and vc B, popped is [C,D] and the stack becomes [A,B]. C
    // is detached silently, and D transitions out to B.
    std::vector<ViewControllerPtr> popped(it + 1, stack_.end());
    auto from = stack_.back();
    stack_.erase(it + 1, stack_.end());
    // The ones in between go without callbacks.
    for (auto& p : popped)
        if (p != from) {
            if (p->isViewLoaded() && p->view()->parent() == view().get()) p->view()->removeFromSuperview();
            p->removeFromParentViewController();
        }
    transition(from, stack_.back(), animated);
    return popped;
}

std::vector<ViewControllerPtr> NavigationController::popToRootViewController(bool animated) {
    if (stack_.empty()) return {};
    return popToViewController(stack_.front().get(), animated);
}

void NavigationController::setViewControllers(std::vector<ViewControllerPtr> vcs, bool animated) {
    transitions::flush();
    auto from = topViewController();
    auto old = stack_;
    stack_ = std::move(vcs);
    for (auto& vc : stack_)
        if (vc->parentViewController().get() != this) addChildViewController(vc);
    for (auto& o : old) {
        // Leaving entries are unlinked here, except the old top, which the transition's completion
        // detaches once it has disappeared.
        if (std::find(stack_.begin(), stack_.end(), o) != stack_.end() || o == from) continue;
        if (o->isViewLoaded() && isViewLoaded() && o->view()->parent() == view().get()) o->view()->removeFromSuperview();
        o->removeFromParentViewController();
    }
    transition(from, topViewController(), animated);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) {
    // The animated flag is ignored; the change applies at once.
    barHidden_ = hidden;
    layoutContent();
}

void NavigationController::setToolbarHidden(bool hidden, bool) {
    toolbarHidden_ = hidden;
    layoutContent();
}

}  // namespace kit
