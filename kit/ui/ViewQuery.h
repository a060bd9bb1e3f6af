#pragma once
// Finding views as a person sees them (the script host and the window host use these).
#include <string>
#include <vector>

#include "kit/graphics/Geometry.h"

namespace kit {

class View;
class Window;

// Not hidden and not transparent all the way up, and in a window.
bool isShown(const View* v);
// Shown views under root whose own text is exactly `text`, in tree order (top-most last).
std::vector<View*> shownViewsWithText(View* root, const std::string& text);
// Every text shown under root, in tree order.
std::vector<std::string> shownTexts(View* root);
// The window point a finger would press for the view: the centre of its part inside
// the window; nothing when the view is not there or something else covers that point.
bool tapPointFor(const View* v, Point& out);

}  // namespace kit
