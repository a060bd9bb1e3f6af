#pragma once
// Collage backgrounds in a layout of their own (puzzleInformation, inner_puzzleInformation,
// puzzle_pos), re-created once per application version: a version marker in Documents says
// the current version's tables were made. Nothing in use reads them; the collage managers use
// beauty_puzzle_background_db. The maps are guarded; accessors hand out copies.
#include <mutex>
#include <optional>
#include <string>

#include "Classes/down_load_code/database_manager/material_store.h"

class bg_manager_db {
public:
    // Creates the tables when the database file is missing, then the version check and the
    // inner and download places.
    bg_manager_db();

    // Nothing when the marker of this version exists; else writes it and re-creates the tables.
    void check_update();
    // The one built-in entry (empty key, push id and id) in one transaction.
    bool insert_data_into_manager();
    void init_inner_table_dic();
    void init_down_load_table_dic();
    void return_data_from_puzzle_table();

    material_store::TextMap return_puzzle_bg_pushid_dic() const;
    material_store::TextMap return_puzzle_bg_id_dic() const;
    material_store::PlaceMap return_puzzle_bg_pos_dic() const;
    material_store::TextMap return_puzzle_bg_flag_dic() const;

    // Documents/<bundle version>; nothing when the version is no plain file name.
    static std::optional<std::string> versionMarkerPath();

private:
    mutable std::mutex mutex_;  // guards every map below
    material_store::TextMap pushIds_, ids_, flags_;
    material_store::PlaceMap positions_;
    material_store::KeyAtMap innerPlaces_, downloadPlaces_;
};
