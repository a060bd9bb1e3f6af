/*
 * Answers view queries by what is actually on screen. A view that is hidden or has alpha at most
 * 0.01 is skipped along with its whole subtree. Text searches read visibleTexts from each shown
 * view. tapPointFor combines isShown, conversion to window coordinates and a window hit test to
 * decide whether a press would reach the view.
 */
#include "kit/ui/ViewQuery.h"

#include <functional>

#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace kit {

namespace {
void walkShown(View* v, const std::function<void(View*)>& fn) {
    if (!v || v->isHidden() || v->alpha() <= 0.01) return;
    fn(v);
    // Subviews are copied so the callback may change the tree during the walk.
    for (auto& s : std::vector<ViewPtr>(v->subviews())) walkShown(s.get(), fn);
}
}  // namespace

bool isShown(const View* v) {
    if (!v || !v->window()) return false;
    // Every ancestor is checked, because the view may be deep inside a hidden branch.
    for (const View* p = v; p; p = p->parent())
        if (p->isHidden() || p->alpha() <= 0.01) return false;
    return true;
}

std::vector<View*> shownViewsWithText(View* root, const std::string& text) {
    std::vector<View*> out;
    walkShown(root, [&](View* v) {
        for (auto& t : v->visibleTexts())
            if (t == text) {
                out.push_back(v);
                break;
            }
    });
    return out;
}

std::vector<std::string> shownTexts(View* root) {
    std::vector<std::string> out;
    walkShown(root, [&](View* v) {
        for (auto& t : v->visibleTexts()) out.push_back(t);
    });
    return out;
}

bool tapPointFor(const View* v, Point& out) {
    if (!isShown(v)) return false;
    Window* w = v->window();
    // Example: a 100×40 view at window origin (10, 10) gives the centre (60, 30). A part entirely
    // outside the window yields an empty intersection and no point.
    Rect r = v->convertRectTo(v->bounds(), nullptr).intersection(w->bounds());
    if (r.isNull() || r.isEmpty()) return false;
    Point c{r.x() + r.width() / 2, r.y() + r.height() / 2};
    View* hit = w->hitTest(c);
    // An ancestor counts as a hit too, so the tap still lands on a view whose container receives
    // the touch.
    if (!hit || !(hit == v || hit->isDescendantOf(v) || v->isDescendantOf(hit))) return false;
    out = c;
    return true;
}

}  // namespace kit
