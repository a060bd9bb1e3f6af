#pragma once
// Record operations of the spare looks: the de-purple look and the mirror.
#include "VexaImage/base/VexaImage.h"

namespace vexa {

// Less saturated blues, magentas and reds. 0 for a missing or non-32-bit record.
int filterDePurple(_VexaImage* image);
// flag != 0 swaps rows y and height - 1 - y (top-bottom mirror), 0 swaps columns x and
// width - 1 - x (left-right mirror); a middle row or column stays. 0 for a missing record
// or one the library cannot walk.
int flipImage(_VexaImage* image, int flag);

}  // namespace vexa
