#pragma once
// The shake collage's ready-made layouts on the 320 x 320 canvas, by photo count (2 to 8):
// the layout the cells are first built in and the list a shake draws from, rectangle i
// holding photo i. Also the two ways a photo view is fitted to its cell.
#include <cstddef>
#include <vector>

#include "kit/graphics/Geometry.h"

namespace pintu_shake {

using Layout = std::vector<kit::Rect>;

constexpr double kCanvasSide = 320;
constexpr size_t kFewestPhotos = 2;
constexpr size_t kMostPhotos = 8;

// Nullptr for a photo count outside 2..8.
const Layout* initialLayout(size_t photos);
const std::vector<Layout>* layoutList(size_t photos);

// The size of a photo view when the cells are built: it covers the cell, cut at the sides or
// at the top and bottom. Zero for an empty photo or cell.
kit::Size buildFit(kit::Size cell, kit::Size photo);
// The size of a photo view after a layout change, from the view's current size: a cell wider
// than tall is filled across (bands may stay above and below). Zero for an empty view or cell.
kit::Size changeFit(kit::Size cell, kit::Size view);

}  // namespace pintu_shake
