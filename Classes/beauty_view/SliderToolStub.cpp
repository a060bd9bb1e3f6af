/*
 * Raises the "确定" button, found by its tag, above the view's other subviews; if no view carries
 * that tag, nothing happens.
 */
#include "Classes/beauty_view/SliderToolStub.h"

void SliderToolStub::someViewToTop() {
    if (auto* sure = view()->viewWithTag(kSureTag)) view()->bringSubviewToFront(sure);
}
