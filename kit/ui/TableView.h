/*
 * Declares the table stack. IndexPath addresses a row, TableViewCell is the row view with its
 * labels, accessory, backgrounds and selection state, and TableView is a ScrollView driven by two
 * abstract interfaces: TableViewDataSource for counts, cells and titles, and TableViewDelegate for
 * heights, header views and selection callbacks. The table holds both interfaces only through weak
 * pointers, so their owners must keep them alive. Its state is split three ways: per-section
 * geometry in sections_, the on-screen cells in visible_, and parked cells in pool_. Data loads
 * lazily: ensureLoaded runs reloadData on first need, and the height setters reload only after
 * that first load.
 */
#pragma once
// Table views: sections of rows laid out from the delegate's heights; only the rows in
// the visible part get cells, and cells that scroll away wait under their reuse
// identifier for dequeueReusableCell.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/graphics/Image.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"

namespace kit {

class ImageView;
class TableView;

// Orders by section first, then row, because the defaulted <=> compares members in declaration
// order. For example, section 0 row 9 sorts before section 1 row 0, which is the order the
// visible_ map iterates in.
struct IndexPath {
    int section = 0;
    int row = 0;
    // Takes the row first but stores the section first, so forRow(3, 1) means section 1, row 3.
    // Brace-initializing IndexPath directly takes the opposite argument order.
    static IndexPath forRow(int row, int section) { return IndexPath{section, row}; }
    auto operator<=>(const IndexPath&) const = default;
};

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class TableViewCellSelectionStyle { None, Blue, Gray };
enum class TableViewCellEditingStyle { None, Delete, Insert };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };

// A row view whose custom subviews belong in contentView. TableView names this class a friend, so
// the cell's touch and selection code can reach the table's private members through table().
class TableViewCell : public View {
public:
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = {});
    // For subclasses that lay out their own content: a frame and an identifier.
    TableViewCell(const Rect& frame, std::string reuseIdentifier);

    // The key under which the owning table parks this cell in its pool_ for
    // dequeueReusableCellWithIdentifier.
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    TableViewCellStyle cellStyle() const { return style_; }
    View& contentView() { return *contentView_; }
    const ViewPtr& contentViewPtr() const { return contentView_; }
    Label& textLabel();
    // nullptr for the default style, like the platform.
    Label* detailTextLabel();
    ImageView& imageView();

    TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
    // Marks both layout and display dirty, because an accessory change affects where content fits
    // and what gets drawn.
    void setAccessoryType(TableViewCellAccessoryType t) { accessoryType_ = t; setNeedsLayout(); setNeedsDisplay(); }
    const ViewPtr& accessoryView() const { return accessoryView_; }
    void setAccessoryView(ViewPtr v);
    TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(TableViewCellSelectionStyle s) { selectionStyle_ = s; }
    const ViewPtr& backgroundView() const { return backgroundView_; }
    void setBackgroundView(ViewPtr v);
    const ViewPtr& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(ViewPtr v);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false);
    int indentationLevel() const { return indentationLevel_; }
    // Only relayouts, since indentation shifts content horizontally without changing what is
    // drawn.
    void setIndentationLevel(int l) { indentationLevel_ = l; setNeedsLayout(); }

    // The states a cell moves between, as a mask.
    static constexpr unsigned kStateDefaultMask = 0;
    // The bits combine. A cell showing both the edit control and the delete confirmation receives
    // 3 (1 | 2) in the transition hooks, and 0 means neither.
    static constexpr unsigned kStateShowingEditControlMask = 1u << 0;
    static constexpr unsigned kStateShowingDeleteConfirmationMask = 1u << 1;
    // A swipe shows the row's delete button; a touch elsewhere hides it again. The cell hears
    // both through the two hooks below.
    bool showingDeleteConfirmation() const { return showingDeleteConfirmation_; }
    void setShowingDeleteConfirmation(bool showing);
    // Both hooks do nothing by default; subclasses override them to adjust their content around a
    // state change.
    virtual void willTransitionToState(unsigned state) { (void)state; }
    virtual void didTransitionToState(unsigned state) { (void)state; }

    // Called before a dequeued cell is handed out again.
    virtual void prepareForReuse() {}

    void layoutSubviews() override;
    void touchesBegan(const Touches& t, const Event& e) override;
    void touchesEnded(const Touches& t, const Event& e) override;
    void touchesCancelled(const Touches& t, const Event& e) override;
    void draw(BitmapContext& ctx, const Rect& rect) override;

