/*
 * Implements table cells and the scrolling table that shows them. A cell creates its labels and
 * image view on first use inside its content view, and lays them out by style next to an accessory
 * on the right. The table asks its data source and delegate for section, header, footer and row
 * sizes and stores them in sections_, then sets the content size; layoutVisible then makes cells
 * only for rows that meet the visible bounds, reusing pooled cells by reuse identifier. A touch on
 * a cell highlights it, and the touch end goes through cellTapped and userSelectedRow to the
 * delegate's will/did select calls. The laying_ flag stops layout from running again inside
 * itself, and loaded_ makes the first layoutSubviews do a full reload.
 */
#include "kit/ui/TableView.h"

#include <algorithm>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"

namespace kit {

// --- delegate defaults

double TableViewDelegate::tableViewHeightForRowAtIndexPath(TableView* tv, const IndexPath&) { return tv->rowHeight(); }
// With a delegate set, computeGeometry asks the delegate for heights, so these defaults give the
// same result as when no delegate is set.
double TableViewDelegate::tableViewHeightForHeaderInSection(TableView* tv, int s) { return tv->defaultHeaderHeight(s); }
double TableViewDelegate::tableViewHeightForFooterInSection(TableView* tv, int s) { return tv->defaultFooterHeight(s); }

// --- cell

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    // Every cell starts 320 by 44. The content view is transparent and holds the labels and image
    // view, so layoutSubviews can narrow it to leave room for the accessory.
    setBackgroundColor(Color::white());
    contentView_ = View::make(bounds());
    contentView_->setBackgroundColor(std::nullopt);
    contentView_->setOpaque(false);
    addSubview(contentView_);
}

// The content view keeps the 320 by 44 bounds from the delegated constructor until the next
// layoutSubviews resizes it to the new frame.
TableViewCell::TableViewCell(const Rect& frame, std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setFrame(frame);
}

// Created on first call, then returned every time after. The font is 12 bold for Value2, 18 bold
// for Subtitle and Value1, and 20 bold otherwise. setNeedsLayout gives the new label a frame on
// the next layout.
Label& TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        textLabel_->setBackgroundColor(std::nullopt);
        textLabel_->setFont(Font::boldSystemFont(style_ == TableViewCellStyle::Value2 ? 12 : 20));
        if (style_ == TableViewCellStyle::Subtitle || style_ == TableViewCellStyle::Value1) textLabel_->setFont(Font::boldSystemFont(18));
        if (style_ == TableViewCellStyle::Value2) {
            textLabel_->setTextAlignment(TextAlignment::Right);
            textLabel_->setTextColor(Color::fromWords(82, 102, 145));
        }
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return *textLabel_;
}

// Default-style cells never get a detail label, so callers must check for nullptr on every call.
Label* TableViewCell::detailTextLabel() {
    if (style_ == TableViewCellStyle::Default) return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<Label>();
        detailTextLabel_->setBackgroundColor(std::nullopt);
        switch (style_) {
            case TableViewCellStyle::Value1:
                detailTextLabel_->setFont(Font::systemFont(17));
                detailTextLabel_->setTextColor(Color::fromWords(56, 84, 135));
                detailTextLabel_->setTextAlignment(TextAlignment::Right);
                break;
            case TableViewCellStyle::Value2:
                detailTextLabel_->setFont(Font::boldSystemFont(15));
                break;
            default:
                detailTextLabel_->setFont(Font::systemFont(14));
                detailTextLabel_->setTextColor(Color::gray(0.5));
                break;
        }
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_.get();
}

// Created on first call; layoutSubviews gives it a frame only while it holds an image.
ImageView& TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        contentView_->addSubview(imageView_);
        setNeedsLayout();
    }
    return *imageView_;
}

// A custom accessory view takes the place of the one made from accessoryType_; layoutSubviews
// removes the made one once this is set.
void TableViewCell::setAccessoryView(ViewPtr v) {
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(v);
    if (accessoryView_) addSubview(accessoryView_);
    setNeedsLayout();
}

// Inserted at index 0 so it stays below the content view and every other subview.
void TableViewCell::setBackgroundView(ViewPtr v) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(v);
    if (backgroundView_) insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

