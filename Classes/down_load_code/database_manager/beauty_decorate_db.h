#pragma once
// Decorations (smoke, words, cartoon, poster) and collage backgrounds: per kind an
// information table of items, an inner position table and a position table of the places
// the kind's last catalogue gave. The base class does all the work over the tables its kind
// names; a subclass per kind names them and seeds its ten built-in items. The maps are
// guarded; accessors hand out copies.
#include <mutex>
#include <string>
#include <vector>

#include "Classes/down_load_code/database_manager/material_store.h"

namespace kit {
class Database;
class Value;
}  // namespace kit

class beauty_decorate_db {
public:
    // What a kind is: its three fixed table names and its built-in items.
    struct Kind {
        const char* information;
        const char* inner;
        const char* positions;
        const char* infoKey;  // nullptr for the collage backgrounds and the base tables
        bool sixColumns;      // with decorate_id
        std::vector<const char*> seedKeys;
        std::vector<const char*> seedPushIds;
        bool selfBackground;  // the collage backgrounds end with the "own photo" item
    };

    // The base tables, which only the upgrade pass creates and seeds.
    static const Kind& baseKind();
    static void create_decorate_db();
    static void check_decorate_update();
    static bool insert_data_into_decorate_manager();

    // The purge of rows whose flag is not "0", "1" or "4", then the full load.
    explicit beauty_decorate_db(const Kind& kind);
    virtual ~beauty_decorate_db() = default;
    beauty_decorate_db(const beauty_decorate_db&) = delete;
    beauty_decorate_db& operator=(const beauty_decorate_db&) = delete;

    std::string return_decorate_table_name() const { return kind_.information; }
    std::string return_inner_table_name() const { return kind_.inner; }
    std::string return_download_table_name() const { return kind_.positions; }
    std::string return_info_key() const { return kind_.infoKey ? kind_.infoKey : ""; }

    // 1 when the purge ran, else 0.
    int deleteDecorateFlag();
    // Catalogue places, then the full load.
    void reset_decorate_table();
    // Rows of the position table whose icon is in the material folder, kept by save flag 2,
    // or 1 with the "big_" picture there too; place = "no" - 1.
    void init_down_load_table_dic();
    // Every row, placed by the position merge; every name is two blanks.
    void init_data_from_decorate_table();
    // Nothing: the inner places of these kinds are always empty.
    void init_decorate_inner_table_dic() {}
    // Replaces the position table with the catalogue's lists (places 0 and 9999 left out).
    void insert_postion_with_key(const std::vector<std::string>* keys, const std::vector<kit::Value>* places,
                                 const std::vector<kit::Value>* saveFlags);
    // Writes an item after the last loaded one ("4" never replaces a row); id and count are
    // not stored. 1 when written.
    int insertdecorate(const std::string& key, const std::string& name, const std::string& id,
                       const std::string& pushId, const std::string& count, const std::string& dirFlag);
    // Flag "0" or "4"; 1 when a row changed.
    int updatedecorate(const std::string& key);
    int updatedecorate_for_youhuo(const std::string& key);
    // One transaction; 0 for no keys or a failure.
    int delete_dynamic_decorate(const std::vector<std::string>& keys);
    // Key -> flag of every row now; empty when the database cannot be opened.
    material_store::TextMap return_decorate_shishi_flag_dic() const;

    material_store::PlaceMap return_decorate_pos_dic() const;
    material_store::TextMap return_decorate_name_dic() const;
    material_store::TextMap return_decorate_flag_dic() const;
    material_store::TextMap return_decorate_pushid_dic() const;
    int maxPosition() const;

protected:
    // Creation (first-run or upgrade statement texts) and seeding of a kind.
    static void createKind(const Kind& kind, bool upgrade);
    static bool seedKind(const Kind& kind);

private:
    int updateFlag(const std::string& key, const char* flag);

    const Kind& kind_;
    mutable std::mutex mutex_;  // guards every field below
    material_store::TextMap _decorate_name;
    material_store::TextMap _decorate_push_id;
    material_store::PlaceMap _decorate_position;
    material_store::TextMap _decorate_dir_flag;
    material_store::KeyAtMap position_decorate_dic;
    int _max_pos = 0;
};

class beauty_decorate_smoke : public beauty_decorate_db {
public:
    static const Kind& kind();
    beauty_decorate_smoke() : beauty_decorate_db(kind()) {}
    static void create_decorate_smoke_db() { createKind(kind(), false); }
    static void check_decorate_smoke_update() { createKind(kind(), true); }
    static bool insert_data_into_decorate_smoke_manager() { return seedKind(kind()); }
};

class beauty_decorate_words : public beauty_decorate_db {
public:
    static const Kind& kind();
    beauty_decorate_words() : beauty_decorate_db(kind()) {}
    static void create_decorate_words_db() { createKind(kind(), false); }
    static void check_decorate_words_update() { createKind(kind(), true); }
    static bool insert_data_into_decorate_words_manager() { return seedKind(kind()); }
};

class beauty_decorate_loverly : public beauty_decorate_db {
public:
    static const Kind& kind();
    beauty_decorate_loverly() : beauty_decorate_db(kind()) {}
    static void create_decorate_loverly_db() { createKind(kind(), false); }
    static void check_decorate_loverly_update() { createKind(kind(), true); }
    static bool insert_data_into_decorate_loverly_manager() { return seedKind(kind()); }
};

class beauty_decorate_post : public beauty_decorate_db {
public:
    static const Kind& kind();
    beauty_decorate_post() : beauty_decorate_db(kind()) {}
    static void create_decorate_post_db() { createKind(kind(), false); }
    static void check_decorate_post_update() { createKind(kind(), true); }
    static bool insert_data_into_decorate_post_manager() { return seedKind(kind()); }
};

// Its full load ends with "puzzlebgimage_self.jpg" (the user's own photo), which has no row.
class beauty_puzzle_background_db : public beauty_decorate_db {
public:
    static const Kind& kind();
    beauty_puzzle_background_db() : beauty_decorate_db(kind()) {}
    static void create_beauty_puzzle_background_db() { createKind(kind(), false); }
    static void check_beauty_puzzle_background_db_update() { createKind(kind(), true); }
    static bool insert_data_into_beauty_puzzle_background_manager() { return seedKind(kind()); }

    static constexpr const char* kSelfKey = "puzzlebgimage_self.jpg";
};
