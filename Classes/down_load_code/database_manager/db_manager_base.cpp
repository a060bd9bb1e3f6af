/*
 * Walks places 0 to n-1 once, with the inner and filler cursors only moving forward. Example:
 * normal {0:A, 1:B}, inner {0:B}, empty catalogue gives B at 0 (inner), then A at 1 (filler).
 */
#include "Classes/down_load_code/database_manager/db_manager_base.h"

material_store::PlaceMap db_manager_base::resort_pos(const material_store::KeyAtMap& catalogue,
                                                     const material_store::KeyAtMap& inner,
                                                     const material_store::KeyAtMap& normal,
                                                     const material_store::PlaceMap& reflect) {
    material_store::PlaceMap placed;
    const int n = static_cast<int>(normal.size());
    auto innerAt = inner.begin();
    // Rows only ever gain places, so the first unplaced row never moves backwards.
    auto filler = normal.begin();
    for (int j = 0; j < n; ++j) {
        if (auto it = catalogue.find(j); it != catalogue.end()) {
            // Only a loaded key can take its catalogue place.
            if (reflect.count(it->second) && !placed.count(it->second)) {
                placed.emplace(it->second, j);
                continue;
            }
        }
        if (innerAt != inner.end() && !placed.count(innerAt->second)) {
            placed.emplace(innerAt->second, j);
            ++innerAt;
            continue;
        }
        while (filler != normal.end() && placed.count(filler->second)) ++filler;
        if (filler != normal.end()) placed.emplace(filler->second, j);
    }
    return placed;
}
