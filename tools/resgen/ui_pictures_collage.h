#pragma once
// The collage screen's pictures: its tabs, the shake buttons and hint, the free collage's
// arrows, the background strip's none cell and the ten collage backgrounds.
#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

namespace resgen {

struct CollageRecipe {
    std::string name;
    int width, height;
    bool opaque;
    std::function<bool(cairo_t*)> painter;  // false when it could not draw
};

std::vector<CollageRecipe> collageRecipes();

// Collage background n (0-9) on a w x h surface; the bundle's are 480 x 640, and the strip's
// swatches are the same drawing made small.
constexpr int kCollageBackgroundWidth = 480, kCollageBackgroundHeight = 640;
void drawCollageBackground(cairo_t* cr, int n, double w, double h);

}  // namespace resgen
