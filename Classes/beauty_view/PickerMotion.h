#pragma once
// What the colour, frame and decoration tools share: their bars slide by transforms in one
// animation, and leaving ends in the editor's main screen once the slide is over.
#include <functional>
#include <memory>
#include <vector>

#include "kit/ui/View.h"

class vexa_camera_beauaty_base_view;

namespace picker_motion {

inline constexpr double kBarsDuration = 0.1;
inline constexpr int kMainScreenNumber = 9997;

struct Move {
    kit::View* view;
    double dy;
};

// Each view's transform translated by its dy, in one animation; then `done`.
void slide(const std::vector<Move>& moves, double duration, std::function<void()> done = {});
// Slides, then the editor shows its main screen (the screen is kept alive until then).
void leave(vexa_camera_beauaty_base_view& screen, const std::vector<Move>& moves);
// True when v is `ancestor` or lies inside it.
bool within(const kit::View* v, const kit::View* ancestor);

}  // namespace picker_motion
