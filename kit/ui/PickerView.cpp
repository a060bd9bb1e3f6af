/*
 * Keeps one row count and one selected row per component, both filled from the data source.
 * Titles, row heights and widths come from the delegate. Taps become row offsets from the vertical
 * centre and go through userSelectRow, which clamps the row and notifies the delegate. selectRow
 * clamps the same way but tells no one.
 */
#include "kit/ui/PickerView.h"

#include <algorithm>
#include <cmath>

#include "kit/ui/Label.h"

namespace kit {

double PickerViewDelegate::pickerViewWidthForComponent(PickerView* p, int) {
    int n = std::max(1, p->numberOfComponents());
    // Splits the bounds, minus a 10-point margin on each side, evenly: for example, 320 points
    // wide with 3 components gives 100 each.
    return (p->bounds().width() - 20) / n;
}

PickerView::PickerView(const Rect& frame) : View(frame) { setBackgroundColor(Color::white()); }

int PickerView::numberOfRowsInComponent(int c) const { return c >= 0 && c < int(rows_.size()) ? rows_[size_t(c)] : 0; }

int PickerView::selectedRowInComponent(int c) const {
    // Also returns -1 for a component that is out of range.
    if (c < 0 || c >= int(selected_.size()) || rows_[size_t(c)] == 0) return -1;
    return selected_[size_t(c)];
}

double PickerView::rowHeightForComponent(int c) {
    auto d = delegate_.lock();
    return d ? d->pickerViewRowHeightForComponent(this, c) : 44;
}

void PickerView::reloadAllComponents() {
    auto ds = dataSource_.lock();
    int n = ds ? std::max(0, ds->numberOfComponentsInPickerView(this)) : 0;
    // assign zeroes every row count, while resize keeps the old selections of surviving components
    // so that reloadComponent can clamp them.
    rows_.assign(size_t(n), 0);
    selected_.resize(size_t(n), 0);
    for (int c = 0; c < n; ++c) reloadComponent(c);
    setNeedsDisplay();
}

void PickerView::reloadComponent(int c) {
    auto ds = dataSource_.lock();
    if (!ds || c < 0 || c >= int(rows_.size())) return;
    rows_[size_t(c)] = std::max(0, ds->pickerViewNumberOfRowsInComponent(this, c));
    // The selection stays on its row when it still exists, like the platform.
    selected_[size_t(c)] = std::clamp(selected_[size_t(c)], 0, std::max(0, rows_[size_t(c)] - 1));
    setNeedsDisplay();
}

void PickerView::selectRow(int row, int c, bool) {
    if (c < 0 || c >= int(rows_.size()) || rows_[size_t(c)] == 0) return;
    selected_[size_t(c)] = std::clamp(row, 0, rows_[size_t(c)] - 1);
    setNeedsDisplay();
}

void PickerView::userSelectRow(int row, int c) {
    if (c < 0 || c >= int(rows_.size()) || rows_[size_t(c)] == 0) return;
    selectRow(row, c, true);
    // Holds a strong reference for the length of the delegate call, which receives the clamped
    // row.
    auto keep = self();
    if (auto d = delegate_.lock()) d->pickerViewDidSelectRow(this, selected_[size_t(c)], c);
}

std::string PickerView::titleForRow(int row, int c) {
    auto d = delegate_.lock();
    if (!d) return {};
    if (auto t = d->pickerViewTitleForRow(this, row, c)) return *t;
    // Without a title, falls back to the view's first visible text, then to the first text of the
    // earliest subview that has any.
    if (auto v = d->pickerViewViewForRow(this, row, c, nullptr)) {
        auto texts = v->visibleTexts();
        if (!texts.empty()) return texts.front();
        for (auto& s : v->subviews())
            for (auto& t : s->visibleTexts()) return t;
    }
    return {};
}

int PickerView::componentAt(Point p) {
    auto d = delegate_.lock();
    double x = 10;
    for (int c = 0; c < numberOfComponents(); ++c) {
        // Walks from x 10 with the same widths the default delegate gives, so a point in either
        // side margin returns -1.
        double w = d ? d->pickerViewWidthForComponent(this, c) : (bounds().width() - 20) / std::max(1, numberOfComponents());
        if (p.x >= x && p.x < x + w) return c;
        x += w;
    }
    return -1;
}

void PickerView::touchesEnded(const Touches& t, const Event&) {
    if (t.empty()) return;
    Point p = t.front()->locationInView(this);
    int c = componentAt(p);
    if (c < 0 || rows_[size_t(c)] == 0) return;
    double h = rowHeightForComponent(c);
    if (h <= 0) return;
    // Rows are counted from the vertical centre. For example, with height 216 and rows 44 high, a
    // tap at y 200 gives (200 - 108) / 44 ≈ 2.09, which rounds to 2 rows further on.
    int delta = int(std::lround((p.y - bounds().height() / 2) / h));
    if (delta == 0) return;
    userSelectRow(selected_[size_t(c)] + delta, c);
}

std::vector<std::string> PickerView::visibleTexts() const {
    // The selected row of each wheel (what a person reads on the selection line).
    std::vector<std::string> out;
    // The cast is needed because titleForRow is not const.
    auto self = const_cast<PickerView*>(this);
    for (int c = 0; c < numberOfComponents(); ++c) {
        if (rows_[size_t(c)] == 0) continue;
        std::string t = self->titleForRow(selected_[size_t(c)], c);
        if (!t.empty()) out.push_back(t);
    }
    return out;
}

}  // namespace kit
