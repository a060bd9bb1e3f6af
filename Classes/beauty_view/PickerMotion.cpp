/*
 * Slides groups of views by adding a vertical offset to each view's current transform inside one
 * animation, then runs an optional completion. leave is built on slide: once the bars have moved,
 * the screen's hub switches to its main screen number. within walks parent links to test whether
 * one view contains another.
 */
#include "Classes/beauty_view/PickerMotion.h"

#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/beauty_view/vexa_camera_beauaty_base_view.h"
#include "kit/ui/Animation.h"

namespace picker_motion {

void slide(const std::vector<Move>& moves, double duration, std::function<void()> done) {
    kit::ViewAnimation::animate(
        duration,
        [moves] {
            for (const Move& m : moves) {
                // The offset is added to the existing transform, so a slide by -40 followed by +40
                // puts a view back. Null views are skipped.
                if (m.view) m.view->setTransform(m.view->transform().translated(0, m.dy));
            }
        },
        [done = std::move(done)](bool) {
            if (done) done();
        });
}

void leave(vexa_camera_beauaty_base_view& screen, const std::vector<Move>& moves) {
    std::weak_ptr<vexa_camera_beauaty_base_view> weak =
        std::static_pointer_cast<vexa_camera_beauaty_base_view>(screen.selfController());
    slide(moves, kBarsDuration, [weak] {
        auto self = weak.lock();  // kept while the editor lets go of it
        if (!self) return;
        if (auto hub = self->hub()) hub->createView(kMainScreenNumber);
    });
}

bool within(const kit::View* v, const kit::View* ancestor) {
    // A null view or a null ancestor ends the walk, so a null ancestor is never matched.
    for (; v && ancestor; v = v->parent()) {
        if (v == ancestor) return true;
    }
    return false;
}

}  // namespace picker_motion