void TableViewCell::setSelectedBackgroundView(ViewPtr v) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(v);
    applySelectionLook();
}

// The selection look shows while the cell is selected or highlighted, unless the selection style
// is None. The selected background goes in at index 1 when a background view exists, which puts it
// above that view but below the content view.
void TableViewCell::applySelectionLook() {
    bool on = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    if (selectedBackgroundView_) {
        if (on && !selectedBackgroundView_->parent()) {
            insertSubview(selectedBackgroundView_, backgroundView_ ? 1 : 0);
            selectedBackgroundView_->setFrame(bounds());
        } else if (!on && selectedBackgroundView_->parent()) {
            selectedBackgroundView_->removeFromSuperview();
        }
    }
    if (textLabel_) textLabel_->setHighlighted(on);
    if (detailTextLabel_) detailTextLabel_->setHighlighted(on);
    if (imageView_) imageView_->setHighlighted(on);
    setNeedsDisplay();
}

// The animated flag is ignored; the look changes at once.
void TableViewCell::setSelected(bool s, bool) {
    selected_ = s;
    applySelectionLook();
}

void TableViewCell::setHighlighted(bool h, bool) {
    highlighted_ = h;
    applySelectionLook();
}

void TableViewCell::setEditing(bool e, bool) {
    editing_ = e;
    setNeedsLayout();
}

// Setting the same value again does nothing. keep holds the cell alive while the transition
// callbacks run, in case they take it out of its table. The state passed to those callbacks also
// carries the edit-control bit while the cell is editing.
void TableViewCell::setShowingDeleteConfirmation(bool showing) {
    if (showing == showingDeleteConfirmation_) return;
    auto keep = self();
    const unsigned state = (editing_ ? kStateShowingEditControlMask : 0) |
                           (showing ? kStateShowingDeleteConfirmationMask : 0);
    willTransitionToState(state);
    showingDeleteConfirmation_ = showing;
    setNeedsLayout();
    didTransitionToState(state);
}

