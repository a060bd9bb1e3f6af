/*
 * Keeps the picker rows of the topic lists' place and cuisine filter, loaded from the catalogue
 * database, and two sets of row indices: the committed ones and the pending ones the wheels move.
 * The open calls copy committed rows to pending, the turn calls change pending rows only, and the
 * commit calls copy pending rows back and return the chosen item. The title and picker answers
 * read the committed rows or the arrays. The area rows depend on a district row and are rebuilt by
 * loadAreas each time the district changes.
 */
#include "Classes/restaurant/TopicFilter.h"

#include "kit/ui/PickerView.h"

namespace {
// The sign is checked before the size_t cast, so -1 is rejected rather than wrapping to a huge
// index.
bool inside(int row, size_t size) { return row >= 0 && size_t(row) < size; }
}  // namespace

void TopicFilter::load(const std::string& cityKey, const std::shared_ptr<kit::Database>& catalogue) {
    catalogue_ = catalogue;
    districtArray = {PickItem::withNameAndId("全部地区", cityKey)};
    dishArray = {PickItem::withNameAndId("菜系", "")};
    // Without a catalogue, each list holds only its leading "all" row.
    if (!catalogue_) return;
    for (auto& item : TbLocationDao(catalogue_).pickerItems(cityKey)) districtArray.push_back(std::move(item));
    for (auto& item : TbDishDao(catalogue_).pickerItems()) dishArray.push_back(std::move(item));
}

bool TopicFilter::loadAreas(int row) {
    areaArray.clear();
    if (!inside(row, districtArray.size())) return false;
    const PickItem& district = districtArray[size_t(row)];
    // The whole-city row carries a nine-digit key; only districts have areas.
    if (district.itemId.size() < 10) return false;
    // Area row 0 carries the district's own id, so "全部商区" filters by the whole district.
    areaArray.push_back(PickItem::withNameAndId("全部商区", district.itemId));
    if (catalogue_) {
        for (auto& item : TbLocationDao(catalogue_).pickerItems(district.itemId)) areaArray.push_back(std::move(item));
    }
    return true;
}

void TopicFilter::openLocation() {
    // areaArray may still hold the areas of a district that was turned to but never committed, so
    // it is rebuilt for the committed district. If that district has no areas, the committed area
    // becomes -1.
    if (inside(districtSelectedIndex, districtArray.size()) && !loadAreas(districtSelectedIndex)) areaSelectedIndex = -1;
    pendingDistrict = districtSelectedIndex;
    pendingArea = areaSelectedIndex;
    pendingDish = dishSelectedIndex;
}

void TopicFilter::openDish() {
    pendingDistrict = districtSelectedIndex;
    pendingArea = areaSelectedIndex;
    pendingDish = dishSelectedIndex;
}

void TopicFilter::turnDistrict(int row) {
    pendingDistrict = row;
    // Turning to row 0, the whole city with its nine-digit key, clears the areas and sets
    // pendingArea to -1. Turning to a district with a longer key loads its areas and sets
    // pendingArea to 0.
    pendingArea = loadAreas(row) ? 0 : -1;
}

std::optional<PickItem> TopicFilter::commitLocation() {
    districtSelectedIndex = pendingDistrict;
    areaSelectedIndex = pendingArea;
    // From row 1 on, the row is a real area. Row 0 carries the district's id anyway, so the
    // district item is returned for it.
    if (areaSelectedIndex >= 1 && inside(areaSelectedIndex, areaArray.size())) return areaArray[size_t(areaSelectedIndex)];
    if (inside(districtSelectedIndex, districtArray.size())) return districtArray[size_t(districtSelectedIndex)];
    return std::nullopt;
}

std::optional<PickItem> TopicFilter::commitDish() {
    dishSelectedIndex = pendingDish;
    if (inside(dishSelectedIndex, dishArray.size())) return dishArray[size_t(dishSelectedIndex)];
    return std::nullopt;
}

std::string TopicFilter::locationTitle() const {
    std::string name;
    if (areaSelectedIndex >= 1 && inside(areaSelectedIndex, areaArray.size())) name = areaArray[size_t(areaSelectedIndex)].itemName;
    else if (inside(districtSelectedIndex, districtArray.size())) name = districtArray[size_t(districtSelectedIndex)].itemName;
    // A nameless or out-of-range choice still gives the tab a title.
    return name.empty() ? "全部地区" : name;
}

std::string TopicFilter::dishTitle() const {
    std::string name;
    if (inside(dishSelectedIndex, dishArray.size())) name = dishArray[size_t(dishSelectedIndex)].itemName;
    return name.empty() ? "菜系" : name;
}

double TopicFilter::componentWidth(bool location, int component) {
    // The two location wheels, 120 and 180 points wide, fill the same 300 points as the single
    // cuisine wheel.
    if (location) return component == 0 ? 120 : 180;
    return 300;
}

int TopicFilter::rowCount(bool location, int component) const {
    if (location) return int(component == 0 ? districtArray.size() : areaArray.size());
    return int(dishArray.size());
}

std::optional<std::string> TopicFilter::rowTitle(bool location, int row, int component) const {
    const auto& rows = location ? (component == 0 ? districtArray : areaArray) : dishArray;
    // Out-of-range rows get no title instead of reading past the list.
    if (row < 0 || size_t(row) >= rows.size()) return std::nullopt;
    return rows[size_t(row)].itemName;
}

void TopicFilter::showCommitted(kit::PickerView& picker, bool location) const {
    if (!location) {
        picker.selectRow(dishSelectedIndex, 0, true);
        return;
    }
    picker.selectRow(districtSelectedIndex, 0, true);
    // A committed area of -1, meaning the district has no areas, leaves the area wheel where it
    // is.
    if (areaSelectedIndex >= 0 && size_t(areaSelectedIndex) < areaArray.size()) picker.selectRow(areaSelectedIndex, 1, true);
}

void TopicFilter::turned(kit::PickerView& picker, bool location, int row, int component) {
    if (location) {
        if (component == 1) {
            turnArea(row);
        } else {
            turnDistrict(row);
            // The area wheel must hold the new district's rows before row 0 can be selected on it.
            picker.reloadAllComponents();
            if (!areaArray.empty()) picker.selectRow(0, 1, true);
        }
    } else {
        turnDish(row);
    }
    // Every turn ends with a full reload, so the wheels show the pending state.
    picker.reloadAllComponents();
}
