#pragma once
// Square tiles in rows of a fixed number of columns, each tile in a holder view of its
// own; every relayout is animated, a tile can be flipped to another view, and a tile can
// redraw with its eight neighbours.
#include <memory>
#include <string>
#include <vector>

#include "kit/graphics/Image.h"
#include "kit/ui/Control.h"

namespace kit {
class BitmapContext;
}

class QVTile : public kit::Control {
public:
    explicit QVTile(const kit::Rect& frame = {});

    const kit::ImagePtr& image() const { return image_; }
    void setImage(kit::ImagePtr i) { image_ = std::move(i); setNeedsDisplay(); }
    const std::string& title() const { return title_; }
    void setTitle(std::string t) { title_ = std::move(t); setNeedsDisplay(); }

    void draw(kit::BitmapContext& ctx, const kit::Rect& rect) override;
    void drawTextInContext(kit::BitmapContext& ctx);

    // Touches go to the holder; a single tap sends touch-up-inside.
    void touchesBegan(const kit::Touches& touches, const kit::Event& event) override;
    void touchesMoved(const kit::Touches& touches, const kit::Event& event) override;
    void touchesEnded(const kit::Touches& touches, const kit::Event& event) override;

private:
    kit::ImagePtr image_;
    std::string title_;
};

using QVTilePtr = std::shared_ptr<QVTile>;

class QVGridView : public kit::View {
public:
    explicit QVGridView(const kit::Rect& frame = {});
    ~QVGridView() override;

    unsigned numberOfColumns() const { return numberOfColumns_; }
    void setNumberOfColumns(unsigned n) { numberOfColumns_ = n; setNeedsLayout(); }
    double columnWidth() const;

    void addTile(const QVTilePtr& tile);
    void removeAllTiles();
    const std::vector<QVTilePtr>& tiles() const { return tiles_; }
    QVTilePtr tileOrNilAtIndex(long index) const;
    QVTilePtr leftNeighborOfTile(const QVTile* tile) const;
    QVTilePtr rightNeighborOfTile(const QVTile* tile) const;
    void redrawAllTiles();
    void redrawNeighborsAndTile(const QVTile* tile);
    // Replaces a view by another inside the first one's holder, in a one-second transition.
    void flipView(kit::View* view, const kit::ViewPtr& revealView, unsigned transition);

    void layoutSubviews() override;

private:
    long indexOfTile(const QVTile* tile) const;
    unsigned numberOfColumns_ = 3;
    std::vector<QVTilePtr> tiles_;
};