// The accessory is chosen first because its width decides how wide the content view is. A custom
// accessory view wins. Otherwise a non-None type gets a made accessory, created once: a 29 by 31
// detail-disclosure button, or a 20 by 20 view that takes no touches. The made one is dropped when
// a custom view is set or the type goes back to None.
void TableViewCell::layoutSubviews() {
    Rect b = bounds();
    double accessoryWidth = 0;
    ViewPtr acc = accessoryView_;
    if (!acc && accessoryType_ != TableViewCellAccessoryType::None) {
        if (!madeAccessory_) {
            if (accessoryType_ == TableViewCellAccessoryType::DetailDisclosureButton) {
                auto btn = Button::withType(ButtonType::DetailDisclosure, Rect(0, 0, 29, 31));
                // The button's action holds the cell weakly. The cell owns the button through
                // madeAccessory_, so a strong capture would keep both alive forever.
                std::weak_ptr<View> weak = self();
                btn->addAction(
                    [weak] {
                        auto cell = std::static_pointer_cast<TableViewCell>(weak.lock());
                        if (!cell) return;
                        TableView* tv = cell->table();
                        if (!tv) return;
                        auto ip = tv->indexPathForCell(cell.get());
                        if (ip)
                            if (auto d = tv->delegate()) d->tableViewAccessoryButtonTappedForRowWithIndexPath(tv, *ip);
                    },
                    ControlEvent::TouchUpInside);
                madeAccessory_ = btn;
            } else {
                madeAccessory_ = View::make(Rect(0, 0, 20, 20));
                madeAccessory_->setUserInteractionEnabled(false);
            }
            addSubview(madeAccessory_);
        }
        acc = madeAccessory_;
    } else if (madeAccessory_ && (accessoryView_ || accessoryType_ == TableViewCellAccessoryType::None)) {
        madeAccessory_->removeFromSuperview();
        madeAccessory_.reset();
    }
    if (acc) {
        Rect f = acc->frame();
        // The accessory sits 10 from the right edge, centred vertically. Example: a 320-wide,
        // 44-high cell with the 29 by 31 button puts it at x 281, y 6.5, and the content view is
        // 281 wide.
        acc->setFrame(Rect(b.width() - 10 - f.width(), (b.height() - f.height()) / 2, f.width(), f.height()));
        accessoryWidth = f.width() + 10;
    }
    contentView_->setFrame(Rect(0, 0, b.width() - accessoryWidth, b.height()));
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);

    Rect c = contentView_->bounds();
    // Text starts 10 in, plus 10 for each indentation level. An image is placed 10 to the left of
    // that point, capped at the content height and centred, and the text moves right by the image
    // width. Example: level 1 with a 40-wide image puts the image at x 10 and the text at x 60.
    double x = 10 + indentationLevel_ * 10;
    if (imageView_ && imageView_->image()) {
        Size s = imageView_->image()->size();
        double h = std::min(s.height, c.height());
        imageView_->setFrame(Rect(x - 10 + (s.width > 0 ? 0 : 0), (c.height() - h) / 2, s.width, h));
        x += s.width;
    }
    double w = std::max(0.0, c.width() - x - 10);
    // Subtitle stacks the two labels in halves of the height. Value1 splits the width in two.
    // Value2 uses a fixed 67-wide title column, with the detail starting 73 in.
    switch (style_) {
        case TableViewCellStyle::Default:
            if (textLabel_) textLabel_->setFrame(Rect(x, 0, w, c.height()));
            break;
        case TableViewCellStyle::Subtitle:
            if (textLabel_) textLabel_->setFrame(Rect(x, 2, w, c.height() / 2));
            if (detailTextLabel_) detailTextLabel_->setFrame(Rect(x, c.height() / 2, w, c.height() / 2 - 2));
            break;
        case TableViewCellStyle::Value1:
            if (textLabel_) textLabel_->setFrame(Rect(x, 0, w / 2, c.height()));
            if (detailTextLabel_) detailTextLabel_->setFrame(Rect(x + w / 2, 0, w / 2, c.height()));
            break;
        case TableViewCellStyle::Value2:
            if (textLabel_) textLabel_->setFrame(Rect(x, 0, 67, c.height()));
            if (detailTextLabel_) detailTextLabel_->setFrame(Rect(x + 73, 0, std::max(0.0, w - 73), c.height()));
            break;
    }
}

// Walks up the superview chain to the nearest TableView ancestor; a cell that is not inside a
// table gets nullptr.
TableView* TableViewCell::table() const {
    for (View* s = parent(); s; s = s->parent())
        if (auto tv = dynamic_cast<TableView*>(s)) return tv;
    return nullptr;
}

// A touch on a row is also a touch on its table (and on up the responder chain), so
// tables that watch touches see the ones on their rows; the row's selection stays here.
void TableViewCell::touchesBegan(const Touches& t, const Event& e) {
    // keep holds the cell alive through the callbacks. The highlight shows only when the table
    // allows selection and the cell's selection style is not None.
    auto keep = self();
    TableView* tv = table();
    if (tv && tv->allowsSelection() && selectionStyle_ != TableViewCellSelectionStyle::None) setHighlighted(true);
    View::touchesBegan(t, e);
}

void TableViewCell::touchesEnded(const Touches& t, const Event& e) {
    auto keep = self();
    // The highlight is cleared before the tap is reported, so the cell's selected state alone
    // decides how it looks afterwards.
    setHighlighted(false);
    if (TableView* tv = table()) tv->cellTapped(this);
    // A selection that took this row off its table (even to put it back) has cancelled
    // the touch there already.
    bool cancelled = !t.empty() && t.front()->phase == TouchPhase::Cancelled;
    if (!cancelled) View::touchesEnded(t, e);
}

// A cancelled touch only clears the highlight; it selects nothing.
void TableViewCell::touchesCancelled(const Touches& t, const Event& e) {
    auto keep = self();
    setHighlighted(false);
    View::touchesCancelled(t, e);
}

