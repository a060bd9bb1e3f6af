/*
 * Fills the rect it is asked to draw with white, its corners rounded by kRadius. The path starts
 * at the left middle and arcs through each corner toward the next side's middle.
 */
#include "Classes/widgets/RoundCornerView.h"

#include "kit/graphics/BitmapContext.h"

using namespace kit;

RoundCornerView::RoundCornerView(const Rect& frame) : View(frame) {}

void RoundCornerView::draw(BitmapContext& ctx, const Rect& rect) {
    double minx = rect.minX(), midx = rect.midX(), maxx = rect.maxX();
    double miny = rect.minY(), midy = rect.midY(), maxy = rect.maxY();
    ctx.setFillColor(Color::white());
    ctx.beginPath();
    ctx.moveTo(minx, midy);
    ctx.addArcToPoint(minx, miny, midx, miny, kRadius);
    ctx.addArcToPoint(maxx, miny, maxx, midy, kRadius);
    ctx.addArcToPoint(maxx, maxy, midx, maxy, kRadius);
    ctx.addArcToPoint(minx, maxy, minx, midy, kRadius);
    ctx.closePath();
    ctx.fillPath();
}
