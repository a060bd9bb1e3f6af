#pragma once
// The one maker of the pack managers' strips: the frame strip, the editor's decoration grid
// and the collage backgrounds' strip, each built as its manager orders. Installed at
// start-up; installing again changes nothing.
#include <memory>

#include "Classes/down_load_code/material_strip.h"

namespace material_strips {

std::shared_ptr<material_strip> makeStrip(const material_strip_order& order);
void installStrips();

}  // namespace material_strips