// --- table

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {
    // Grouped tables get a grey-blue background and 10-point default section header and footer
    // heights; plain tables keep the header and footer heights they start with.
    setAlwaysBounceVertical(true);
    if (style == TableViewStyle::Grouped) {
        setBackgroundColor(Color::fromWords(197, 204, 212));
        sectionHeaderHeight_ = 10;
        sectionFooterHeight_ = 10;
    } else {
        setBackgroundColor(Color::white());
    }
}

TableView::~TableView() = default;

// The same object also becomes the scroll view's delegate. If d has already expired, the scroll
// view gets an empty delegate.
void TableView::setDelegate(std::weak_ptr<TableViewDelegate> d) {
    tableDelegate_ = d;
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(d.lock()));
}

void TableView::setTableHeaderView(ViewPtr v) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(v);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    // A header view moves every section and row down, so once loaded the geometry and the visible
    // cells are rebuilt.
    if (loaded_) {
        computeGeometry();
        layoutVisible();
    }
}

void TableView::setTableFooterView(ViewPtr v) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(v);
    if (tableFooterView_) addSubview(tableFooterView_);
    if (loaded_) {
        computeGeometry();
        layoutVisible();
    }
}

// In a grouped table a title makes the header 46 high, and without one it is sectionHeaderHeight_.
// In a plain table the header has sectionHeaderHeight_ only when there is a title or a view, and 0
// otherwise. Asking the delegate for the view may create a view that is then thrown away.
double TableView::defaultHeaderHeight(int section) {
    auto ds = dataSource_.lock();
    auto d = tableDelegate_.lock();
    bool hasTitle = ds && ds->tableViewTitleForHeaderInSection(this, section).has_value();
    bool hasView = d && d->tableViewViewForHeaderInSection(this, section) != nullptr;
    if (style_ == TableViewStyle::Grouped) return hasTitle ? 46 : sectionHeaderHeight_;
    return hasTitle || hasView ? sectionHeaderHeight_ : 0;
}

// Works the same way as headers, but a grouped footer with a title is 30 high.
double TableView::defaultFooterHeight(int section) {
    auto ds = dataSource_.lock();
    auto d = tableDelegate_.lock();
    bool hasTitle = ds && ds->tableViewTitleForFooterInSection(this, section).has_value();
    bool hasView = d && d->tableViewViewForFooterInSection(this, section) != nullptr;
    if (style_ == TableViewStyle::Grouped) return hasTitle ? 30 : sectionFooterHeight_;
    return hasTitle || hasView ? sectionFooterHeight_ : 0;
}

