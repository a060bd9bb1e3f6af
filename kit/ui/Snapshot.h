#pragma once
// Renders a view tree to a picture: backgrounds, corners, borders, then each view's own
// drawing, then its subviews, front-most last.
#include <string>

#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/Image.h"

namespace kit {

class View;

// The view's bounds at the scale (the screen's 2 by default); nullptr for an empty view.
ImagePtr snapshot(View* view, double scale = 2.0);
// The same, written as a PNG file (atomically); false on failure.
bool writeSnapshot(View* view, const std::string& path, double scale = 2.0);
// Draws a view and its subviews into a context whose user space is the view's superview
// coordinates, y down (the renderer the snapshot and the window host share).
void renderView(BitmapContext& ctx, View* view, double parentAlpha = 1.0, bool isRoot = false);

// A picture stretched into a rect keeping its caps (see stretchableImage).
void drawStretchedImage(BitmapContext& ctx, const ImagePtr& image, const Rect& rect);

}  // namespace kit
