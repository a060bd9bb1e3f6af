#pragma once
// The place and cuisine filter of the topic lists: the district, area and cuisine rows of the
// picker sheet, the rows committed ("确定") and the rows the wheels were last turned to.
// Opening a sheet sets the pending rows to the committed ones; only a commit changes the
// filter. Row -1 of the areas means the chosen district has none.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/restaurant/model/CatalogueStores.h"

namespace kit {
class Database;
class PickerView;
}

class TopicFilter {
public:
    // "全部地区" (the city key) and the city's districts; "菜系" (empty id) and the cuisines.
    void load(const std::string& cityKey, const std::shared_ptr<kit::Database>& catalogue);

    // A sheet opens: the location sheet's areas follow the committed district.
    void openLocation();
    void openDish();
    // The wheels turn (pending rows only). Turning to a district loads its areas and
    // preselects "全部商区" (row 0).
    void turnDistrict(int row);
    void turnArea(int row) { pendingArea = row; }
    void turnDish(int row) { pendingDish = row; }
    // "确定": the pending rows become the filter; the chosen row (the area from row 1 on,
    // else the district; or the cuisine), none when the rows are out of the lists.
    std::optional<PickItem> commitLocation();
    std::optional<PickItem> commitDish();

    // Tab titles: the committed area from row 1 on, else the district ("全部地区" when it has
    // no name); the committed cuisine ("菜系" when it has none).
    std::string locationTitle() const;
    std::string dishTitle() const;

    // The sheets' wheels (`location`: the location sheet, district and area wheels; else the one
    // cuisine wheel), as both list screens answer their pickers.
    static int componentCount(bool location) { return location ? 2 : 1; }
    static double componentWidth(bool location, int component);
    int rowCount(bool location, int component) const;
    std::optional<std::string> rowTitle(bool location, int row, int component) const;
    // The wheels put on the committed rows.
    void showCommitted(kit::PickerView& picker, bool location) const;
    // A wheel turned: turning the district reloads the areas and puts their wheel on row 0.
    void turned(kit::PickerView& picker, bool location, int row, int component);

    std::vector<PickItem> districtArray, areaArray, dishArray;
    int districtSelectedIndex = 0, areaSelectedIndex = 0, dishSelectedIndex = 0;
    int pendingDistrict = 0, pendingArea = 0, pendingDish = 0;

private:
    // The areas of district row `row`; false (areas dropped) for the whole-city row.
    bool loadAreas(int row);
    std::shared_ptr<kit::Database> catalogue_;
};
