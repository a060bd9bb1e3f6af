#pragma once
// The pictures of the editor's strips and of its colour, frame and decoration tools.
#include <functional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace resgen {

struct StripPictureRecipe {
    std::string name;
    int width, height;
    bool opaque;
    std::function<bool(cairo_t*)> painter;
};

std::vector<StripPictureRecipe> stripToolRecipes();

}  // namespace resgen
