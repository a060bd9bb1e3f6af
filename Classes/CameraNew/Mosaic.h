#pragma once
// One photo tile of the splice column. With its user interaction on, a drag lifts it out of
// the column, pushes each neighbour it passes into the vacated slot (a 21-tick animation),
// scrolls the column when the finger nears its top or bottom edge, and drops it into its new
// slot. The tile array is shared by all tiles of a column and by the column's owner; the
// tile reorders it. Main thread only; both timers stop when the tile goes.
#include <memory>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/ImageView.h"

namespace kit {
class ScrollView;
}

class Mosaic : public kit::ImageView {
public:
    using TileArray = std::vector<std::shared_ptr<kit::ImageView>>;

    static constexpr double kTick = 0.01;      // seconds between timer ticks
    static constexpr int kSwapSteps = 20;      // the neighbour moves on ticks 1..20, settles on 21
    static constexpr double kSwapStep = 0.05;  // of the dragged tile's height per tick
    static constexpr double kScrollStep = 3;
    static constexpr double kGap = 5;
    static constexpr int kNearTiles = 20;

    explicit Mosaic(const kit::Rect& frame);
    ~Mosaic() override;

    // The column (not owned).
    void setSuperView(const std::shared_ptr<kit::ScrollView>& column) { scrollView = column; }
    // The column's tile array (not owned): its heights and this tile's place in it.
    void setImageArray(const std::shared_ptr<TileArray>& tiles);
    void setIndex(int index) { selfIndex = index; }
    void replaceObject(Mosaic*, int*, int*) {}

    // Timer actions.
    void playReplace();
    void playScroll();

    void touchesBegan(const kit::Touches& touches, const kit::Event& event) override;
    void touchesMoved(const kit::Touches& touches, const kit::Event& event) override;
    void touchesEnded(const kit::Touches& touches, const kit::Event& event) override;
    // A cancelled drag drops the tile as a lifted finger does.
    void touchesCancelled(const kit::Touches& touches, const kit::Event& event) override;

    // State the tests read.
    int index() const { return selfIndex; }
    kit::Point homeSlot() const { return startPt; }
    double trackedCenterY() const { return MosaicCenterY; }
    double scrollOffset() const { return scrollOffsetY; }
    double allHeight() const { return imageAllHeight; }
    bool isSwapping() const { return bool(replaceTimer); }
    bool isAutoScrolling() const { return bool(playScrollTimer); }
    bool isScrollingUp() const { return isScrollUp; }
    const std::vector<double>& tops() const { return imageArrayY; }
    double edgeTop() const { return viewStartY; }
    double edgeBottom() const { return viewEndY; }

private:
    Mosaic* tileAt(int index) const;
    void startSwap(Mosaic* neighbour, bool down);
    void startScroll(bool up);
    void stopSwap();
    void stopScroll();
    void drop();

    bool isScrollUp = false;
    bool isDown = false;
    double MosaicCenterY = 0;
    double scrollOffsetY = 0;
    double viewStartY = 40;
    double viewEndY = 360;
    double imageAllHeight = 0;
    int selfIndex = 0;
    int playIndex = 0;
    kit::Point startPt;
    std::weak_ptr<TileArray> imageArray;
    std::vector<double> imageArrayY;
    std::shared_ptr<kit::Timer> replaceTimer;
    std::shared_ptr<kit::Timer> playScrollTimer;
    std::weak_ptr<kit::ScrollView> scrollView;
    std::weak_ptr<Mosaic> replaceObj;
};
