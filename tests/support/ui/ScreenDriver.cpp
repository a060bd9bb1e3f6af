/*
 * Carries out what a test does on screen through one key window the size of the main screen. Every
 * finder walks only the views that show, from the window down in tree order, so the last match is
 * the one drawn on top. Each action lays the window out before and after it, so hit-testing and
 * the next find see current frames. pump and pumpUntil turn the main run loop, and the time-out of
 * pumpUntil is stretched by the test time scale.
 */
#include "tests/support/ui/ScreenDriver.h"

#include "kit/foundation/RunLoop.h"
#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextInput.h"
#include "kit/ui/Transition.h"
#include "tests/support/TimeScale.h"

namespace razoz::test {

// Resetting first keeps alerts and sheets from an earlier test out of alert() and sheet().
ScreenDriver::ScreenDriver() {
    kit::Application::shared().reset();
    window_ = std::make_shared<kit::Window>(kit::Screen::mainScreen().bounds());
    window_->makeKeyAndVisible();
}

// Pending transitions are flushed while the window still exists, before the application is reset.
ScreenDriver::~ScreenDriver() {
    kit::transitions::flush();
    kit::Application::shared().reset();
}

// The window is made key again after the root changes, and the layout gives the new root's views
// frames before the first find.
void ScreenDriver::show(const kit::ViewControllerPtr& root) {
    window_->setRootViewController(root);
    window_->makeKeyAndVisible();
    layout();
}

std::shared_ptr<kit::NavigationController> ScreenDriver::showInNavigation(const kit::ViewControllerPtr& root) {
    auto nav = kit::NavigationController::create(root);
    show(nav);
    return nav;
}

// A view is shown only when it is in a window and it and every ancestor are neither hidden nor at
// alpha 0.01 or below. A label at alpha 1 inside a parent at alpha 0 counts as not shown.
bool ScreenDriver::isShown(const kit::View* v) {
    if (!v || !v->window()) return false;
    for (const kit::View* p = v; p;) {
        if (p->isHidden() || p->alpha() <= 0.01) return false;
        p = p->parent();
    }
    return true;
}

void ScreenDriver::walkShown(const std::function<void(kit::View*)>& fn) const {
    // Parents are visited before their children, and a hidden subtree is skipped whole. The
    // subviews are copied first, so a callback that adds or removes views does not break the walk.
    std::function<void(kit::View*)> rec = [&](kit::View* v) {
        if (v->isHidden() || v->alpha() <= 0.01) return;
        fn(v);
        for (auto& s : std::vector<kit::ViewPtr>(v->subviews())) rec(s.get());
    };
    rec(window_.get());
}

// A view that holds the text more than once is listed only once, because of the break.
std::vector<kit::View*> ScreenDriver::findAllByText(const std::string& text) const {
    std::vector<kit::View*> out;
    walkShown([&](kit::View* v) {
        for (auto& t : v->visibleTexts())
            if (t == text) {
                out.push_back(v);
                break;
            }
    });
    return out;
}

kit::View* ScreenDriver::findByText(const std::string& text) const {
    // The top-most match: alerts and sheets come last in the tree.
    auto all = findAllByText(text);
    return all.empty() ? nullptr : all.back();
}

// The last match is kept, like findByText, so the top-most view wins.
kit::View* ScreenDriver::findByTextContaining(const std::string& fragment) const {
    kit::View* found = nullptr;
    walkShown([&](kit::View* v) {
        for (auto& t : v->visibleTexts())
            if (t.find(fragment) != std::string::npos) found = v;
    });
    return found;
}

// The first match in tree order wins, and the window itself is never returned even when its tag
// matches.
kit::View* ScreenDriver::findByTag(int tag) const {
    kit::View* found = nullptr;
    walkShown([&](kit::View* v) {
        if (!found && v->tag() == tag && v != window_.get()) found = v;
    });
    return found;
}

std::vector<std::string> ScreenDriver::shownTexts() const {
    std::vector<std::string> out;
    walkShown([&](kit::View* v) {
        for (auto& t : v->visibleTexts()) out.push_back(t);
    });
    return out;
}

// The view's bounds are converted out of the view and clipped to the window, and the tap lands at
// the centre of what is left. For a view 40 wide at x 300 in a window 320 wide, the visible part
// is 300 to 320 and the tap lands at x 310.
bool ScreenDriver::tap(const kit::View* v, int tapCount) {
    layout();
    if (!isShown(v)) return false;
    kit::Rect r = v->convertRectTo(v->bounds(), nullptr).intersection(window_->bounds());
    if (r.isNull() || r.isEmpty()) return false;
    kit::Point c{r.x() + r.width() / 2, r.y() + r.height() / 2};
    kit::View* hit = window_->hitTest(c);
    // The tap must land on the view or inside it (a label inside a button, say),
    // or on an ancestor that takes touches for it (a cell for its label).
    if (!hit || !(hit == v || hit->isDescendantOf(v) || v->isDescendantOf(hit))) return false;
    window_->tap(c, tapCount);
    layout();
    return true;
}

bool ScreenDriver::tapText(const std::string& text) { return tap(findByText(text)); }
bool ScreenDriver::tapTag(int tag) { return tap(findByTag(tag)); }

// No hit check is made here: the tap goes wherever the point falls.
void ScreenDriver::tapAt(kit::Point p, int tapCount) {
    layout();
    window_->tap(p, tapCount);
    layout();
}

// Returns false when there is no first responder or it is not a text input.
bool ScreenDriver::type(const std::string& text) {
    auto input = dynamic_cast<kit::TextInput*>(window_->firstResponder());
    if (!input) return false;
    input->insertText(text);
    layout();
    return true;
}

// A count of zero or less deletes nothing but still returns true.
bool ScreenDriver::backspace(int times) {
    auto input = dynamic_cast<kit::TextInput*>(window_->firstResponder());
    if (!input) return false;
    for (int i = 0; i < times; ++i) input->deleteBackward();
    layout();
    return true;
}

bool ScreenDriver::pressAccessoryKey() { return kit::keyboard::pressAccessoryKey(); }

bool ScreenDriver::pressReturn() {
    auto input = dynamic_cast<kit::TextInput*>(window_->firstResponder());
    if (!input) return false;
    input->pressReturn();
    layout();
    return true;
}

// A null scroll view is ignored. Dragging by (0, 100) passes (0, -100) to simulateDrag.
void ScreenDriver::drag(kit::ScrollView* sv, double dx, double dy, bool flick) {
    if (!sv) return;
    layout();
    // Content moves against the finger: dragging content up means the finger goes up.
    sv->simulateDrag(-dx, -dy, flick);
    layout();
}

std::shared_ptr<kit::AlertView> ScreenDriver::alert() const { return kit::Application::shared().topAlert(); }
std::shared_ptr<kit::ActionSheet> ScreenDriver::sheet() const { return kit::Application::shared().topActionSheet(); }

// A title no button has gives index -1 and false. Otherwise the index overload fetches the top
// alert again and presses it.
bool ScreenDriver::pressAlertButton(const std::string& title) {
    auto a = alert();
    if (!a) return false;
    int i = a->indexOfButtonWithTitle(title);
    if (i < 0) return false;
    return pressAlertButton(i);
}

// An index out of range returns false without pressing anything.
bool ScreenDriver::pressAlertButton(int index) {
    auto a = alert();
    if (!a || index < 0 || index >= a->numberOfButtons()) return false;
    a->pressButtonAtIndex(index);
    layout();
    return true;
}

bool ScreenDriver::pressSheetButton(const std::string& title) {
    auto s = sheet();
    if (!s) return false;
    int i = s->indexOfButtonWithTitle(title);
    if (i < 0) return false;
    return pressSheetButton(i);
}

bool ScreenDriver::pressSheetButton(int index) {
    auto s = sheet();
    if (!s || index < 0 || index >= s->numberOfButtons()) return false;
    s->pressButtonAtIndex(index);
    layout();
    return true;
}

void ScreenDriver::layout() { window_->layoutIfNeeded(); }

// This runs a fixed five turns rather than waiting for a time, with a layout after each turn.
void ScreenDriver::pump() {
    auto& loop = kit::RunLoop::main();
    for (int i = 0; i < 5; ++i) {
        loop.runOnce();
        layout();
    }
}

// The layout before each check lets the condition see current frames. Under a time scale of 10,
// the default 5 seconds becomes 50 seconds of real time.
bool ScreenDriver::pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    auto& loop = kit::RunLoop::main();
    bool ok = loop.runUntil(
        [&] {
            layout();
            return pred();
        },
        scaled(timeout));
    layout();
    return ok;
}

}  // namespace razoz::test
