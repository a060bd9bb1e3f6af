#pragma once
// The demo service's pictures as PNG bytes, drawn with the bundle generators' artwork, so the
// downloads look like the built-in items. Same bytes on every run.
#include <functional>
#include <string>

typedef struct _cairo cairo_t;

namespace razoz::devserver {

// Empty when the picture could not be drawn or encoded.
std::string paintPng(int width, int height, const std::function<bool(cairo_t*)>& painter);

}  // namespace razoz::devserver