private:
    TableView* table() const;
    void applySelectionLook();
    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    ViewPtr contentView_;
    std::shared_ptr<Label> textLabel_, detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::None;
    ViewPtr accessoryView_;
    ViewPtr madeAccessory_;
    // New cells use the Blue selection style unless set otherwise.
    TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::Blue;
    ViewPtr backgroundView_, selectedBackgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
    bool editing_ = false;
    bool showingDeleteConfirmation_ = false;
    int indentationLevel_ = 0;
};

using TableViewCellPtr = std::shared_ptr<TableViewCell>;

// Only the row count and the cell factory are required. The defaults give one section, no titles
// or index, rows that can be edited, and rows that cannot be moved.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int tableViewNumberOfRowsInSection(TableView*, int section) = 0;
    virtual TableViewCellPtr tableViewCellForRowAtIndexPath(TableView*, const IndexPath&) = 0;
    virtual int numberOfSectionsInTableView(TableView*) { return 1; }
    virtual std::optional<std::string> tableViewTitleForHeaderInSection(TableView*, int) { return std::nullopt; }
    virtual std::optional<std::string> tableViewTitleForFooterInSection(TableView*, int) { return std::nullopt; }
    virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView*) { return {}; }
    // By default the i-th index title jumps to section i, whatever the title text.
    virtual int tableViewSectionForSectionIndexTitle(TableView*, const std::string& title, int index) {
        (void)title;
        return index;
    }
    virtual bool tableViewCanEditRowAtIndexPath(TableView*, const IndexPath&) { return true; }
    virtual void tableViewCommitEditingStyle(TableView*, TableViewCellEditingStyle, const IndexPath&) {}
    virtual bool tableViewCanMoveRowAtIndexPath(TableView*, const IndexPath&) { return false; }
    virtual void tableViewMoveRowAtIndexPath(TableView*, const IndexPath& from, const IndexPath& to) {
        (void)from;
        (void)to;
    }
};

// Heights default to the table's own (row height; header and footer heights by style).
class TableViewDelegate : public ScrollViewDelegate {
public:
    // Declared here but defined out of line. Overriding any of the three height methods changes
    // the geometry the table computes on its next reload.
    virtual double tableViewHeightForRowAtIndexPath(TableView* tv, const IndexPath&);
    virtual double tableViewHeightForHeaderInSection(TableView* tv, int section);
    virtual double tableViewHeightForFooterInSection(TableView* tv, int section);
    virtual ViewPtr tableViewViewForHeaderInSection(TableView*, int) { return nullptr; }
    virtual ViewPtr tableViewViewForFooterInSection(TableView*, int) { return nullptr; }
    // Returns the proposed path unchanged by default; an override may substitute a different path
    // or return nullopt.
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView*, const IndexPath& ip) { return ip; }
    virtual void tableViewDidSelectRowAtIndexPath(TableView*, const IndexPath&) {}
    virtual void tableViewDidDeselectRowAtIndexPath(TableView*, const IndexPath&) {}
    virtual void tableViewWillDisplayCell(TableView*, TableViewCell*, const IndexPath&) {}
    virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(TableView*, const IndexPath&) {}
    // Defaults to Delete for every row, which is the style userDeletedRow needs before it commits
    // a swipe deletion.
    virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(TableView*, const IndexPath&) {
        return TableViewCellEditingStyle::Delete;
    }
    // Returns the same fixed title for every row unless overridden.
    virtual std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(TableView*, const IndexPath&) {
        return "删除";
    }
};

// A ScrollView that asks its data source for counts and cells and its delegate for heights, then
// keeps cells only for the rows in view.
class TableView : public ScrollView {
public:
    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;

    TableViewStyle style() const { return style_; }
    // Stored weakly, so the table never keeps the data source alive. dataSource() returns nullptr
    // once the last owner releases it.
    void setDataSource(std::weak_ptr<TableViewDataSource> d) { dataSource_ = std::move(d); }
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDelegate(std::weak_ptr<TableViewDelegate> d);
    std::shared_ptr<TableViewDelegate> delegate() const { return tableDelegate_.lock(); }

