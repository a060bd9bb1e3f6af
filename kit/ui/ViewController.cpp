/*
 * Implements the controller life cycle: the lazily loaded view, parent and child links, appearance
 * callbacks split into beginAppearance and endAppearance, and modal presentation and dismissal.
 * `transition_` records a pending direction between the begin and end calls, and `visible_` only
 * changes when the end call commits it. Presentation and dismissal both call transitions::flush
 * first, so any earlier transition completes before a new one starts. They send the will-callbacks
 * at once and defer the did-callbacks and view removal to a transitions::finish closure. Presented
 * controllers are held strongly through `presented_`; presenters and parents are held weakly,
 * while parents own their `children_`.
 */
#include "kit/ui/ViewController.h"

#include <algorithm>

#include "kit/foundation/Log.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Transition.h"
#include "kit/ui/Window.h"

namespace kit {

namespace {
// Presentation state is kept on the topmost container, so every lookup climbs the parent links
// first.
ViewController* outermost(ViewController* vc) {
    while (auto p = vc->parentViewController()) vc = p.get();
    return vc;
}

// Prefers the window of an already loaded view, without forcing a load; otherwise it uses the
// application's key window, which may be null.
Window* windowFor(ViewController* vc) {
    if (vc->isViewLoaded())
        if (auto w = vc->view()->window()) return w;
    auto key = Application::shared().keyWindow();
    return key.get();
}
}  // namespace

ViewController::ViewController() = default;

// Clears the back-pointer only when the view still names this controller, since another
// controller's setView may have claimed it since.
ViewController::~ViewController() {
    if (view_ && view_->controller_ == this) view_->controller_ = nullptr;
}

// On first use, loadView runs. If an override left `view_` unset, a plain view sized to the
// application frame is installed, and viewDidLoad runs after either path. The returned reference
// tracks `view_` and changes if setView is called later.
const ViewPtr& ViewController::view() {
    if (!view_) {
        loadView();
        if (!view_) setView(View::make(Screen::mainScreen().applicationFrame()));
        viewDidLoad();
    }
    return view_;
}

// Passing null unloads the view; the old view's back-pointer is released only when it still points
// here.
void ViewController::setView(ViewPtr v) {
    if (view_ && view_->controller_ == this) view_->controller_ = nullptr;
    view_ = std::move(v);
    if (view_) view_->controller_ = this;
}

// The default view fills the application frame and stretches with its superview in both
// directions.
void ViewController::loadView() {
    auto v = View::make(Screen::mainScreen().applicationFrame());
    v->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    setView(v);
}

// The title is also copied into the navigation item, which is what bars read.
void ViewController::setTitle(std::string t) {
    title_ = t;
    navigationItem_.setTitle(std::move(t));
}

// Notifies the nearest navigation controller so a toolbar it shows can reflect the new items.
void ViewController::setToolbarItems(std::vector<BarButtonItemPtr> items, bool) {
    toolbarItems_ = std::move(items);
    if (auto nav = navigationController()) nav->toolbarItemsChanged(this);
}

// The search starts at the parent, not at this controller, so a navigation controller asking this
// gets its enclosing one.
NavigationController* ViewController::navigationController() const {
    for (auto p = parent_.lock(); p; p = p->parent_.lock()) {
        if (auto nav = dynamic_cast<NavigationController*>(p.get())) return nav;
    }
    return nullptr;
}

// Null and self are ignored. The child is detached from any earlier parent first, so adding it
// twice to the same parent never duplicates the entry.
void ViewController::addChildViewController(const ViewControllerPtr& child) {
    if (!child || child.get() == this) return;
    child->removeFromParentViewController();
    children_.push_back(child);
    child->parent_ = selfController();
}

// `keep` holds a strong reference because the erased entry may be the last owner; without it the
// object could be destroyed mid-call.
void ViewController::removeFromParentViewController() {
    auto p = parent_.lock();
    if (!p) return;
    auto keep = selfController();
    auto& c = p->children_;
    c.erase(std::remove_if(c.begin(), c.end(), [&](const ViewControllerPtr& x) { return x.get() == this; }), c.end());
    parent_.reset();
}

// Returns early only when nothing is pending and the state already matches. A pending transition
// in either direction is restarted with the new one. Appearing forces the view to load before
// viewWillAppear. Children are forwarded only when their loaded view sits inside this view.
// `children_` is copied so callbacks may add or remove children safely during the loop.
void ViewController::beginAppearance(bool appearing, bool animated) {
    if (transition_ == 0 && visible_ == appearing) return;
    transition_ = appearing ? 1 : 2;
    transitionAnimated_ = animated;
    if (appearing) {
        view();
        viewWillAppear(animated);
    } else {
        viewWillDisappear(animated);
    }
    for (auto& c : std::vector<ViewControllerPtr>(children_)) {
        if (c->isViewLoaded() && view_ && c->view()->isDescendantOf(view_.get())) c->beginAppearance(appearing, animated);
    }
}

// Commits the pending direction into `visible_` and sends the matching did-callback with the flag
// recorded at begin. A second call finds nothing pending and sends nothing, which is why children
// can be forwarded without checks.
void ViewController::endAppearance() {
    if (transition_ == 0) return;
    bool appearing = transition_ == 1;
    transition_ = 0;
    visible_ = appearing;
    beingPresented_ = false;
    if (appearing) viewDidAppear(transitionAnimated_);
    else viewDidDisappear(transitionAnimated_);
    for (auto& c : std::vector<ViewControllerPtr>(children_)) c->endAppearance();
}

// Example: A presents B, and later a child of A presents C. outermost climbs to A, then the loop
// walks down `presented_` to B, so C is presented from B.
void ViewController::presentViewController(const ViewControllerPtr& vc, bool animated, std::function<void()> completion) {
    if (!vc) return;
    transitions::flush();
    ViewController* root = outermost(this);
    // Present from the top of the modal chain, as the platform does from a covered screen.
    while (root->presented_) root = root->presented_.get();
    // Refuses a controller that already has a presenter, or one that is itself the top of the
    // chain.
    if (vc->presenting_.lock() || vc.get() == root) {
        Log::warning("presentViewController: the controller is already presented");
        return;
    }
    Window* window = windowFor(root);
    auto rootShared = root->selfController();
    // The presenter holds the presented controller strongly; the back link is weak, so the pair
    // forms no ownership cycle.
    root->presented_ = vc;
    vc->presenting_ = rootShared;
    vc->beingPresented_ = true;
    lastPresentAnimated_ = animated;
    vc->lastPresentAnimated_ = animated;

    // Order matters here. The covered screen begins disappearing first. Then the new view loads
    // and is sized, begins appearing and is added on top of the window.
    root->beginAppearance(false, animated);
    const ViewPtr& v = vc->view();
    v->setFrame(vc->wantsFullScreen_ ? Screen::mainScreen().bounds() : Screen::mainScreen().applicationFrame());
    vc->beginAppearance(true, animated);
    if (window) window->addSubview(v);

    // Weak captures mean a controller released before the transition ends is simply skipped.
    std::weak_ptr<ViewController> weakRoot = rootShared, weakVc = vc;
    transitions::finish(animated, [weakRoot, weakVc, completion = std::move(completion)] {
        auto r = weakRoot.lock();
        auto p = weakVc.lock();
        // The covered view leaves the window only if root still presents this same controller, so
        // a dismissal that ran in between leaves it in place.
        if (r) {
            r->endAppearance();
            // The covered screen leaves the window, like the platform's full-screen modal.
            if (r->isViewLoaded() && p && r->presented_ == p && r->view()->window()) r->view()->removeFromSuperview();
        }
        if (p) p->endAppearance();
        if (completion) completion();
    });
}

// The presenter is the outermost controller when it presents something, else whoever presents it.
// Example: A presents B, and B dismisses, so the presenter is A and the dismissed controller is B.
// With no presenter, the completion runs at once.
void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    transitions::flush();
    ViewController* root = outermost(this);
    std::shared_ptr<ViewController> presenter;
    if (root->presented_) {
        presenter = root->selfController();
    } else if (auto p = root->presenting_.lock()) {
        presenter = p;
    }
    if (!presenter || !presenter->presented_) {
        if (completion) completion();
        return;
    }
    auto dismissed = presenter->presented_;
    lastDismissAnimated_ = animated;
    dismissed->lastDismissAnimated_ = animated;
    Window* window = nullptr;
    if (dismissed->isViewLoaded()) window = dismissed->view()->window();
    if (!window) window = Application::shared().keyWindow().get();