// Rebuilds sections_ from the top: table header, then each section's header, rows and footer, then
// table footer, adding up y. Old header and footer views are taken off first. Example: a 50-high
// table header, a 22-high section header and three 44-high rows give rows at 72, 116 and 160, and
// y reaches 204 before any footer.
void TableView::computeGeometry() {
    auto ds = dataSource_.lock();
    auto d = tableDelegate_.lock();
    for (auto& s : sections_) {
        if (s.header) s.header->removeFromSuperview();
        if (s.footer) s.footer->removeFromSuperview();
    }
    sections_.clear();
    double y = 0;
    if (tableHeaderView_) {
        Rect f = tableHeaderView_->frame();
        tableHeaderView_->setFrame(Rect(0, 0, bounds().width(), f.height()));
        y += f.height();
    }
    // Without a data source n is 0, so the loop body below can use ds without checking it.
    int n = ds ? std::max(0, ds->numberOfSectionsInTableView(this)) : 0;
    for (int s = 0; s < n; ++s) {
        Section sec;
        sec.top = y;
        sec.headerHeight = std::max(0.0, d ? d->tableViewHeightForHeaderInSection(this, s) : defaultHeaderHeight(s));
        sec.footerHeight = std::max(0.0, d ? d->tableViewHeightForFooterInSection(this, s) : defaultFooterHeight(s));
        // A header with positive height takes the delegate's view if there is one, and otherwise a
        // label made from the data source's title; with neither it stays empty but still takes up
        // its height.
        if (sec.headerHeight > 0) {
            sec.header = d ? d->tableViewViewForHeaderInSection(this, s) : nullptr;
            if (!sec.header) {
                if (auto title = ds->tableViewTitleForHeaderInSection(this, s)) {
                    auto l = std::make_shared<Label>();
                    l->setText(*title);
                    l->setFont(Font::boldSystemFont(style_ == TableViewStyle::Grouped ? 17 : 18));
                    l->setBackgroundColor(style_ == TableViewStyle::Plain ? std::optional<Color>(Color::fromWords(160, 170, 180))
                                                                          : std::nullopt);
                    sec.header = l;
                }
            }
        }
        y += sec.headerHeight;
        int rows = std::max(0, ds->tableViewNumberOfRowsInSection(this, s));
        for (int r = 0; r < rows; ++r) {
            double h = d ? d->tableViewHeightForRowAtIndexPath(this, IndexPath{s, r}) : rowHeight_;
            // A negative height from the delegate counts as 0, so the row tops never run
            // backwards.
            h = std::max(0.0, h);
            sec.rowTops.push_back(y);
            sec.rowHeights.push_back(h);
            y += h;
        }
        if (sec.footerHeight > 0) {
            sec.footer = d ? d->tableViewViewForFooterInSection(this, s) : nullptr;
            if (!sec.footer) {
                if (auto title = ds->tableViewTitleForFooterInSection(this, s)) {
                    auto l = std::make_shared<Label>();
                    l->setText(*title);
                    l->setFont(Font::systemFont(15));
                    l->setBackgroundColor(std::nullopt);
                    l->setTextAlignment(TextAlignment::Center);
                    sec.footer = l;
                }
            }
        }
        y += sec.footerHeight;
        double w = bounds().width();
        if (sec.header) {
            sec.header->setFrame(Rect(0, sec.top, w, sec.headerHeight));
            addSubview(sec.header);
        }
        if (sec.footer) {
            sec.footer->setFrame(Rect(0, y - sec.footerHeight, w, sec.footerHeight));
            addSubview(sec.footer);
        }
        sections_.push_back(std::move(sec));
    }
    if (tableFooterView_) {
        Rect f = tableFooterView_->frame();
        tableFooterView_->setFrame(Rect(0, y, bounds().width(), f.height()));
        y += f.height();
    }
    indexTitles_ = ds ? ds->sectionIndexTitlesForTableView(this) : std::vector<std::string>{};
    Size cs{bounds().width(), y};
    if (!(contentSize() == cs)) {
        // laying_ makes layoutVisible return at once if setting the content size calls back into
        // it before the rebuild has finished.
        laying_ = true;
        setContentSize(cs);
        laying_ = false;
    }
}

// Every visible cell goes back to the pool, so layoutVisible asks the data source again for each
// row. A selection that falls past the new row counts is dropped. The offset is clamped unless the
// user is dragging, which leaves the drag in control.
void TableView::reloadData() {
    ++reloadCount_;
    loaded_ = true;
    for (auto& [ip, cell] : visible_) enqueue(cell);
    visible_.clear();
    computeGeometry();
    if (selected_) {
        auto [s, r] = *selected_;
        if (s >= int(sections_.size()) || r >= int(sections_[size_t(s)].rowHeights.size())) selected_.reset();
    }
    // Keep the offset in range after the content shrank.
    Point o = contentOffset();
    Point c = clampedOffset(o);
    if (!isDragging() && !(c == o)) {
        laying_ = true;
        setContentOffset(c);
        laying_ = false;
    }
    layoutVisible();
}

