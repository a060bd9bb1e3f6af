#pragma once
// The colour looks: four class tables (only "_class_1" holds rows, the eight built-in looks),
// re-created and re-seeded by every upgrade pass, and a reader that loads one class for the
// colour strip. The maps are guarded: a reader may be loaded on one thread and read on another.
#include <mutex>
#include <optional>
#include <string>

#include "Classes/down_load_code/database_manager/material_store.h"

namespace kit {
class Database;
}

class beauty_color_db {
public:
    // The class texts the load operations take; any other loads nothing.
    static bool isColorClass(const std::string& cls);

    // First-run creation: the four tables, then the seeding (three tries at most).
    static void create_color_db();
    // The upgrade pass's step: drop, create and seed in one transaction, so that a load on
    // another connection sees the old rows or the new ones, never empty tables.
    static void check_color_update();
    // Seeds colorInformation_class_1; true when committed.
    static bool insert_data_into_color_manager();

    // A reader with empty maps but the names of the archive written by earlier versions.
    beauty_color_db();

    // Loads one class under a variant (1 leaves out the fourth lomo look, 2 the second,
    // anything else both); the per-class maps hold that load only.
    void init_color(int variant, const std::string& cls);
    void reset_color_table(int variant, const std::string& cls) { init_color(variant, cls); }
    // Key -> name of a class under a variant, without touching the reader; nothing when the
    // database cannot be opened.
    std::optional<material_store::TextMap> return_normal_color_class_name_arry(int variant, const std::string& cls);

    material_store::PlaceMap return_color_pos_dic() const;
    material_store::TextMap return_color_flag_dic() const;
    material_store::TextMap return_color_default_frame_dic() const;
    material_store::TextMap return_color_id_dic() const;
    material_store::TextMap return_color_pushid_dic() const;
    // The names of every load so far (and of the old archive).
    material_store::TextMap return_color_name_dic() const;

    // Documents/"beauty_color_name_dic_flect_adljkfhlaksjdfhlkas": read, never written.
    static std::string nameArchivePath();

private:
    static bool seedInto(kit::Database& db);

    mutable std::mutex mutex_;  // guards every map below
    material_store::TextMap color_name_dic;
    material_store::PlaceMap color_pos_dic;
    material_store::TextMap color_flag_dic;
    material_store::TextMap color_id_dic;
    material_store::TextMap color_pushid_dic;
    material_store::TextMap color_default_dic;
    material_store::TextMap color_all_name_dic;
};
