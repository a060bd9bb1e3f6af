#pragma once
// The restaurant detail pages' pictures: the toolbar and header icons, the pressed row, the
// fact-row line and the work page's strips and photo frame.
#include <functional>
#include <string>
#include <vector>

#include <cairo.h>

namespace resgen {

struct DetailPictureRecipe {
    std::string name;
    int width, height;
    bool opaque;
    std::function<bool(cairo_t*)> painter;
};

std::vector<DetailPictureRecipe> detailPictureRecipes();

}  // namespace resgen
