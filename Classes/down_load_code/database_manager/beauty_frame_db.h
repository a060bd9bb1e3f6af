#pragma once
// The frames of the frame strip: table frameInformation (twelve built-in frames and every
// frame listed or downloaded from the frame catalogue), table frame_position (the places the
// last catalogue gave) and the frame name archive. One object per frame manager loads the
// rows into maps and writes rows as frames are listed, downloaded and deleted. The maps are
// guarded; accessors hand out copies, so a strip holds a consistent snapshot of one load.
#include <mutex>
#include <string>
#include <vector>

#include "Classes/down_load_code/database_manager/material_store.h"

namespace kit {
class Database;
class Value;
}  // namespace kit

class beauty_frame_db {
public:
    // First-run creation and the upgrade pass's check: both tables, then the seeding.
    static void create_frame_db();
    static void check_frame_update();
    // Rewrites the twelve built-in rows in one transaction and cuts the name archive back to
    // their names; true when committed.
    static bool insert_data_into_frame_manager();
    // Deletes rows whose flag the frame purge does not keep; 1 when it ran, else 0.
    static int deleteFrameFlag();
    // Writes a row after the largest position, its piece-kind flag equal to the flag; the
    // name archive is left alone. True when written.
    static bool insertFrame(const std::string& key, const std::string& name, const std::string& id,
                            const std::string& pushId, const std::string& dirFlag);

    // Documents/"beauty_camera_frame_name_info_20130217".
    static std::string nameArchivePath();

    // The names of the archive, the purge, then the full load without catalogue places.
    beauty_frame_db();

    // Catalogue places from frame_position, then the full load.
    void reset_frame_table();
    // Rebuilds the catalogue places: rows whose icon is in the material folder and that are
    // kept by their save flag (2; or 1 with 1, 3, 4 or 5 of the five aspect files).
    void init_down_load_table_dic();
    // Every frame but the four-piece ones, placed by the position merge (0 .. n-1).
    void return_data_from_frame_table();
    // The all-flags map of every row; then built-in, listed and whole-picture frames (and
    // the provisional rows of downloads), placed by row number (1 .. n).
    void return_data_by_all();
    // Built-in and downloaded frames of pieces, placed by row number (1 .. n).
    void return_data_by_pinjie();
    // Frames have no inner places.
    void init_inner_table_dic() {}

    // Replaces frame_position with the catalogue's "thumb", "no" and "type" lists (places
    // 0 and 9999 are left out). Nothing when a list is missing; ends at the first failure.
    void insert_postion_with_key(const std::vector<std::string>* keys, const std::vector<kit::Value>* places,
                                 const std::vector<kit::Value>* saveFlags);
    // Writes a frame row after the last loaded one. A listed-only row ("4") never replaces an
    // existing row; any other flag does. 1 when written (the name map and archive then hold
    // its name), else 0.
    int insertFrame(const std::string& key, const std::string& name, const std::string& id, const std::string& pushId,
                    const std::string& count, const std::string& dirFlag);
    // Marks a frame downloaded with its piece-kind flag; 1 when a row changed, else 0.
    int updateFrame(const std::string& key, const std::string& count);
    // Marks a frame listed only; 1 when a row changed, else 0.
    int updateframe_for_youhu(const std::string& key);
    // Deletes the rows in one transaction; 0 for no keys or a failure (nothing deleted then).
    int delete_dynamic_frame(const std::vector<std::string>& keys);

    material_store::PlaceMap return_frame_pos_dic() const;
    material_store::TextMap return_frame_name_dic() const;
    material_store::TextMap return_frame_flag_dic() const;
    material_store::TextMap return_frame_id_dic() const;
    material_store::TextMap return_frame_pushid_dic() const;
    material_store::TextMap _return_all_frame_flag_dic() const;
    int maxPosition() const;

private:
    static bool seedInto(kit::Database& db, material_store::TextMap& names);
    // The two halves of reset_frame_table, on a connection it opened (none: no places).
    void loadPlaces(kit::Database* db);
    void loadFrameTable(kit::Database& db);
    // The rows of a by-row-number load (all-frames and piece-frames).
    void loadNumbered(const std::string& query);

    mutable std::mutex mutex_;  // guards every field below
    material_store::PlaceMap frameArrayDic;
    material_store::TextMap frameNameDic;
    material_store::KeyAtMap position_frame_dic;
    material_store::TextMap frameDirFlagDic;
    material_store::TextMap frameIdDic;
    material_store::TextMap framePushId;
    material_store::TextMap frame_all_name;
    material_store::TextMap _all_frame_flag_dic;
    int max_pos = 0;
};
