#pragma once
// A horizontal strip of equally wide columns that keeps only a few column views alive: the
// view that leaves one side is moved to the next column on the other side, a table turned on
// its side. The owner is the scroll delegate and calls scrollViewDidScroll() from its own
// callback; the data source makes or reuses the column views.
#include <map>
#include <memory>

#include "kit/ui/ScrollView.h"

class UIScrollTableView;

class CustScrollViewDelegate {
public:
    virtual ~CustScrollViewDelegate() = default;
    virtual int numberOfColumnInScrollView(UIScrollTableView*) { return 0; }
    // Only column 0 is asked; every column is taken as that wide.
    virtual double scrollTableViewWidthForColumnIndex(UIScrollTableView*, int /*index*/) { return 0; }
    // Must first ask dequeueReusableCellWithIndex() and refill the view it gives.
    virtual kit::ViewPtr scrollTableViewCellForColumbAtIndex(UIScrollTableView*, int /*index*/) { return nullptr; }
};

class UIScrollTableView : public kit::ScrollView {
public:
    explicit UIScrollTableView(const kit::Rect& frame);

    void setDataSource(std::weak_ptr<CustScrollViewDelegate> d) { custScrollDelegate_ = std::move(d); }
    std::shared_ptr<CustScrollViewDelegate> dataSource() const { return custScrollDelegate_.lock(); }
    bool isMore() const { return isMore_; }
    void setIsMore(bool on) { isMore_ = on; }
    bool isRefresh() const { return isRefresh_; }
    void setIsRefresh(bool on) { isRefresh_ = on; }

    void reloadScrollView();
    // The recycling step for the current offset.
    void scrollViewDidScroll();
    kit::ViewPtr dequeueReusableCellWithIndex(int index);

    int getCellNumberOfColumn() const;
    double getCellWidthAtIndex(int index) const;
    kit::ViewPtr getCellViewAtIndex(int index);
    // The live count: all columns, or as many as fit the frame but at least three. No column
    // width (0 or less) means no live column.
    int getCellNumberForScreen() const;

    int firstIndex() const { return firstIndex_; }
    int lastIndex() const { return lastIndex_; }
    // The live views by column.
    const std::map<int, kit::ViewPtr>& cellViewDic() const { return cellViewDic_; }

private:
    void place(const kit::ViewPtr& v, int column, double w);

    int leftLastPage_ = 0, rightLastPage_ = 0;
    int firstIndex_ = 0, lastIndex_ = 0;
    double lastOffsetX_ = 0;
    std::map<int, kit::ViewPtr> cellViewDic_;
    bool isMove_ = false;
    bool isMore_ = false;
    bool isRefresh_ = false;
    std::weak_ptr<CustScrollViewDelegate> custScrollDelegate_;
};
