#pragma once
// Spinning wheels of rows, one per component. A tap above or below the selection line
// moves that wheel by the rows tapped and tells the delegate.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/View.h"

namespace kit {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int numberOfComponentsInPickerView(PickerView*) = 0;
    virtual int pickerViewNumberOfRowsInComponent(PickerView*, int component) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    virtual std::optional<std::string> pickerViewTitleForRow(PickerView*, int row, int component) {
        (void)row;
        (void)component;
        return std::nullopt;
    }
    virtual ViewPtr pickerViewViewForRow(PickerView*, int row, int component, const ViewPtr& reusing) {
        (void)row;
        (void)component;
        (void)reusing;
        return nullptr;
    }
    virtual double pickerViewRowHeightForComponent(PickerView*, int component) {
        (void)component;
        return 44;
    }
    virtual double pickerViewWidthForComponent(PickerView*, int component);
    virtual void pickerViewDidSelectRow(PickerView*, int row, int component) {
        (void)row;
        (void)component;
    }
};

class PickerView : public View {
public:
    explicit PickerView(const Rect& frame = Rect(0, 0, 320, 216));

    void setDataSource(std::weak_ptr<PickerViewDataSource> d) { dataSource_ = std::move(d); reloadAllComponents(); }
    void setDelegate(std::weak_ptr<PickerViewDelegate> d) { delegate_ = std::move(d); setNeedsDisplay(); }
    std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
    bool showsSelectionIndicator() const { return showsIndicator_; }
    void setShowsSelectionIndicator(bool s) { showsIndicator_ = s; }

    int numberOfComponents() const { return int(rows_.size()); }
    int numberOfRowsInComponent(int component) const;
    double rowHeightForComponent(int component);
    // -1 when the component has no rows.
    int selectedRowInComponent(int component) const;
    void selectRow(int row, int component, bool animated);
    void reloadAllComponents();
    void reloadComponent(int component);
    // The title a row shows (the delegate's title, or the text of its view).
    std::string titleForRow(int row, int component);
    // The component under a point (bounds coordinates), or -1.
    int componentAt(Point p);

    // A user turned a wheel to the row: selects it and tells the delegate.
    void userSelectRow(int row, int component);

    void touchesEnded(const Touches& t, const Event& e) override;
    void draw(BitmapContext& ctx, const Rect& rect) override;
    std::vector<std::string> visibleTexts() const override;

private:
    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    std::vector<int> rows_;
    std::vector<int> selected_;
    bool showsIndicator_ = false;
};

}  // namespace kit
