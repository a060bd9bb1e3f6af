#pragma once
// The position merge the material tables share: gives every loaded row its place in the
// material strip from the places the kind's last catalogue gave, the built-in order and the
// order of the load.
#include "Classes/down_load_code/database_manager/material_store.h"

class db_manager_base {
public:
    // Places 0 .. n-1 (n = rows in `normal`) go out one after another, each at most once:
    // the catalogue's item for the place when it is loaded and not yet placed, else the next
    // inner item (taken in index order, gaps passed over) when not yet placed, else the
    // first row, by row number, without a place. An inner item may be placed though it was
    // not loaded; a place nobody can take stays empty.
    // `catalogue`: place -> key; `inner`: index -> key; `normal`: row number -> key (the
    // load's order); `reflect`: key -> row number.
    static material_store::PlaceMap resort_pos(const material_store::KeyAtMap& catalogue,
                                               const material_store::KeyAtMap& inner,
                                               const material_store::KeyAtMap& normal,
                                               const material_store::PlaceMap& reflect);
};