// Cells with an empty reuse identifier are not pooled and are simply dropped. Pooled cells lose
// their selection and highlight before they can be reused.
void TableView::enqueue(const TableViewCellPtr& cell) {
    cell->removeFromSuperview();
    cell->setSelected(false);
    cell->setHighlighted(false);
    if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

// The last cell pooled is handed out first, after prepareForReuse; nullptr means the data source
// must make a new cell.
TableViewCellPtr TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = pool_.find(identifier);
    if (it == pool_.end() || it->second.empty()) return nullptr;
    auto cell = it->second.back();
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

size_t TableView::reusePoolSize(const std::string& identifier) const {
    auto it = pool_.find(identifier);
    return it == pool_.end() ? 0 : it->second.size();
}

// Does nothing before the first load or while a layout is already running. A row is wanted when it
// meets the half-open span from the offset to the offset plus the height. Example: with offset
// 100, a row at 56 that is 44 high ends exactly at 100 and is left out. want is built in ascending
// section and row order for the binary_search below.
void TableView::layoutVisible() {
    if (!loaded_ || laying_) return;
    laying_ = true;
    auto ds = dataSource_.lock();
    double top = contentOffset().y, bottom = top + bounds().height();
    std::vector<IndexPath> want;
    for (int s = 0; s < int(sections_.size()); ++s) {
        auto& sec = sections_[size_t(s)];
        for (int r = 0; r < int(sec.rowTops.size()); ++r) {
            double y = sec.rowTops[size_t(r)], h = sec.rowHeights[size_t(r)];
            if (y + h > top && y < bottom) want.push_back(IndexPath{s, r});
        }
    }
    // Rows that left go to the pool first, so the new rows can reuse them.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (!std::binary_search(want.begin(), want.end(), it->first)) {
            enqueue(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    auto d = tableDelegate_.lock();
    double w = bounds().width();
    for (auto& ip : want) {
        auto& sec = sections_[size_t(ip.section)];
        Rect f(0, sec.rowTops[size_t(ip.row)], w, sec.rowHeights[size_t(ip.row)]);
        auto it = visible_.find(ip);
        if (it != visible_.end()) {
            it->second->setFrame(f);
            continue;
        }
        // Without a data source no new cells can be made, so only cells already visible are moved.
        if (!ds) break;
        TableViewCellPtr cell = ds->tableViewCellForRowAtIndexPath(this, ip);
        // A data source that returns no cell gets a blank default cell, so the row is still drawn.
        if (!cell) cell = std::make_shared<TableViewCell>();  // the platform would raise here
        cell->setFrame(f);
        cell->setEditing(editing_);
        // A cell's selection comes from selected_, so a reused cell shows the right state for its
        // new row.
        cell->setSelected(selected_ && *selected_ == ip);
        // Cells stay below the section headers and the table's own header.
        insertSubview(cell, 0);
        // The cell is laid out before the delegate sees it, so its subviews already have frames in
        // tableViewWillDisplayCell.
        cell->layoutIfNeeded();
        visible_[ip] = cell;
        if (d) d->tableViewWillDisplayCell(this, cell.get(), ip);
    }
    // The background view is moved to the visible area on each pass and put back at index 0, so it
    // stays fixed behind the rows while they scroll.
    if (backgroundView_) {
        backgroundView_->removeFromSuperview();
        backgroundView_->setFrame(Rect(contentOffset(), bounds().size));
        insertSubview(backgroundView_, 0);
    }
    laying_ = false;
}

// The first layout does a full reload, which also computes the geometry.
void TableView::layoutSubviews() {
    if (!loaded_) {
        reloadData();
        return;
    }
    layoutVisible();
}

void TableView::offsetChanged() { layoutVisible(); }

// Only the listed rows that are visible get new cells; geometry is recomputed because their
// heights may have changed. The offset is not clamped here, unlike in reloadData.
void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& ips, TableViewRowAnimation) {
    if (!loaded_) return reloadData();
    for (auto& ip : ips) {
        auto it = visible_.find(ip);
        if (it == visible_.end()) continue;
        enqueue(it->second);
        visible_.erase(it);
    }
    computeGeometry();
    layoutVisible();
}

// Whatever sections are given, the whole table is reloaded.
void TableView::reloadSections(const std::vector<int>&, TableViewRowAnimation) { reloadData(); }
// While an update block is open the reload waits for endUpdates.
void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation) {
    if (updating_ == 0) reloadData();
}
void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& ips, TableViewRowAnimation) {
    // The selection is dropped only when the selected row itself is deleted; rows after it keep
    // their old index paths.
    if (selected_ && std::find(ips.begin(), ips.end(), *selected_) != ips.end()) selected_.reset();
    if (updating_ == 0) reloadData();
}
void TableView::endUpdates() {
    // Only the end of the outermost update block reloads; extra calls when no block is open do
    // nothing.
    if (updating_ > 0 && --updating_ == 0) reloadData();
}

