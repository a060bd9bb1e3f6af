#pragma once
// The current drawing context of each thread, as a stack: image contexts (top-left origin,
// y down, in points at a scale) and contexts pushed for drawing (views). Threads never see
// each other's stacks.
#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

namespace kit {

class ImageContext {
public:
    // A transparent (or opaque black) context of size x scale pixels, rounded up. A scale
    // of 0 or less is the screen's (1). A size without pixels makes no context: current()
    // stays null until the matching end().
    static void begin(Size size, bool opaque = false, double scale = 1.0);
    // The top of this thread's stack; null when empty.
    static BitmapContext* current();
    // The top image context's pixels at its scale; null when the top is not an image context.
    static ImagePtr image();
    static void end();  // ignored when the stack holds no image context on top

    // Draws into a context that someone else owns until pop().
    static void push(BitmapContext& ctx);
    static void pop();

    // What the platform's picture drawing does in the current context (nothing without one):
    // the picture as its orientation shows it, filling rect in the y-down user space.
    static void drawImage(const ImagePtr& image, const Rect& rect, BlendMode mode = BlendMode::Normal,
                          double alpha = 1.0);
    // At its size in points, its top-left at p.
    static void drawImageAtPoint(const ImagePtr& image, Point p);
};

// Makes the RAII form of begin/end: the context ends when the guard goes.
class ImageContextScope {
public:
    ImageContextScope(Size size, bool opaque = false, double scale = 1.0) { ImageContext::begin(size, opaque, scale); }
    ~ImageContextScope() { ImageContext::end(); }
    ImageContextScope(const ImageContextScope&) = delete;
    ImageContextScope& operator=(const ImageContextScope&) = delete;
    BitmapContext* context() const { return ImageContext::current(); }
    ImagePtr image() const { return ImageContext::image(); }
};

}  // namespace kit
