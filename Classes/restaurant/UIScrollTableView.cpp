/*
 * Lays out a horizontal strip of equal-width columns and recycles a small set of column views,
 * held in cellViewDic_ by column. reloadScrollView sizes the content and, when the live count has
 * changed, asks the data source afresh for columns 0 to n-1. scrollViewDidScroll watches which
 * column the offset has reached and, with isMove_ set, asks for the column just beyond the live
 * range. During that request, dequeueReusableCellWithIndex hands over the view from the far end of
 * the range. firstIndex_ and lastIndex_ bound the live range, and lastOffsetX_ gives the scroll
 * direction.
 */
#include "Classes/restaurant/UIScrollTableView.h"

#include <algorithm>
#include <cmath>

using namespace kit;

UIScrollTableView::UIScrollTableView(const Rect& frame) : ScrollView(frame) {
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
}

int UIScrollTableView::getCellNumberOfColumn() const {
    auto d = custScrollDelegate_.lock();
    // Without a data source the count is 0, and a negative answer is clamped to 0.
    return d ? std::max(0, d->numberOfColumnInScrollView(const_cast<UIScrollTableView*>(this))) : 0;
}

double UIScrollTableView::getCellWidthAtIndex(int index) const {
    auto d = custScrollDelegate_.lock();
    return d ? d->scrollTableViewWidthForColumnIndex(const_cast<UIScrollTableView*>(this), index) : 0;
}

ViewPtr UIScrollTableView::getCellViewAtIndex(int index) {
    auto d = custScrollDelegate_.lock();
    return d ? d->scrollTableViewCellForColumbAtIndex(this, index) : nullptr;
}

int UIScrollTableView::getCellNumberForScreen() const {
    const int c = getCellNumberOfColumn();
    const double w = getCellWidthAtIndex(0);
    if (c == 0 || !(w > 0)) return 0;
    const int fit = int(frame().width() / w);
    // For a 320-point frame and 250-point columns, fit is 1 and is raised to 3, so ten columns
    // give 3 live views while two columns give 2.
    return std::min(c, std::max(3, fit));
}

void UIScrollTableView::place(const ViewPtr& v, int column, double w) {
    if (!v) return;
    v->setFrame(Rect(w * column, 0, w, frame().height()));
    if (v->parent() != this) addSubview(v);
}

void UIScrollTableView::reloadScrollView() {
    const double w = getCellWidthAtIndex(0);
    const int c = getCellNumberOfColumn();
    const int n = getCellNumberForScreen();
    // The content width is the column width times the count, floored. Anything that would not
    // exceed the frame becomes the frame plus 10, so the strip can still move. For one 250-point
    // column in a 320-point frame, that gives 330. isMore_ adds 70 points.
    double width = std::floor(std::max(0.0, w) * c);
    if (width <= frame().width()) width = std::floor(frame().width() + 10);
    setContentSize(Size(width + (isMore_ ? 70 : 0), frame().height()));
    // A refresh goes back to the start and drops every held view and page marker before the
    // rebuild below.
    if (isRefresh_) {
        setContentOffset(Point(0, 0), true);
        for (auto& [k, v] : cellViewDic_) v->removeFromSuperview();
        cellViewDic_.clear();
        isRefresh_ = false;
        lastOffsetX_ = 0;
        leftLastPage_ = rightLastPage_ = 0;
    }
    // With the live set complete, each live column is asked for again. isMove_ is false, so
    // dequeue hands back the view held at that column to be refilled in place.
    if (n > 0 && int(cellViewDic_.size()) == n) {
        isMove_ = false;
        for (int i = firstIndex_; i <= lastIndex_; ++i) getCellViewAtIndex(i);
        return;
    }
    // A changed column count starts over: the held views may not fit the new count.
    for (auto& [k, v] : cellViewDic_) v->removeFromSuperview();
    cellViewDic_.clear();
    isMove_ = false;
    firstIndex_ = 0;
    lastIndex_ = n - 1;
    for (int i = 0; i < n; ++i) {
        ViewPtr v = getCellViewAtIndex(i);
        if (!v) continue;
        cellViewDic_[i] = v;
        if (n == 1) {
            // A single column is centred within 320 points, not placed at x 0.
            v->setFrame(Rect((320 - w) / 2, 0, w, frame().height()));
            if (v->parent() != this) addSubview(v);
        } else {
            place(v, i, w);
        }
    }
}

ViewPtr UIScrollTableView::dequeueReusableCellWithIndex(int index) {
    const int n = getCellNumberForScreen();
    // Nothing is handed out for reuse until the live set is complete.
    if (n == 0 || int(cellViewDic_.size()) != n) return nullptr;
    if (!isMove_) {
        auto it = cellViewDic_.find(index);
        return it == cellViewDic_.end() ? nullptr : it->second;
    }
    const double x = contentOffset().x;
    int from;
    // When the offset has grown, the view of the leftmost live column is handed over and the range
    // shifts one column right. When it has shrunk, the rightmost view goes and the range shifts
    // left.
    if (x > lastOffsetX_) {
        from = firstIndex_;
        ++firstIndex_;
        ++lastIndex_;
    } else if (x < lastOffsetX_) {
        from = lastIndex_;
        --firstIndex_;
        --lastIndex_;
    } else {
        return nullptr;
    }
    auto it = cellViewDic_.find(from);
    if (it == cellViewDic_.end()) return nullptr;
    ViewPtr v = it->second;
    cellViewDic_.erase(it);
    // The handed-over view is re-keyed under the column now asking for it.
    cellViewDic_[index] = v;
    return v;
}

void UIScrollTableView::scrollViewDidScroll() {
    const double w = getCellWidthAtIndex(0);
    const double x = contentOffset().x;
    if (!(w > 0)) {
        lastOffsetX_ = x;
        return;
    }
    const double c = getCellNumberOfColumn();
    // p is the column whose midpoint the offset has passed: with 250-point columns and x 400,
    // floor(275/250)+1 gives 2.
    const int p = int(std::floor((x - w / 2) / w) + 1);
    if (x > lastOffsetX_) {
        // This fires once per page, from page 2 up to c-2, so the first and last columns never
        // trigger a move.
        if (p != rightLastPage_ && p != leftLastPage_ && p >= 2 && p <= c - 2) {
            isMove_ = true;
            // The argument uses the old lastIndex_. Dequeue then moves lastIndex_ up by one, so
            // place puts the reused view at the new column.
            ViewPtr v = getCellViewAtIndex(lastIndex_ + 1);
            place(v, lastIndex_, w);
            rightLastPage_ = p;
            --leftLastPage_;
        }
    } else if (x < lastOffsetX_) {
        if (p != leftLastPage_ && p != rightLastPage_ && p >= 1 && p < c - 2 && firstIndex_ >= 1) {
            isMove_ = true;
            // Same as the right-hand case, mirrored: dequeue lowers firstIndex_ by one before
            // place reads it.
            ViewPtr v = getCellViewAtIndex(firstIndex_ - 1);
            place(v, firstIndex_, w);
            leftLastPage_ = p;
            --rightLastPage_;
        }
    }
    // isMove_ is cleared again, so later requests outside scrolling get the view held at their own
    // column.
    isMove_ = false;
    lastOffsetX_ = x;
}
