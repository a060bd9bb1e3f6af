#include "Classes/accounts/FormKeyboard.h"

#include "kit/ui/Button.h"
#include "kit/ui/Responder.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

// Relative to where the navigation placed the view, not to the top of the navigation's own
// view, which would slide the form under the bar.
void FormKeyboard::raise(kit::View& view, double keyboardHeight) {
    kit::Rect f = view.frame();
    if (!raised_) restingY_ = f.origin.y;
    raised_ = true;
    const double y = room_ - keyboardHeight;
    f.origin.y = restingY_ + (y < 0 ? y : 0);
    view.setFrame(f);
}

void FormKeyboard::lower(kit::View& view) {
    if (!raised_) return;
    raised_ = false;
    kit::Rect f = view.frame();
    f.origin.y = restingY_;
    view.setFrame(f);
}

bool FormKeyboard::recognizerTakes(const kit::Touch& touch) {
    auto v = touch.view.lock();
    return !dynamic_cast<kit::Button*>(v.get()) && !dynamic_cast<kit::TextField*>(v.get());
}
