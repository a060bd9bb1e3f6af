/*
 * Implements a two-wheel region picker sheet. The left wheel is a fixed province list shared by
 * all sheets; the right wheel holds the chosen province's cities, read through CityDao.
 * initWithHeight pads the sheet, adds a toolbar with cancel and confirm, preselects both wheels
 * from a region id, then sizes the panel to end with the wheel. Choosing a province reloads the
 * cities and resets the city to row 0. Confirm or cancel tells the weakly held location delegate,
 * then dismisses the sheet.
 */
#include "Classes/accounts/LocationQueltActionSheet.h"

#include "Classes/accounts/CityDao.h"
#include "Classes/widgets/QueltActionSheet.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Bars.h"

using namespace kit;

const std::vector<PickItem>& LocationQueltActionSheet::provinces() {
    // Built once by a local static on first use. Row 0 is a placeholder with an empty id, so index
    // 0 means no province.
    static const std::vector<PickItem> rows = [] {
        const std::pair<const char*, const char*> fixed[] = {
            {"请选择", ""},       {"广东", "101029"},  {"北京", "101001"},   {"天津", "101002"},   {"辽宁", "101009"},
            {"吉林", "101008"},   {"山西", "101014"},  {"上海", "101003"},   {"湖北", "101019"},   {"海南", "101031"},
            {"四川", "101022"},   {"陕西", "101015"},  {"香港", "101033"},   {"河北", "101005"},   {"河南", "101006"},
            {"黑龙江", "101007"}, {"山东", "101010"},  {"内蒙古", "101011"}, {"江苏", "101012"},   {"安徽", "101013"},
            {"甘肃", "101016"},   {"浙江 ", "101017"}, {"江西", "101018"},   {"湖南", "101020"},   {"贵州", "101021"},
            {"云南", "101023"},   {"新疆", "101024"},  {"宁夏", "101025"},   {"青海", "101026"},   {"西藏", "101027"},
            {"广西", "101028"},   {"福建", "101030"},  {"台湾", "101032"},   {"澳门", "101034"},   {"其他", "101035"},
            {"海外", "102001"},   {"海外其他", "102002"},
        };
        std::vector<PickItem> out;
        for (const auto& [name, id] : fixed) out.push_back(PickItem::withNameAndId(name, id));
        return out;
    }();
    return rows;
}

std::shared_ptr<LocationQueltActionSheet> LocationQueltActionSheet::initWithHeight(double height,
                                                                                   const std::string& sheetTitle,
                                                                                   const std::string& location) {
    auto sheet = std::make_shared<LocationQueltActionSheet>();
    // Blank-titled buttons, counted by blankButtonCount from the height, make the underlying sheet
    // tall enough for the toolbar and wheel.
    for (int i = 0, n = QueltActionSheet::blankButtonCount(height); i < n; ++i) sheet->addButtonWithTitle(" ");
    // The toolbar actions hold the sheet weakly because the sheet owns the toolbar.
    std::weak_ptr<LocationQueltActionSheet> weak = sheet;
    sheet->toolBar_ = std::make_shared<Toolbar>(Rect(0, 0, 320, 44));
    sheet->toolBar_->setBarStyle(BarStyle::Black);
    sheet->toolBar_->setItems({BarButtonItem::withTitle("取消", BarButtonItemStyle::Bordered,
                                                        [weak](BarButtonItem&) {
                                                            if (auto s = weak.lock()) s->docancel();
                                                        }),
                               BarButtonItem::flexibleSpace(),
                               BarButtonItem::withTitle(sheetTitle, BarButtonItemStyle::Plain),
                               BarButtonItem::flexibleSpace(),
                               BarButtonItem::withTitle("确定", BarButtonItemStyle::Done, [weak](BarButtonItem&) {
                                   if (auto s = weak.lock()) s->done();
                               })});
    sheet->addSubview(sheet->toolBar_);

    // The indices must be set before the city rows are read and before the wheels are selected
    // below.
    sheet->setDefaultLocation(location);
    sheet->cityArray_ = sheet->getCityArray(provinces()[sheet->provinceIndex].itemId);

    sheet->_pickerView = std::make_shared<PickerView>(Rect(0, 44, 320, height - 44));
    sheet->_pickerView->setBackgroundColor(Color::fromWords(197, 204, 212));
    sheet->_pickerView->setShowsSelectionIndicator(true);
    sheet->_pickerView->setDelegate(std::weak_ptr<PickerViewDelegate>(sheet));
    sheet->_pickerView->setDataSource(std::weak_ptr<PickerViewDataSource>(sheet));
    // Both rows are selected before the reload, with the city rows already loaded for the
    // preselected province.
    sheet->_pickerView->selectRow(sheet->provinceIndex, 0, false);
    sheet->_pickerView->selectRow(sheet->cityIndex, 1, false);
    sheet->_pickerView->reloadAllComponents();
    sheet->addSubview(sheet->_pickerView);
    // The panel ends with the wheel, so the wheel sits on the window's bottom edge.
    sheet->setPanelHeight(sheet->_pickerView->frame().maxY());
    return sheet;
}