    // Everything presented above the dismissed one goes without callbacks.
    std::vector<ViewControllerPtr> above;
    // Example chain A→B→C→D dismissed from A: dismissed is B, above is [C, D] and top is D. Only D
    // and A receive appearance callbacks.
    for (auto p = dismissed->presented_; p; p = p->presented_) above.push_back(p);
    ViewControllerPtr top = above.empty() ? dismissed : above.back();

    top->beginAppearance(false, animated);
    // Puts the presenter's view back only when presentation took it out of the window.
    if (window && presenter->isViewLoaded() && !presenter->view()->window()) {
        // Put the presenter's view back just below the dismissed one.
        window->insertSubviewBelow(presenter->view(), dismissed->view().get());
        // The status bar may have come or gone while it was covered.
        window->layoutForStatusBar();
    }
    presenter->beginAppearance(true, animated);

    std::weak_ptr<ViewController> weakPresenter = presenter;
    // dismissed, above and top are captured strongly so they survive until the closure runs.
    transitions::finish(animated, [weakPresenter, dismissed, above, top, completion = std::move(completion)] {
        top->endAppearance();
        // All presenting links and views are cut before the presented links, so no controller in
        // the chain is released while a view is still being removed.
        for (auto& a : above) {
            if (a->isViewLoaded()) a->view()->removeFromSuperview();
            a->presenting_.reset();
        }
        for (auto& a : above) a->presented_.reset();
        if (dismissed->isViewLoaded()) dismissed->view()->removeFromSuperview();
        dismissed->presenting_.reset();
        dismissed->presented_.reset();
        auto p = weakPresenter.lock();
        if (p) {
            // Reset only if the presenter still points at the dismissed controller, since a newer
            // presentation may have replaced it meanwhile.
            if (p->presented_ == dismissed) p->presented_.reset();
            p->endAppearance();
        }
        if (completion) completion();
    });
}

