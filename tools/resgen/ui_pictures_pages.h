#pragma once
// The community pages' pictures: the photo viewer's placeholders, bars and arrows, and the
// member lists' and replies' looks.
#include <functional>
#include <string>
#include <vector>

#include <cairo.h>

namespace resgen {

struct PagesPictureRecipe {
    std::string name;
    int width, height;
    bool opaque;
    std::function<bool(cairo_t*)> painter;
};

std::vector<PagesPictureRecipe> pagesPictureRecipes();

}  // namespace resgen