int TableView::numberOfSections() {
    ensureLoaded();
    return int(sections_.size());
}

int TableView::numberOfRowsInSection(int section) {
    ensureLoaded();
    // An out-of-range section has 0 rows.
    if (section < 0 || section >= int(sections_.size())) return 0;
    return int(sections_[size_t(section)].rowHeights.size());
}

// Only rows on screen have cells; rows off screen give nullptr.
TableViewCellPtr TableView::cellForRowAtIndexPath(const IndexPath& ip) {
    ensureLoaded();
    auto it = visible_.find(ip);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<TableViewCellPtr> TableView::visibleCells() {
    ensureLoaded();
    std::vector<TableViewCellPtr> out;
    // Cells come out in visible_'s iteration order, not the order the data source made them.
    for (auto& [ip, c] : visible_) out.push_back(c);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    ensureLoaded();
    std::vector<IndexPath> out;
    for (auto& [ip, c] : visible_) out.push_back(ip);
    return out;
}

// Searches only the visible cells, so a cell that is off screen or pooled has no index path.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
    for (auto& [ip, c] : visible_)
        if (c.get() == cell) return ip;
    return std::nullopt;
}

// The point is in content coordinates. A point inside a header, a footer or a table header or
// footer, or past the last row, gives no index path.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
    ensureLoaded();
    for (int s = 0; s < int(sections_.size()); ++s) {
        auto& sec = sections_[size_t(s)];
        for (int r = 0; r < int(sec.rowTops.size()); ++r)
            if (p.y >= sec.rowTops[size_t(r)] && p.y < sec.rowTops[size_t(r)] + sec.rowHeights[size_t(r)])
                return IndexPath{s, r};
    }
    return std::nullopt;
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& ip) {
    ensureLoaded();
    // An out-of-range section or row gives Rect::null(), which callers check with isNull().
    if (ip.section < 0 || ip.section >= int(sections_.size())) return Rect::null();
    auto& sec = sections_[size_t(ip.section)];
    if (ip.row < 0 || ip.row >= int(sec.rowTops.size())) return Rect::null();
    return Rect(0, sec.rowTops[size_t(ip.row)], bounds().width(), sec.rowHeights[size_t(ip.row)]);
}

// The section rectangle starts at its header and covers the header, every row and the footer.
Rect TableView::rectForSection(int section) {
    ensureLoaded();
    if (section < 0 || section >= int(sections_.size())) return Rect::null();
    auto& sec = sections_[size_t(section)];
    double h = sec.headerHeight + sec.footerHeight;
    for (double r : sec.rowHeights) h += r;
    return Rect(0, sec.top, bounds().width(), h);
}

Rect TableView::rectForHeaderInSection(int section) {
    ensureLoaded();
    if (section < 0 || section >= int(sections_.size())) return Rect::null();
    auto& sec = sections_[size_t(section)];
    return Rect(0, sec.top, bounds().width(), sec.headerHeight);
}

// The footer is the bottom slice of the section rectangle, so it checks ranges the same way as
// rectForSection.
Rect TableView::rectForFooterInSection(int section) {
    Rect s = rectForSection(section);
    if (s.isNull()) return s;
    auto& sec = sections_[size_t(section)];
    return Rect(0, s.y() + s.height() - sec.footerHeight, s.width(), sec.footerHeight);
}

ViewPtr TableView::headerViewForSection(int section) const {
    if (section < 0 || section >= int(sections_.size())) return nullptr;
    return sections_[size_t(section)].header;
}