// `keep` guards against a handler releasing this controller; children are iterated from a copy.
void ViewController::sendMemoryWarning() {
    auto keep = selfController();
    didReceiveMemoryWarning();
    for (auto& c : std::vector<ViewControllerPtr>(children_)) c->sendMemoryWarning();
    if (presented_) presented_->sendMemoryWarning();
}

// Climbs parents until one presents something, so a child inside a container reports its
// container's presentation.
std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    for (const ViewController* vc = this; vc;) {
        if (vc->presented_) return vc->presented_;
        auto p = vc->parent_.lock();
        vc = p.get();
    }
    return nullptr;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    for (const ViewController* vc = this; vc;) {
        if (auto p = vc->presenting_.lock()) return p;
        auto parent = vc->parent_.lock();
        vc = parent.get();
    }
    return nullptr;
}

// Uses parent() rather than superview() so the chain works even while the superview is not yet
// shared.
Responder* ViewController::nextResponder() const {
    if (view_) {
        if (View* s = view_->parent()) return s;
    }
    if (auto p = parent_.lock()) return p.get();
    return nullptr;
}

Window* ViewController::responderWindow() const { return view_ ? view_->window() : nullptr; }

// Follows presented controllers, including those reached through parents, until none is left; it
// returns root when nothing is presented.
ViewControllerPtr topPresentedController(const ViewControllerPtr& root) {
    auto vc = root;
    while (vc && vc->presentedViewController()) vc = vc->presentedViewController();
    return vc;
}

}  // namespace kit
