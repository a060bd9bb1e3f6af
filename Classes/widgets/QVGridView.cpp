/*
 * Tiles laid out and drawn as a square grid. Each tile is added inside a holder view of its own;
 * tiles_ keeps the tiles in the order they were added, which is also the order of the holders in
 * subviews(), and layoutSubviews places the holders row by row in square cells of columnWidth().
 * Neighbour lookups and redraws work on tile indices. A tile sends its action on a single-tap end
 * and forwards its other touches to parent().
 */
#include "Classes/widgets/QVGridView.h"

#include <cmath>

#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/Text.h"
#include "kit/ui/Animation.h"

using namespace kit;

// --- QVTile

QVTile::QVTile(const Rect& frame) : Control(frame) {}

void QVTile::draw(BitmapContext& ctx, const Rect& rect) {
    Rect b = bounds();
    ctx.setFillColor(isSelected() ? Color::blue() : Color::yellow());
    // Fills 5 points short of the right and bottom edges, leaving a gap between cells; the colour
    // shows whether the tile is selected.
    ctx.fillRect(Rect(0, 0, b.width() - 5, b.height() - 5));
    if (image_) ctx.drawImageOriented(rect, image_);
    drawTextInContext(ctx);
}

void QVTile::drawTextInContext(BitmapContext& ctx) {
    ctx.saveGState();
    ctx.setFillColor(Color::green());
    drawText(ctx, title_, frame(), Font::boldSystemFont(16));
    ctx.restoreGState();
}

void QVTile::touchesBegan(const Touches& touches, const Event& event) {
    if (View* holder = parent()) holder->touchesBegan(touches, event);
}

void QVTile::touchesMoved(const Touches& touches, const Event& event) {
    if (View* holder = parent()) holder->touchesMoved(touches, event);
}

void QVTile::touchesEnded(const Touches& touches, const Event& event) {
    if (!touches.empty() && touches.front()->tapCount == 1) {
        // The strong reference keeps the tile alive while its action handlers run, even if one of
        // them removes it.
        auto keep = weak_from_this().lock();
        sendActionsForControlEvents(ControlEvent::TouchUpInside);
    } else if (View* holder = parent()) {
        holder->touchesEnded(touches, event);
    }
}

// --- QVGridView

QVGridView::QVGridView(const Rect& frame) : View(frame) {
    setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight |
                        Autoresizing::FlexibleTopMargin);
    setClipsToBounds(true);
    setBackgroundColor(Color::clear());
}

QVGridView::~QVGridView() { tiles_.clear(); }

double QVGridView::columnWidth() const {
    // No columns would divide by zero: one column then.
    unsigned n = numberOfColumns_ ? numberOfColumns_ : 1;
    // Floor then plus one: a width of 320 with 4 columns gives 81. Zero columns count as one.
    return std::floor(bounds().width() / n) + 1;
}

void QVGridView::addTile(const QVTilePtr& tile) {
    if (!tile) return;
    // The holder starts at the tile's frame; the next layout resets both.
    auto holder = View::make(tile->frame());
    holder->setBackgroundColor(std::nullopt);
    holder->addSubview(tile);
    addSubview(holder);
    tiles_.push_back(tile);
    setNeedsLayout();
}

void QVGridView::removeAllTiles() {
    for (const QVTilePtr& t : tiles_) {
        // Removing the holder takes the tile out with it.
        if (auto holder = t->superview()) holder->removeFromSuperview();
    }
    tiles_.clear();
}

QVTilePtr QVGridView::tileOrNilAtIndex(long index) const {
    // Out-of-range indices, negative ones included, give nullptr, so lookups at the ends of the
    // grid return nullptr instead of reading outside the vector.
    if (index < 0 || index >= long(tiles_.size())) return nullptr;
    return tiles_[size_t(index)];
}

long QVGridView::indexOfTile(const QVTile* tile) const {
    for (size_t i = 0; i < tiles_.size(); ++i)
        if (tiles_[i].get() == tile) return long(i);
    return -1;
}

// Neighbours are found by index rather than by row, so the left neighbour of a row's first tile is
// the last tile of the row above.
QVTilePtr QVGridView::leftNeighborOfTile(const QVTile* tile) const {
    long i = indexOfTile(tile);
    return i < 0 ? nullptr : tileOrNilAtIndex(i - 1);
}

QVTilePtr QVGridView::rightNeighborOfTile(const QVTile* tile) const {
    long i = indexOfTile(tile);
    return i < 0 ? nullptr : tileOrNilAtIndex(i + 1);
}

void QVGridView::redrawAllTiles() {
    for (const QVTilePtr& t : tiles_) t->setNeedsDisplay();
}

void QVGridView::redrawNeighborsAndTile(const QVTile* tile) {
    long i = indexOfTile(tile);
    if (i < 0) return;
    long c = long(numberOfColumns_);
    // The eight surrounding cells by index: with 4 columns and tile 5 these are 2, 1, 0, 4, 6, 8,
    // 9 and 10; indices out of range are skipped.
    for (long k : {i - c + 1, i - c, i - c - 1, i - 1, i + 1, i + c - 1, i + c, i + c + 1}) {
        if (QVTilePtr t = tileOrNilAtIndex(k)) t->setNeedsDisplay();
    }
    tiles_[size_t(i)]->setNeedsDisplay();
}

void QVGridView::flipView(View* view, const ViewPtr& revealView, unsigned transition) {
    if (!view || !revealView) return;
    ViewPtr holder = view->superview();
    if (!holder) return;
    // Holds the view alive across its own removeFromSuperview inside the transition block.
    ViewPtr keep = view->self();
    std::weak_ptr<View> weakSelf = self();
    ViewAnimation::transition(holder.get(), 1.0, transition, [&] {
        holder->addSubview(revealView);
        view->removeFromSuperview();
        if (auto me = weakSelf.lock()) me->setNeedsLayout();
    });
}

void QVGridView::layoutSubviews() {
    const double s = columnWidth();
    // Same zero-column guard as columnWidth, so the modulo never divides by zero.
    const size_t cols = numberOfColumns_ ? numberOfColumns_ : 1;
    // Frames set between begin and commit move the holders with animation.
    ViewAnimation::beginAnimations("QVGridViewLayout");
    const auto& holders = subviews();
    for (size_t k = 0; k < holders.size(); ++k) {
        // With 3 columns, holder 7 goes to column 1, row 2, at (s, 2s).
        double col = double(k % cols), row = double(k / cols);
        holders[k]->setFrame(Rect(s * col, s * row, s, s));
        // The tile fills its holder; a holder left without subviews gets only its own frame.
        if (!holders[k]->subviews().empty()) holders[k]->subviews().front()->setFrame(Rect(0, 0, s, s));
    }
    ViewAnimation::commitAnimations();
}