// Selects by code without telling the delegate. Only cells on screen change now; others pick up
// selected_ when layoutVisible makes them. Passing nullopt clears the selection.
void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& ip, bool animated, TableViewScrollPosition pos) {
    ensureLoaded();
    if (selected_)
        if (auto c = cellForRowAtIndexPath(*selected_)) c->setSelected(false);
    selected_ = ip;
    if (!ip) return;
    if (auto c = cellForRowAtIndexPath(*ip)) c->setSelected(true, animated);
    if (pos != TableViewScrollPosition::None) scrollToRowAtIndexPath(*ip, pos, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& ip, bool animated) {
    if (selected_ && *selected_ == ip) selected_.reset();
    if (auto c = cellForRowAtIndexPath(ip)) c->setSelected(false, animated);
}

// None scrolls only as far as it must to show the row. Example: a row at 440 that is 44 high, with
// a 400-high view at offset 0, ends at 484, so the offset becomes 84. The result is clamped into
// range.
void TableView::scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition pos, bool animated) {
    Rect r = rectForRowAtIndexPath(ip);
    if (r.isNull()) return;
    double h = bounds().height();
    Point o = contentOffset();
    switch (pos) {
        case TableViewScrollPosition::Top: o.y = r.y(); break;
        case TableViewScrollPosition::Middle: o.y = r.y() + r.height() / 2 - h / 2; break;
        case TableViewScrollPosition::Bottom: o.y = r.y() + r.height() - h; break;
        case TableViewScrollPosition::None:
            if (r.y() < o.y) o.y = r.y();
            else if (r.y() + r.height() > o.y + h) o.y = r.y() + r.height() - h;
            break;
    }
    setContentOffset(clampedOffset(o), animated);
}

// A tap on a cell that is not one of the visible cells does nothing.
void TableView::cellTapped(TableViewCell* cell) {
    auto ip = indexPathForCell(cell);
    if (ip) userSelectedRow(*ip);
}

// Selection must be allowed in the current mode, whether editing or not. The delegate may send the
// selection to another row or refuse it by returning nothing. A different earlier row is
// deselected first and reported as deselected. Tapping the selected row again reports the
// selection again. keep holds the table alive through the delegate calls.
void TableView::userSelectedRow(const IndexPath& ip) {
    ensureLoaded();
    if (!(editing_ ? allowsSelectionDuringEditing_ : allowsSelection_)) return;
    auto keep = self();
    auto d = tableDelegate_.lock();
    std::optional<IndexPath> target = d ? d->tableViewWillSelectRowAtIndexPath(this, ip) : std::optional<IndexPath>(ip);
    if (!target) return;
    if (selected_ && *selected_ != *target) {
        IndexPath old = *selected_;
        deselectRowAtIndexPath(old, false);
        if (d) d->tableViewDidDeselectRowAtIndexPath(this, old);
    }
    selectRowAtIndexPath(*target, false, TableViewScrollPosition::None);
    if (d) d->tableViewDidSelectRowAtIndexPath(this, *target);
}

// Returns false for an out-of-range row, a row the data source will not edit, or a row whose
// editing style is not Delete; with no delegate the style counts as Delete. The data source
// commits the delete, and the call returns true after that.
bool TableView::userDeletedRow(const IndexPath& ip) {
    auto ds = dataSource_.lock();
    if (!ds || ip.section >= numberOfSections() || ip.row >= numberOfRowsInSection(ip.section)) return false;
    if (!ds->tableViewCanEditRowAtIndexPath(this, ip)) return false;
    auto d = tableDelegate_.lock();
    auto style = d ? d->tableViewEditingStyleForRowAtIndexPath(this, ip) : TableViewCellEditingStyle::Delete;
    if (style != TableViewCellEditingStyle::Delete) return false;
    auto keep = self();
    ds->tableViewCommitEditingStyle(this, TableViewCellEditingStyle::Delete, ip);
    return true;
}

// The data source maps an index title to a section, and the table scrolls that section's top into
// view, clamped. An unknown section does nothing.
void TableView::userTouchedSectionIndex(int index) {
    ensureLoaded();
    if (index < 0 || index >= int(indexTitles_.size())) return;
    auto ds = dataSource_.lock();
    if (!ds) return;
    int section = ds->tableViewSectionForSectionIndexTitle(this, indexTitles_[size_t(index)], index);
    Rect r = rectForSection(section);
    if (r.isNull()) return;
    setContentOffset(clampedOffset({contentOffset().x, r.y()}));
}

// Only the visible cells change now; cells made later get editing_ from layoutVisible.
void TableView::setEditing(bool e, bool animated) {
    editing_ = e;
    for (auto& [ip, c] : visible_) c->setEditing(e, animated);
}

}  // namespace kit
