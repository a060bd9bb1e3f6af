/*
 * A bottom sheet that is the data source and the delegate of its own two-wheel picker. The left
 * wheel lists provinces(); the right wheel lists cityArray_, the cities of the province at
 * provinceIndex. provinceIndex and cityIndex are public and hold the current rows. getCityArray
 * maps a province id to its cities, and getProvinceIndex maps it to its row. The listener is set
 * through setLocationDelegate and is held weakly.
 */
#pragma once
// The region picker: a bottom sheet with provinces on the left wheel and the chosen province's
// cities on the right; "确定" hands the chosen row to the delegate.
#include <memory>
#include <string>
#include <vector>

#include "Classes/restaurant/model/CatalogueStores.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/PickerView.h"

namespace kit {
class Toolbar;
}
class LocationQueltActionSheet;

// Both callbacks are passed the sheet itself, so one listener can serve several sheets.
class LocationPickerDelegate {
public:
    virtual ~LocationPickerDelegate() = default;
    virtual void didPickLocation(LocationQueltActionSheet* sheet, const PickItem& location) = 0;
    virtual void cancelPickLocation(LocationQueltActionSheet* sheet) = 0;
};

class LocationQueltActionSheet : public kit::ActionSheet,
                                 public kit::PickerViewDataSource,
                                 public kit::PickerViewDelegate {
public:
    // Builds the sheet behind a shared_ptr with the given height and title, starting from the
    // given location string.
    static std::shared_ptr<LocationQueltActionSheet> initWithHeight(double height, const std::string& sheetTitle,
                                                                    const std::string& location);
    // The fixed province rows, "请选择" first.
    static const std::vector<PickItem>& provinces();

    void done();
    void docancel();
    std::vector<PickItem> getCityArray(const std::string& provinceId) const;
    void setDefaultLocation(const std::string& location);
    int getProvinceIndex(const std::string& provinceId) const;

    // Held as a weak_ptr, so the sheet never keeps its listener alive.
    void setLocationDelegate(std::weak_ptr<LocationPickerDelegate> d) { locationDelegate_ = std::move(d); }
    // Row indices into provinces() and cityArray(); both start at the first row.
    int provinceIndex = 0;
    int cityIndex = 0;
    const std::vector<PickItem>& cityArray() const { return cityArray_; }
    const std::shared_ptr<kit::PickerView>& pickerView() const { return _pickerView; }
    const std::shared_ptr<kit::Toolbar>& toolBar() const { return toolBar_; }

    int numberOfComponentsInPickerView(kit::PickerView*) override { return 2; }
    int pickerViewNumberOfRowsInComponent(kit::PickerView*, int component) override;
    std::optional<std::string> pickerViewTitleForRow(kit::PickerView*, int row, int component) override;
    // Every row of both wheels is 30 high.
    double pickerViewRowHeightForComponent(kit::PickerView*, int) override { return 30; }
    void pickerViewDidSelectRow(kit::PickerView*, int row, int component) override;

    LocationQueltActionSheet() = default;

private:
    std::shared_ptr<kit::Toolbar> toolBar_;
    std::shared_ptr<kit::PickerView> _pickerView;
    // The rows of the right wheel, the cities of the currently chosen province.
    std::vector<PickItem> cityArray_;
    std::weak_ptr<LocationPickerDelegate> locationDelegate_;
};
