#pragma once
// Drawing over a pixel buffer with Core Graphics behaviour: origin at the bottom left, a
// current transform (CTM) and graphics state with save/restore, a current path that is
// transformed as it is built, fills and strokes, clips to paths and masks, blend modes,
// gradients, shadows and pictures. The buffer keeps the context's format byte for byte;
// every conversion to and from the drawing engine is our own exact code.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "kit/graphics/Color.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/Path.h"

namespace kit {

enum class BlendMode {
    Normal,  // source over
    Multiply,
    Screen,
    Overlay,
    Darken,
    Lighten,
    Clear,
    Copy,
    SourceIn,
    SourceOut,
    SourceAtop,
    DestinationOver,
    DestinationIn,
    DestinationOut,
    DestinationAtop,
    XOR,
    PlusLighter,
};

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
enum class FillRule { Winding, EvenOdd };
enum class InterpolationQuality { Default, None, Low, Medium, High };

// Which ends of a gradient extend past its first and last stop.
namespace GradientDrawing {
enum : unsigned { DrawsBeforeStartLocation = 1u << 0, DrawsAfterEndLocation = 1u << 1 };
}

struct Gradient {
    std::vector<Color> colors;
    std::vector<double> locations;  // 0..1, one per colour; empty: evenly spread
};

class BitmapContext {
public:
    // Over its own zero-filled memory. Formats: RGBA premultiplied-last, ARGB premultiplied-
    // first, ARGB skip-first (any byte order), 8-bit alpha only. nullptr when refused.
    static std::unique_ptr<BitmapContext> create(int width, int height, const PixelFormat& format = {});
    // Over caller memory (height x bytesPerRow bytes) that must outlive the context.
    static std::unique_ptr<BitmapContext> create(uint8_t* data, int width, int height, const PixelFormat& format);
    ~BitmapContext();
    BitmapContext(const BitmapContext&) = delete;
    BitmapContext& operator=(const BitmapContext&) = delete;

    int width() const;
    int height() const;
    const PixelFormat& format() const;
    size_t bytesPerRow() const;
    uint8_t* data();
    const uint8_t* data() const;
    // A copy of the pixels as a picture with the context's format.
    ImagePtr makeImage(double scale = 1.0, ImageOrientation orientation = ImageOrientation::Up) const;

    // Graphics state.
    void saveGState();
    void restoreGState();  // ignored without a matching save
    void translateCTM(double tx, double ty);
    void scaleCTM(double sx, double sy);
    void rotateCTM(double radians);
    void concatCTM(const AffineTransform& t);
    AffineTransform getCTM() const;
    // Where the user space was when the context was made; shadow offsets and blur are in it.
    AffineTransform baseCTM() const;
    void setBaseCTM(const AffineTransform& t);  // also resets the CTM to it
    void setFillColor(const Color& c);
    void setStrokeColor(const Color& c);
    const Color& fillColor() const;
    const Color& strokeColor() const;
    void setLineWidth(double w);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setMiterLimit(double limit);
    void setLineDash(double phase, std::vector<double> lengths);
    void setAlpha(double a);
    void setBlendMode(BlendMode mode);
    BlendMode blendMode() const;
    // Shadow of everything drawn after; offset and blur in the base space. No colour given:
    // black at one third alpha. A clear colour (or setShadow off) turns it off.
    void setShadow(Size offset, double blur, std::optional<Color> color = std::nullopt);
    void clearShadow();
    void setInterpolationQuality(InterpolationQuality q);
    void setShouldAntialias(bool on);

    // The current path, in user space (transformed by the CTM as it is built).
    void beginPath();
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
    void quadCurveTo(double cx, double cy, double x, double y);
    void closePath();
    void addRect(const Rect& r);
    void addEllipseInRect(const Rect& r);
    void addArc(double x, double y, double radius, double startAngle, double endAngle, bool clockwise);
    void addArcToPoint(double x1, double y1, double x2, double y2, double radius);
    void addPath(const Path& p);
    bool isPathEmpty() const;
    std::optional<Point> pathCurrentPoint() const;

    // Painting; each consumes the current path.
    void fillPath(FillRule rule = FillRule::Winding);
    void eoFillPath() { fillPath(FillRule::EvenOdd); }
    void strokePath();
    void fillRect(const Rect& r);
    void strokeRect(const Rect& r);
    void fillEllipseInRect(const Rect& r);
    void strokeEllipseInRect(const Rect& r);
    // Fills or strokes a user-space path, leaving the current path alone.
    void fill(const Path& path, FillRule rule = FillRule::Winding);
    void stroke(const Path& path);
    // Makes the rect transparent (opaque black without alpha), ignoring blend mode and shadow.
    void clearRect(const Rect& r);

    // Clipping narrows until the state is restored.
    void clip(FillRule rule = FillRule::Winding);
    void eoClip() { clip(FillRule::EvenOdd); }
    void clipToRect(const Rect& r);
    // The picture drawn into the rect (as drawImage does) gives each pixel's coverage: its
    // alpha, or its grey level when it has no alpha. Nothing shows outside the rect.
    void clipToMask(const Rect& r, const ImagePtr& mask);
    Rect clipBoundingBox() const;

    void drawLinearGradient(const Gradient& g, Point start, Point end, unsigned options);
    void drawRadialGradient(const Gradient& g, Point startCenter, double startRadius, Point endCenter,
                            double endRadius, unsigned options);

    // The bitmap as stored, its first row at the top of the rect in a y-up space; the
    // orientation label is not applied.
    void drawImage(const Rect& r, const ImagePtr& image);
    // The picture as its orientation shows it, upright in a y-down user space (what a
    // top-left image context or a view draws with).
    void drawImageOriented(const Rect& r, const ImagePtr& image);

    struct Impl;

private:
    explicit BitmapContext(std::unique_ptr<Impl> d);
    std::unique_ptr<Impl> d_;
};

}  // namespace kit