    double rowHeight() const { return rowHeight_; }
    // Goes through setNeedsReload, so before the first load this only stores the value. After the
    // first load, every such setter runs a full reloadData, meaning three height changes on a
    // loaded table cause three reloads.
    void setRowHeight(double h) { rowHeight_ = h; setNeedsReload(); }
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double h) { sectionHeaderHeight_ = h; setNeedsReload(); }
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double h) { sectionFooterHeight_ = h; setNeedsReload(); }
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    // Separator changes only redraw, because they do not affect row geometry.
    void setSeparatorStyle(TableViewCellSeparatorStyle s) { separatorStyle_ = s; setNeedsDisplay(); }
    const Color& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const Color& c) { separatorColor_ = c; setNeedsDisplay(); }
    const ViewPtr& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(ViewPtr v);
    const ViewPtr& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(ViewPtr v);
    const ViewPtr& backgroundView() const { return backgroundView_; }
    void setBackgroundView(ViewPtr v) { backgroundView_ = std::move(v); setNeedsDisplay(); }
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool a) { allowsSelection_ = a; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool a) { allowsSelectionDuringEditing_ = a; }
    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated = false);

    // Data.
    void reloadData();
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& ips, TableViewRowAnimation a = TableViewRowAnimation::None);
    void reloadSections(const std::vector<int>& sections, TableViewRowAnimation a = TableViewRowAnimation::None);
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& ips, TableViewRowAnimation a = TableViewRowAnimation::None);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& ips, TableViewRowAnimation a = TableViewRowAnimation::None);
    // A nesting counter rather than a flag, so each beginUpdates must be matched by its own
    // endUpdates.
    void beginUpdates() { ++updating_; }
    void endUpdates();
    int numberOfSections();
    int numberOfRowsInSection(int section);
    // Times reloadData ran (tests).
    int reloadCount() const { return reloadCount_; }

    // Cells.
    TableViewCellPtr dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The cell of a visible row (nullptr otherwise).
    TableViewCellPtr cellForRowAtIndexPath(const IndexPath& ip);
    std::vector<TableViewCellPtr> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    std::optional<IndexPath> indexPathForRowAtPoint(Point p);
    // Counts the cells currently parked under this identifier, or zero when none are.
    size_t reusePoolSize(const std::string& identifier) const;

    // Geometry in content coordinates.
    Rect rectForRowAtIndexPath(const IndexPath& ip);
    Rect rectForSection(int section);
    Rect rectForHeaderInSection(int section);
    Rect rectForFooterInSection(int section);
    ViewPtr headerViewForSection(int section) const;

    // Selection.
    void selectRowAtIndexPath(const std::optional<IndexPath>& ip, bool animated, TableViewScrollPosition pos);
    void deselectRowAtIndexPath(const IndexPath& ip, bool animated);
    // The table tracks at most one selected row.
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition pos, bool animated);

    // User actions (the touch path and tests).
    void userSelectedRow(const IndexPath& ip);
    // Swipe-to-delete and confirm: commits the row's editing style when it is Delete.
    bool userDeletedRow(const IndexPath& ip);
    // A tap on the section index.
    void userTouchedSectionIndex(int index);
    // Loads data first if needed, so the titles are available before the first layout.
    const std::vector<std::string>& sectionIndexTitles() { ensureLoaded(); return indexTitles_; }

    double defaultHeaderHeight(int section);
    double defaultFooterHeight(int section);

    void layoutSubviews() override;
    void draw(BitmapContext& ctx, const Rect& rect) override;

protected:
    void offsetChanged() override;

private:
    friend class TableViewCell;
    // Geometry for one section in content coordinates: top is where the section starts, and
    // rowTops and rowHeights hold one entry per row, matched by position.
    struct Section {
        double top = 0;
        double headerHeight = 0;
        double footerHeight = 0;
        std::vector<double> rowTops;
        std::vector<double> rowHeights;
        ViewPtr header, footer;
    };
    // Before the first load there is nothing to rebuild, so setters only record their values until
    // ensureLoaded runs.
    void setNeedsReload() { if (loaded_) reloadData(); }
    void ensureLoaded() {
        if (!loaded_) reloadData();
    }
    void computeGeometry();
    void layoutVisible();
    // Parks a cell that scrolled away under its reuse identifier in pool_.
    void enqueue(const TableViewCellPtr& cell);
    void cellTapped(TableViewCell* cell);

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    // Defaults used when the delegate supplies no heights: 44 per row and 22 for each header and
    // footer.
    double rowHeight_ = 44;
    double sectionHeaderHeight_ = 22;
    double sectionFooterHeight_ = 22;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    Color separatorColor_ = Color::gray(0.88);
    ViewPtr tableHeaderView_, tableFooterView_, backgroundView_;
    bool allowsSelection_ = true;
    bool allowsSelectionDuringEditing_ = false;
    bool editing_ = false;
    bool loaded_ = false;
    bool laying_ = false;
    // Depth of nested beginUpdates calls; zero means no update block is open.
    int updating_ = 0;
    int reloadCount_ = 0;
    std::vector<Section> sections_;
    std::vector<std::string> indexTitles_;
    // Cells for the on-screen rows keyed by IndexPath, so iteration runs in section-then-row
    // order.
    std::map<IndexPath, TableViewCellPtr> visible_;
    // Cells waiting for reuse, grouped by reuse identifier.
    std::map<std::string, std::vector<TableViewCellPtr>> pool_;
    std::optional<IndexPath> selected_;
};

}  // namespace kit