std::vector<PickItem> LocationQueltActionSheet::getCityArray(const std::string& provinceId) const {
    return CityDao().citys(provinceId);
}

int LocationQueltActionSheet::getProvinceIndex(const std::string& provinceId) const {
    const auto& rows = provinces();
    // Searches the list in order; an unknown id falls back to 0, the placeholder row.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].itemId == provinceId) return int(i);
    return 0;
}

void LocationQueltActionSheet::setDefaultLocation(const std::string& location) {
    provinceIndex = 0;
    cityIndex = 0;
    // A 6-character id selects only the province. A 9-character id such as "123456789" selects
    // province "123456", then the city whose id equals the whole string. Other lengths leave both
    // indices at 0.
    if (location.size() == 6) {
        provinceIndex = getProvinceIndex(location);
    } else if (location.size() == 9) {
        provinceIndex = getProvinceIndex(location.substr(0, 6));
        // An unknown province skips the city search, so the city stays at 0.
        if (provinceIndex == 0) return;
        auto cities = getCityArray(provinces()[provinceIndex].itemId);
        for (size_t i = 0; i < cities.size(); ++i)
            if (cities[i].itemId == location) {
                cityIndex = int(i);
                break;
            }
    }
}

int LocationQueltActionSheet::pickerViewNumberOfRowsInComponent(PickerView*, int component) {
    return component == 0 ? int(provinces().size()) : int(cityArray_.size());
}

std::optional<std::string> LocationQueltActionSheet::pickerViewTitleForRow(PickerView*, int row, int component) {
    const auto& rows = component == 0 ? provinces() : cityArray_;
    // A row out of range gives no title instead of reading past the list.
    if (row < 0 || row >= int(rows.size())) return std::nullopt;
    return rows[row].itemName;
}

void LocationQueltActionSheet::pickerViewDidSelectRow(PickerView* picker, int row, int component) {
    if (component == 0) {
        if (row < 0 || row >= int(provinces().size())) return;
        provinceIndex = row;
        cityArray_ = getCityArray(provinces()[row].itemId);
        cityIndex = 0;
        if (picker) {
            picker->reloadAllComponents();
            // The city wheel returns to row 0 so it matches cityIndex after the new rows load.
            picker->selectRow(0, 1, false);
        }
    } else {
        // City rows are not range-checked here; done() checks the index before using it.
        cityIndex = row;
    }
}

void LocationQueltActionSheet::done() {
    // A strong reference keeps the sheet alive through the delegate call and the dismissal, even
    // if the delegate drops its own.
    auto keep = sharedAs<LocationQueltActionSheet>();
    PickItem chosen = PickItem::withNameAndId("请选择", "");
    // Province 0, or a city index out of range, reports the placeholder with an empty id. City row
    // 0 is CityDao's placeholder carrying the province id, so choosing only a province reports
    // that province's id.
    if (provinceIndex != 0 && cityIndex >= 0 && cityIndex < int(cityArray_.size())) chosen = cityArray_[cityIndex];
    if (auto d = locationDelegate_.lock()) d->didPickLocation(this, chosen);
    dismissWithClickedButtonIndex(0, true);
}

void LocationQueltActionSheet::docancel() {
    auto keep = sharedAs<LocationQueltActionSheet>();
    if (auto d = locationDelegate_.lock()) d->cancelPickLocation(this);
    dismissWithClickedButtonIndex(0, true);
}
