#pragma once
// Free-collage frames: table freepuzzleInformation (twelve built-in frames and the listed or
// downloaded ones), table freepuzzle_position (places of the last catalogue), the frame name
// archive it shares with the frame table, and the frame info cache in the frame cache folder,
// which only this table writes. The maps are guarded; accessors hand out copies.
#include <mutex>
#include <string>
#include <vector>

#include "Classes/down_load_code/database_manager/material_store.h"

namespace kit {
class Database;
class Value;
}  // namespace kit

class beauty_freepuzzle_db {
public:
    static void create_freepuzzle_db();
    static void check_freepuzzle_update();
    static bool insert_data_into_freepuzzle_manager();
    static bool deletefreepuzzleFlag();
    // "beauty_camera_frame_info_file_20130217"; the file lies in the frame cache folder.
    static std::string return_beauty_freepuzzle_info_file();
    static std::string infoCachePath();
    // A row after the largest position (101 on an empty table), flag and piece-kind flag
    // equal, recorded in the info cache. True when written.
    static bool insertfreepuzzle(const std::string& key, const std::string& name, const std::string& id,
                                 const std::string& pushId, const std::string& dirFlag);

    beauty_freepuzzle_db();

    void init_inner_table_dic() {}
    void init_down_load_table_dic();
    void return_data_by_all();
    void return_data_by_pinjie();
    // Every frame but the four-piece ones, placed by the position merge; writes the info cache.
    void return_data_from_freepuzzle_table();
    void insert_postion_with_key(const std::vector<std::string>* keys, const std::vector<kit::Value>* places,
                                 const std::vector<kit::Value>* saveFlags);
    // True when a row changed.
    bool updatefreepuzzle(const std::string& key, const std::string& count);
    bool updatefreepuzzle_for_youhu(const std::string& key);
    // "4" never replaces a row; the flag also goes in as the piece-kind flag.
    bool insertfreepuzzle(const std::string& key, const std::string& name, const std::string& id,
                          const std::string& pushId, const std::string& count, const std::string& dirFlag);
    bool delete_dynamic_freepuzzle(const std::vector<std::string>& keys);
    void reset_freepuzzle_table();

    material_store::TextMap return_freepuzzle_id_dic() const;
    material_store::TextMap return_freepuzzle_pushid_dic() const;
    material_store::TextMap return_freepuzzle_name_dic() const;  // every name (the archive's too)
    material_store::PlaceMap return_freepuzzle_pos_dic() const;
    material_store::TextMap return_freepuzzle_flag_dic() const;
    material_store::TextMap _return_all_freepuzzle_flag_dic() const;
    int maxPosition() const;

private:
    void loadNumbered(const std::string& query);
    // Adds one frame to the info cache file (a new cache when there is none).
    static void recordInInfoCache(const std::string& key, int position, const std::string& name,
                                  const std::string& id, const std::string& flag);

    mutable std::mutex mutex_;  // guards every field below
    material_store::PlaceMap positions_;
    material_store::TextMap names_, flags_, ids_, pushIds_, allNames_, allFlags_;
    material_store::KeyAtMap downloadPlaces_;
    int maxPos_ = 0;
};
