/*
 * Draws a row of equal text segments with a red selected title and line, and maps touches to
 * segments through tabRect_'s width; a touch on another segment selects it, redraws and tells the
 * delegate.
 */
#include "Classes/widgets/DRNButtonBar.h"

#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/Image.h"

using namespace kit;

namespace {
const Color kBackground = Color::fromWords(254, 253, 248);
const Color kSelected = Color::fromWords(199, 44, 48);
const Color kOther = Color::fromWords(102, 102, 102);
const Color kBottomLine = Color::fromWords(232, 225, 202);
}  // namespace

DRNButtonBar::DRNButtonBar(std::vector<std::string> items, std::weak_ptr<DRNButtonBarDelegate> delegate,
                           const Rect& frame)
    : View(frame), btns_(std::move(items)), tabRect_(frame), delegate_(std::move(delegate)) {
    setBackgroundColor(kBackground);
}

// With no titles, draw and segmentForTouchAt do nothing until setBtns.
DRNButtonBar::DRNButtonBar(const Rect& frame) : View(frame) { setBackgroundColor(Color::clear()); }

void DRNButtonBar::setSelectedIndex(int i) {
    selectedIndex_ = i;
    setNeedsDisplay();
}

void DRNButtonBar::draw(BitmapContext& ctx, const Rect&) {
    const int n = int(btns_.size());
    if (n < 1) return;
    Rect r = bounds();
    // Segment width: 320 points and 4 titles give 80.
    const double s = r.width() / n;
    const double b = r.maxY();
    const double x0 = r.x();
    if (selectedIndex_ >= 0 && selectedIndex_ < n) {
        ctx.setFillColor(kSelected);
        ctx.fillRect(Rect(x0 + s * selectedIndex_, b - 2, s, 1));
    }
    ctx.setFillColor(kBottomLine);
    for (int j = 0; j < n; ++j) ctx.fillRect(Rect(x0 + s * j, b - 1, s, 1));

    auto drawTitle = [&](int k, const Color& c) {
        const std::string& t = btns_[size_t(k)];
        Size ts = measureText(t, font_);
        ctx.setFillColor(c);
        // Centered in the bottom 40 points, raised 2.
        drawText(ctx, t, Point{x0 + s * k + (s - ts.width) / 2, (b - 40) + (40 - ts.height) / 2 - 2}, font_);
    };
    if (selectedIndex_ >= 0 && selectedIndex_ < n) drawTitle(selectedIndex_, kSelected);
    for (int k = 0; k < n; ++k) {
        if (k != selectedIndex_) drawTitle(k, kOther);
    }

    if (withSeparator_ && n >= 2) {
        if (ImagePtr sep = Image::named(kSeparatorName)) {
            Size is = sep->size();
            for (int j = 1; j < n; ++j)
                ctx.drawImageOriented(Rect(x0 + s * j, r.height() - is.height / 2, is.width / 2, is.height / 2), sep);
        }
    }
}

int DRNButtonBar::segmentForTouchAt(Point p) const {
    const int n = int(btns_.size());
    if (n < 1) return -1;
    // Widths come from tabRect_, not bounds: a plain bar's empty tabRect_ hits nothing until
    // setTabRect. With 320 and 4 titles, segment 1 covers x 90 to 170.
    const double c = tabRect_.width() / n;
    const double h = frame().height();
    for (int i = 0; i < n; ++i) {
        // Touching the selected segment sends nothing.
        if (i == selectedIndex_) continue;
        if (Rect(10 + c * i, h - 40, c, 40).contains(p)) return i;
    }
    return -1;
}

void DRNButtonBar::touchesBegan(const Touches& touches, const Event&) {
    if (touches.empty()) return;
    int i = segmentForTouchAt(touches.front()->locationInView(this));
    if (i < 0) return;
    // Keeps the bar alive while the delegate runs.
    auto keep = weak_from_this().lock();
    selectedIndex_ = i;
    setNeedsDisplay();
    if (auto d = delegate_.lock()) d->valueChange(this);
}

void DRNButtonBar::touchesMoved(const Touches&, const Event&) {}

void DRNButtonBar::touchesEnded(const Touches&, const Event&) {}
