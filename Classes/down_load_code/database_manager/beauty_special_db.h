#pragma once
// Special effects ("beauty_special_*.jpg" overlays): table specialInformation1_2 with the
// option rows of each special (special_information_info), the built-in order
// (inner_specialInformation), the places of downloaded specials (special_pos), and two
// archives beside the database (names and flags). Every upgrade pass deletes the built-in
// and downloaded specials, moves the rest behind the 52 places of the built-in list and
// writes the built-in ones again. The option numbers of the built-in specials come from the
// bundle's "beauty_special_options.json". The maps are guarded; accessors hand out copies.
#include <mutex>
#include <string>
#include <vector>

#include "Classes/down_load_code/database_manager/material_store.h"

namespace kit {
class Database;
}

class beauty_special_db {
public:
    using OptionMap = std::map<std::string, int>;

    static void create_special_db();
    static void check_update();
    // The 39 built-in specials of types "0" and "1" with their inner places and option rows,
    // in one transaction; both archives then hold exactly their names and flags.
    static bool insert_data_into_manager();

    // The keys of the whole built-in list (52, types "2" and "3" included), in list order.
    static const std::vector<std::string>& builtInKeys();
    // The 39 keys the fill writes.
    static std::vector<std::string> writtenKeys();

    static std::string nameArchivePath();  // Documents/"beauty_camera_special_info_file"
    static std::string flagArchivePath();  // Documents/"beauty_camera_special_flag_info_file"
    static constexpr const char* kOptionsResource = "beauty_special_options";  // .json

    // The archives, the purge, the load of type "0" and the highest position.
    beauty_special_db();

    // Deletes rows whose flag is not "0", "1" or "4" and drops them from the flag archive.
    void delete_special_flag();
    // The largest special_pos (0 for an empty table); 100 when the database cannot be opened.
    int get_max_pos_from_special();
    void init_inner_table_dic();
    // Download places of one type ("0" to "3"; anything else: every type).
    void init_down_load_table_dic(const std::string& type);
    // The rows of one type ("0" to "3"; anything else: the type "0" rows not listed only),
    // placed by the position merge with the download and inner places.
    void return_data_from_special_table(const std::string& type);
    // Key -> name over the same query.
    material_store::TextMap return_special_name_dic(const std::string& type);
    void init_special_opt();
    void reset_special_table(const std::string& type);
    void reset_special_opt() { init_special_opt(); }

    material_store::TextMap return_special_id_dic() const;
    material_store::TextMap return_special_pushid_dic() const;
    material_store::TextMap return_special_name_dic() const;
    material_store::PlaceMap return_special_pos_dic() const;
    material_store::TextMap return_special_flag_dic() const;
    // The option stored under "<rate_type><key>", 0 when absent.
    int return_special_f_opt_dic_by_key(const std::string& rateAndKey) const;
    int return_special_b_opt_dic_by_key(const std::string& rateAndKey) const;
    int return_special_t_opt_dic_by_key(const std::string& rateAndKey) const;
    // Rebuilds the all-flags map from the table and returns it.
    material_store::TextMap return_special_all_flag_dic();

    // Replaces special_pos (places 0 and 9999 left out); nothing when one of the first three
    // lists is missing; ends at the first failure.
    void insert_special_postion_with_key(const std::vector<std::string>* keys, const std::vector<int>* places,
                                         const std::vector<int>* flags, const std::vector<std::string>* types);
    // One special and its option rows ("res<group>_<code><key>" in the option maps) in one
    // transaction; "4" never replaces a row. True when committed.
    bool insert_special(const std::string& key, const std::string& name, const std::string& id,
                        const std::string& pushId, const std::string& flag, const std::string& type,
                        const OptionMap& front, const OptionMap& back, const OptionMap& top);
    // The list form, without a transaction; false only when the database cannot be opened.
    bool insert_special_by_img(const std::vector<std::string>& keys, const std::vector<std::string>& names,
                               const std::vector<std::string>& ids, const std::vector<std::string>& pushIds,
                               const std::vector<std::string>& flags, const OptionMap& front, const OptionMap& back,
                               const OptionMap& top);
    // False when the database cannot be opened or the statement fails.
    bool delete_special_by_img(const std::vector<std::string>& keys);
    // Records the given flag; false when the database cannot be opened or the statement fails.
    bool update_special_by_img(const std::string& key, const std::string& flag);

    int maxPosition() const;

private:
    // Option rows of one special from the maps; false at the first failing statement.
    bool writeOptions(kit::Database& db, const std::string& key, const OptionMap& front, const OptionMap& back,
                      const OptionMap& top);
    void writeArchivesLocked() const;

    mutable std::mutex mutex_;  // guards every field below
    material_store::TextMap pushIds_, ids_, names_, flags_;
    material_store::PlaceMap positions_;
    OptionMap frontOptions_, backOptions_, topOptions_;
    material_store::KeyAtMap innerPlaces_, downloadPlaces_;
    material_store::TextMap allNames_, allFlags_;
    int maxPos_ = 0;
};
