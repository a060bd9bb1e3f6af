#pragma once
// The crop steps' and the older photo flow's interface pictures: their buttons, bars, the
// tooltip and the slider bubble, at the sizes of the frames they are shown in.
#include <functional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace resgen {

// Centred bold white text in a box; false when nothing could be laid out.
using CropTextPainter =
    std::function<bool(cairo_t*, const std::string& text, double px, double x, double y, double w, double h)>;

struct CropRecipe {
    std::string name;
    int width = 0;
    int height = 0;
    bool opaque = false;
    std::function<bool(cairo_t*)> painter;
};

std::vector<CropRecipe> cropRecipes(const CropTextPainter& text);

}  // namespace resgen
