/*
 * Stores the special-effect materials: rows in specialInformation1_2, aspect option numbers in
 * special_information_info, built-in list places in inner_specialInformation and download places
 * in special_pos. The built-in fill writes the named kList entries, with options parsed from a
 * bundle property list, then writes the name and flag archives. The constructor reads those
 * archives, purges unknown flags, loads the type "0" view and takes the largest position. Loads
 * query first and swap results in under mutex_, and inserts append at maxPos_ + 1 while keeping
 * allNames_, allFlags_ and the archives in step.
 */
#include "Classes/down_load_code/database_manager/beauty_special_db.h"

#include <array>
#include <iterator>

#include "Classes/down_load_code/database_manager/db_manager_base.h"
#include "kit/data/Database.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Value.h"

namespace {

// One built-in entry. Entries with a null name appear in builtInKeys and in check_update's delete
// list but are never written. position goes into special_pos, while the entry's index in kList
// goes into inner_specialInformation.
struct BuiltInSpecial {
    const char* key;
    const char* name;  // nullptr: a type "2" or "3" entry, never written
    const char* id;
    const char* type;
    int position;
};

// The whole built-in list; the list index is the inner place.
const BuiltInSpecial kList[] = {
    {"beauty_special_anjiao_80.jpg", "暗 角", "01", "0", 1},
    {"beauty_special_qjxg1_80.jpg", nullptr, nullptr, "2", 0},
    {"beauty_special_blfg_80.jpg", "玻璃反光", "cd", "0", 9},
    {"beauty_special_guahua_boli.jpg", "刮花玻璃", "9f", "0", 4},
    {"beauty_special_guanban_lvse02.jpg", nullptr, nullptr, "2", 0},
    {"beauty_special_guangsuguangxian_04.jpg", "光束光线4", "a7", "0", 5},
    {"beauty_special_yiguang_right_80.jpg", "逆光-右", "bd", "0", 10},
    {"beauty_special_guanxian.jpg", "光 线", "95", "0", 6},
    {"beauty_special_guangying_diejia01.jpg", "光影1", "aa", "0", 7},
    {"beauty_special_shiguangzhiliu.jpg", "时光之流", "9b", "0", 8},
    {"beauty_special_oldphoto_lvse.jpg", nullptr, nullptr, "2", 0},
    {"beauty_special_oldmovie.jpg", "旧电影", "ad", "0", 11},
    {"beauty_special_wenyi_time.jpg", "时 光", "be", "0", 12},
    {"beauty_special_wenyi_listen.jpg", "聆 听", "bf", "0", 18},
    {"beauty_special_wenyi_recall.jpg", "记 忆", "c0", "0", 13},
    {"beauty_special_rihanfeng02.jpg", "日韩风2", "89", "1", 13},
    {"beauty_special_rihanfeng01.jpg", "日韩风1", "88", "0", 19},
    {"beauty_special_youchuo05.jpg", "邮戳5", "b7", "0", 20},
    {"beauty_special_guangying.jpg", "光 影", "96", "0", 2},
    {"beauty_special_yishidexia_80.jpg", "遗失的夏", "d8", "0", 14},
    {"beauty_special_jimo_80.jpg", "寂寞映画", "d0", "0", 15},
    {"beauty_special_yedengdai_80.jpg", "夜的等待", "d7", "0", 16},
    {"beauty_special_zhaoan_80.jpg", "早 安", "d9", "0", 17},
    {"beauty_special_wenyi_experience.jpg", "经 历", "c1", "0", 21},
    {"beauty_special_rhf03.jpg", "日韩风3", "8a", "0", 22},
    {"beauty_special_wenyi_goromime.jpg", "远行", "c3", "1", 7},
    {"beauty_special_tongjin_80.jpg", "昔日憧憬", "d5", "1", 8},
    {"beauty_special_yangwangtiankong_80.jpg", "仰望天空", "d6", "1", 9},
    {"beauty_special_zhongxia_80.jpg", "仲夏之梦", "da", "1", 10},
    {"beauty_special_wuhoushiguang_80.jpg", "午后时光", "d4", "1", 11},
    {"beauty_special_leidiandi_80.jpg", "泪的点滴", "d1", "1", 12},
    {"beauty_special_rhf04.jpg", "日韩风4", "8b", "1", 14},
    {"beauty_special_youzhuo01.jpg", "邮戳1", "b3", "1", 15},
    {"beauty_special_xzwy02.jpg", "小资文艺2", "92", "1", 16},
    {"beauty_special_qingxin_riguang03.jpg", nullptr, nullptr, "3", 0},
    {"beauty_special_qingxin_riguang02.jpg", nullptr, nullptr, "3", 0},
    {"beauty_special_qingxin_riguang04.jpg", nullptr, nullptr, "3", 0},
    {"beauty_special_qjxg3_80.jpg", nullptr, nullptr, "2", 0},
    {"beauty_special_jbgx.jpg", nullptr, nullptr, "2", 0},
    {"beauty_special_suduzhigan.jpg", nullptr, nullptr, "2", 0},
    {"beauty_special_wzgh.jpg", nullptr, nullptr, "2", 0},
    {"beauty_special_shape_lvse02.jpg", nullptr, nullptr, "2", 0},
    {"beauty_special_gexing01.jpg", nullptr, nullptr, "3", 0},
    {"beauty_special_gexing02.jpg", nullptr, nullptr, "3", 0},
    {"beauty_special_autumn_guangying.jpg", "秋天光影", "10", "0", 3},
    {"beauty_special_autumn_weidao.jpg", "秋天味道", "13", "1", 1},
    {"beauty_special_autumn_yiye.jpg", "一叶之秋", "15", "1", 2},
    {"beauty_special_autumn_shouhuo.jpg", "收获的秋", "14", "1", 3},
    {"beauty_special_idealife.jpg", "创意生活", "00", "1", 3},
    {"beauty_special_idealife2.jpg", "创意生活2", "00", "1", 4},
    {"beauty_special_ImpossibleIsNothing.jpg", "没有不可能", "00", "1", 5},
    {"beauty_special_VIsForVictory.jpg", "胜利的手势", "00", "1", 6},
};
constexpr int kListLength = static_cast<int>(sizeof kList / sizeof kList[0]);
// check_update shifts the kept rows by this count.
static_assert(kListLength == 52);

// Aspect codes of the option rows, in row order within a group.
constexpr int kOptionCodes[] = {11, 169, 916, 34, 43};

// special_information_info holds one row per image and rate_type, where rate_type = group + 10 *
// aspect code; for example, group 2 of code 169 is 1692.
const char* const kCreate[] = {
    "create table if not exists specialInformation1_2(special_img text primary key, special_name text, special_flag "
    "text, special_pushid text, special_id text default '00', special_pos integer, special_type text)",
    "create table if not exists special_information_info(special_img text, rate_type integer, comOp integer, cutOp "
    "integer, toumin integer, primary key(special_img, rate_type))",
    "create table if not exists inner_specialInformation(special_img text primary key, special_pos integer)",
    "create table if not exists special_pos(special_img text primary key, special_pos integer, special_flag integer, "
    "special_type text)",
};

// Only these four values filter by special_type; any other value, such as an empty string, takes
// each query's fallback.
bool isType(const std::string& type) { return type == "0" || type == "1" || type == "2" || type == "3"; }

void createTables() {
    if (auto db = material_store::open())
        for (const char* sql : kCreate) db->executeUpdate(sql);
}

// Stops at the first successful fill; three failures are dropped silently.
void fillUpToThreeTimes() {
    for (int attempt = 0; attempt < 3; ++attempt)
        if (beauty_special_db::insert_data_into_manager()) break;
}

// key -> groups -> five rows of (front, back, top), from the bundle; empty (logged) when the
// file is missing or not in that shape.
using OptionRows = std::map<std::string, std::vector<std::vector<std::array<int, 3>>>>;
// For each key, groups are read in order until one lacks exactly five rows of three cells; that
// group and all after it are dropped, while earlier groups stay. A cell that is not an integer
// becomes 0, and a key whose value is not an array gets no entry.
OptionRows builtInOptions() {
    OptionRows out;
    auto root = kit::Bundle::main().propertyListForResource(beauty_special_db::kOptionsResource);
    const kit::Value* specials = root ? root->find("specials") : nullptr;
    const kit::ValueDict* dict = specials ? specials->asDict() : nullptr;
    if (!dict) {
        kit::Log::error("specials: the option numbers are missing from the bundle");
        return out;
    }
    for (const auto& [key, groups] : *dict) {
        const kit::ValueArray* list = groups.asArray();
        if (!list) continue;
        auto& into = out[key];
        for (const kit::Value& group : *list) {
            const kit::ValueArray* rows = group.asArray();
            if (!rows || rows->size() != std::size(kOptionCodes)) break;
            std::vector<std::array<int, 3>> parsed;
            for (const kit::Value& row : *rows) {
                const kit::ValueArray* cells = row.asArray();
                if (!cells || cells->size() != 3) break;
                parsed.push_back({static_cast<int>((*cells)[0].asInt().value_or(0)),
                                  static_cast<int>((*cells)[1].asInt().value_or(0)),
                                  static_cast<int>((*cells)[2].asInt().value_or(0))});
            }
            if (parsed.size() != std::size(kOptionCodes)) break;
            into.push_back(std::move(parsed));
        }
    }
    return out;
}

// Builds the lookup key for the option maps: rate type 1692 with "beauty_special_guanxian.jpg"
// gives "1692beauty_special_guanxian.jpg", the form the *_opt_dic_by_key accessors expect.
std::string optionKey(int rateType, const std::string& key) { return std::to_string(rateType) + key; }

}  // namespace

// Returns all 52 keys, named or not, built once on the first call.
const std::vector<std::string>& beauty_special_db::builtInKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        for (const auto& entry : kList) out.emplace_back(entry.key);
        return out;
    }();
    return keys;
}

// Returns only the entries the fill writes, that is, those with a name.
std::vector<std::string> beauty_special_db::writtenKeys() {
    std::vector<std::string> out;
    for (const auto& entry : kList)
        if (entry.name) out.emplace_back(entry.key);
    return out;
}

std::string beauty_special_db::nameArchivePath() { return material_store::documentsFile("beauty_camera_special_info_file"); }

std::string beauty_special_db::flagArchivePath() {
    return material_store::documentsFile("beauty_camera_special_flag_info_file");
}

void beauty_special_db::create_special_db() {
    createTables();
    fillUpToThreeTimes();
}

// Rebuilds after an update: creates missing tables, removes every kList key and every row flagged
// "0", moves the remaining rows past the whole list and refills the built-ins.
void beauty_special_db::check_update() {
    if (auto db = material_store::open()) {
        for (const char* sql : kCreate) db->executeUpdate(sql);
        // The built-in and the downloaded specials go; the rest move behind the whole list.
        std::string marks;
        std::vector<kit::SqlValue> keys;
        for (const auto& entry : kList) {
            marks += ", ?";
            keys.emplace_back(entry.key);
        }
        // The leading 0 opens the in-list so each key can append ", ?".
        db->executeUpdateWithArguments("delete from specialInformation1_2 where special_img in (0" + marks +
                                           ") or special_flag = '0'",
                                       keys);
        // A kept row at position 5 moves to 57, clear of every built-in position, all of which are
        // 22 or below.
        db->executeUpdate("update specialInformation1_2 set special_pos = special_pos + ?", kListLength);
    }
    fillUpToThreeTimes();
}

// One transaction covers all rows; a failure in any row logs the database message and returns
// false before the commit. For each named entry it writes the main row with flag "1" and pushid
// "000000", the inner place (its kList index) and, when the bundle has options for the key, five
// rows per group. The archives are written only after the commit.
bool beauty_special_db::insert_data_into_manager() {
    auto db = material_store::open();
    if (!db) return false;
    const OptionRows options = builtInOptions();
    material_store::TextMap names, flags;
    {
        kit::Transaction transaction(*db);
        if (!transaction.active()) return false;
        for (int index = 0; index < kListLength; ++index) {
            const BuiltInSpecial& s = kList[index];
            if (!s.name) continue;
            // The stored name is the bundle's localized form of the list text.
            const std::string name = kit::Bundle::main().localizedString(s.name);
            bool ok = db->executeUpdate(
                "replace into specialInformation1_2(special_img,special_name,special_flag,special_pushid,special_id,"
                "special_pos, special_type) values(?, ?, '1', ?, ?, ?, ?)",
                s.key, name, "000000", s.id, s.position, s.type);
            names[s.key] = name;
            flags[s.key] = "1";
            ok = ok && db->executeUpdate("replace into inner_specialInformation(special_img,special_pos) values(?,?)",
                                         s.key, index);
            if (auto it = options.find(s.key); ok && it != options.end()) {
                for (size_t group = 0; ok && group < it->second.size(); ++group) {
                    for (size_t row = 0; ok && row < std::size(kOptionCodes); ++row) {
                        const auto& cells = it->second[group][row];
                        // rate_type packs group and aspect: group 0 of code 11 is 110, and group 1
                        // of code 43 is 431.
                        ok = db->executeUpdate("replace into special_information_info(special_img, rate_type, comOp, "
                                               "cutOp, toumin) values(?, ?, ?, ?, ?)",
                                               s.key, static_cast<int>(group) + 10 * kOptionCodes[row], cells[0],
                                               cells[1], cells[2]);
                    }
                }
            }
            if (!ok) {
                kit::Log::warning("specials: the built-in fill was rolled back: " + db->lastErrorMessage());
                return false;
            }
        }
        if (!transaction.commit()) return false;
    }
    material_store::writeTextArchive(nameArchivePath(), names);
    material_store::writeTextArchive(flagArchivePath(), flags);
    return true;
}

// The purge runs before the load so invalid rows never reach the maps. The largest position is
// read without the lock and stored under it. innerPlaces_ stays empty until init_inner_table_dic
// is called.
beauty_special_db::beauty_special_db()
    : allNames_(material_store::readTextArchive(nameArchivePath())),
      allFlags_(material_store::readTextArchive(flagArchivePath())) {
    delete_special_flag();
    reset_special_table("0");
    const int highest = get_max_pos_from_special();
    std::lock_guard<std::mutex> lock(mutex_);
    maxPos_ = highest;
}

// Takes no lock; its callers already hold mutex_.
void beauty_special_db::writeArchivesLocked() const {
    material_store::writeTextArchive(nameArchivePath(), allNames_);
    material_store::writeTextArchive(flagArchivePath(), allFlags_);
}

// Keeps only flags "0", "1" and "4", in the table and in allFlags_, and rewrites the flag archive
// even when the database does not open.
void beauty_special_db::delete_special_flag() {
    if (auto db = material_store::open())
        db->executeUpdate(
            "delete from specialInformation1_2 where special_flag <> '0' and special_flag <> '1' and special_flag <> '4'");
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(allFlags_, [](const auto& entry) {
        return entry.second != "0" && entry.second != "1" && entry.second != "4";
    });
    material_store::writeTextArchive(flagArchivePath(), allFlags_);
}

// Returns 100 when the database does not open and 0 when the query returns no row.
int beauty_special_db::get_max_pos_from_special() {
    auto db = material_store::open();
    if (!db) return 100;
    auto rows = db->executeQuery("select max(special_pos) from specialInformation1_2");
    return rows.next() ? static_cast<int>(rows.integer(0)) : 0;
}

// Maps each built-in's list index to its key for the position merge.
void beauty_special_db::init_inner_table_dic() {
    material_store::KeyAtMap inner;
    if (auto db = material_store::open()) {
        auto rows = db->executeQuery("select * from inner_specialInformation");
        while (rows.next()) inner[static_cast<int>(rows.integer("special_pos"))] = rows.text("special_img");
    }
    std::lock_guard<std::mutex> lock(mutex_);
    innerPlaces_ = std::move(inner);
}

// A row is kept only when its material file exists and either its flag is 2, or its flag is 1 and
// one of "b_0"+key to "b_4"+key exists. The stored place is special_pos minus one, so position 3
// lands at place 2; a later row with the same place overwrites an earlier one.
void beauty_special_db::init_down_load_table_dic(const std::string& type) {
    material_store::KeyAtMap places;
    if (auto db = material_store::open()) {
        auto rows = isType(type) ? db->executeQuery("select * from special_pos where special_type = ?", type)
                                 : db->executeQuery("select * from special_pos");
        while (rows.next()) {
            const std::string key = rows.text("special_img");
            if (!material_store::materialFileExists(key)) continue;
            const auto flag = rows.integer("special_flag");
            bool take = flag == 2;
            for (int n = 0; flag == 1 && !take && n <= 4; ++n)
                take = material_store::materialFileExists("b_" + std::to_string(n) + key);
            if (take) places[static_cast<int>(rows.integer("special_pos")) - 1] = key;
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    downloadPlaces_ = std::move(places);
}

namespace {
// A known type selects all its rows whatever their flag; any other value selects type "0" rows not
// flagged "4".
kit::ResultSet typeQuery(kit::Database& db, const std::string& type) {
    if (isType(type))
        return db.executeQuery("select * from specialInformation1_2 where special_type = ? order by special_pos", type);
    return db.executeQuery(
        "select * from specialInformation1_2 where special_flag <> '4' and special_type = '0' order by special_pos");
}
}  // namespace

// Clears the four per-view maps but only adds to allNames_. Rows are numbered from 1 in position
// order and merged with both place maps. maxPos_ is not changed here.
void beauty_special_db::return_data_from_special_table(const std::string& type) {
    auto db = material_store::open();
    if (!db) return;
    auto rows = typeQuery(*db, type);
    if (!rows.ok()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    pushIds_.clear();
    ids_.clear();
    names_.clear();
    flags_.clear();
    material_store::KeyAtMap order;
    material_store::PlaceMap index;
    for (int k = 1; rows.next(); ++k) {
        const std::string key = rows.text("special_img");
        pushIds_[key] = rows.text("special_pushid");
        ids_[key] = rows.text("special_id");
        names_[key] = rows.text("special_name");
        allNames_[key] = rows.text("special_name");
        flags_[key] = rows.text("special_flag");
        order[k] = key;
        index[key] = k;
    }
    positions_ = db_manager_base::resort_pos(downloadPlaces_, innerPlaces_, order, index);
}

// Runs its own query without the lock and leaves the members unchanged; returns an empty map when
// the database does not open.
material_store::TextMap beauty_special_db::return_special_name_dic(const std::string& type) {
    material_store::TextMap names;
    auto db = material_store::open();
    if (!db) return names;
    auto rows = typeQuery(*db, type);
    while (rows.next()) names[rows.text("special_img")] = rows.text("special_name");
    return names;
}

// Adds or overwrites entries without clearing, so options of removed rows stay in the maps.
void beauty_special_db::init_special_opt() {
    auto db = material_store::open();
    if (!db) return;
    auto rows = db->executeQuery("select * from special_information_info");
    if (!rows.ok()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    while (rows.next()) {
        const std::string k = optionKey(static_cast<int>(rows.integer("rate_type")), rows.text("special_img"));
        frontOptions_[k] = static_cast<int>(rows.integer("comOp"));
        backOptions_[k] = static_cast<int>(rows.integer("cutOp"));
        topOptions_[k] = static_cast<int>(rows.integer("toumin"));
    }
}

// Places come first because the data load merges with downloadPlaces_; inner places are not
// reloaded here.
void beauty_special_db::reset_special_table(const std::string& type) {
    init_down_load_table_dic(type);
    return_data_from_special_table(type);
    init_special_opt();
}

material_store::TextMap beauty_special_db::return_special_id_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ids_;
}
material_store::TextMap beauty_special_db::return_special_pushid_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pushIds_;
}
// Returns allNames_, which holds the archive and every loaded name, not the last view's names_.
material_store::TextMap beauty_special_db::return_special_name_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return allNames_;
}
material_store::PlaceMap beauty_special_db::return_special_pos_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return positions_;
}
material_store::TextMap beauty_special_db::return_special_flag_dic() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return flags_;
}
int beauty_special_db::maxPosition() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return maxPos_;
}

// Returns 0 for a key with no option; keys take optionKey's form.
int beauty_special_db::return_special_f_opt_dic_by_key(const std::string& rateAndKey) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = frontOptions_.find(rateAndKey);
    return it == frontOptions_.end() ? 0 : it->second;
}
int beauty_special_db::return_special_b_opt_dic_by_key(const std::string& rateAndKey) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = backOptions_.find(rateAndKey);
    return it == backOptions_.end() ? 0 : it->second;
}
int beauty_special_db::return_special_t_opt_dic_by_key(const std::string& rateAndKey) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = topOptions_.find(rateAndKey);
    return it == topOptions_.end() ? 0 : it->second;
}

// Reads every row's flag and replaces allFlags_ in memory only, leaving the archive unchanged.
// When the database does not open, both the result and allFlags_ become empty.
material_store::TextMap beauty_special_db::return_special_all_flag_dic() {
    material_store::TextMap flags;
    if (auto db = material_store::open()) {
        auto rows = db->executeQuery("select special_img, special_flag from specialInformation1_2");
        while (rows.next()) flags[rows.text(0)] = rows.text(1);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    allFlags_ = flags;
    return flags;
}

// Empties special_pos, then writes entries up to the shortest of the three required lists,
// skipping places 0 and 9999. A missing types list, or one shorter than the rest, writes a NULL
// type. The first failed write returns, leaving the entries written so far.
void beauty_special_db::insert_special_postion_with_key(const std::vector<std::string>* keys,
                                                        const std::vector<int>* places, const std::vector<int>* flags,
                                                        const std::vector<std::string>* types) {
    if (!keys || !places || !flags) return;
    auto db = material_store::open();
    if (!db || !db->executeUpdate("delete from special_pos")) return;
    for (size_t i = 0; i < keys->size() && i < places->size() && i < flags->size(); ++i) {
        if ((*places)[i] == 0 || (*places)[i] == 9999) continue;
        const kit::SqlValue type = types && i < types->size() ? kit::SqlValue((*types)[i]) : kit::SqlValue();
        if (!db->executeUpdate(
                "replace into special_pos(special_img, special_pos, special_flag, special_type) values(?, ?, ?, ?)",
                (*keys)[i], (*places)[i], (*flags)[i], type))
            return;
    }
}

// The caller must hold mutex_, since this updates the option maps. It looks up
// "res<group>_<code><key>" for groups 0 to 9 and the five codes in order, e.g. "res0_11" then
// "res0_169"; the first name missing from front ends the walk with true. Missing back or top
// values count as 0, and the first failed row returns false.
bool beauty_special_db::writeOptions(kit::Database& db, const std::string& key, const OptionMap& front,
                                     const OptionMap& back, const OptionMap& top) {
    for (int group = 0; group < 10; ++group) {
        for (int code : kOptionCodes) {
            const std::string name = "res" + std::to_string(group) + "_" + std::to_string(code) + key;
            auto f = front.find(name);
            if (f == front.end()) return true;
            auto b = back.find(name);
            auto t = top.find(name);
            const int bValue = b == back.end() ? 0 : b->second;
            const int tValue = t == top.end() ? 0 : t->second;
            const int rateType = group + 10 * code;
            if (!db.executeUpdate("replace into special_information_info(special_img, rate_type, comOp, cutOp, toumin) "
                                  "values(?, ?, ?, ?, ?)",
                                  key, rateType, f->second, bValue, tValue))
                return false;
            const std::string k = optionKey(rateType, key);
            frontOptions_[k] = f->second;
            backOptions_[k] = bValue;
            topOptions_[k] = tValue;
        }
    }
    return true;
}

// The row and its options share one transaction, and the lock is held throughout. Members,
// archives and maxPos_ change only after the commit, so a failure leaves them as they were.
bool beauty_special_db::insert_special(const std::string& key, const std::string& name, const std::string& id,
                                       const std::string& pushId, const std::string& flag, const std::string& type,
                                       const OptionMap& front, const OptionMap& back, const OptionMap& top) {
    auto db = material_store::open();
    if (!db) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    kit::Transaction transaction(*db);
    if (!transaction.active()) return false;
    // A listed-only item keeps the row it may already have; that is no error to log.
    const std::string verb = flag == "4" ? "insert or ignore into " : "replace into ";
    // Uses maxPos_ + 1 as the position, e.g. 60 when maxPos_ is 59; a zero change count returns
    // false before any options are written.
    if (!db->executeUpdate(verb + "specialInformation1_2(special_img, special_name, special_id, special_pushid, "
                                  "special_flag, special_pos, special_type) values(?, ?, ?, ?, ?, ?, ?)",
                           key, name, id, pushId, flag, maxPos_ + 1, type) ||
        db->changes() == 0)
        return false;
    if (!writeOptions(*db, key, front, back, top) || !transaction.commit()) return false;
    allNames_[key] = name;
    allFlags_[key] = flag;
    writeArchivesLocked();
    ++maxPos_;
    return true;
}

// Works through the shortest of the five lists without a transaction and returns true whenever the
// database opens. Options are written before each row, and a failed option write does not stop
// that row; the row is written without special_type. maxPos_ rises for every entry, even when its
// row fails, and the archives are written once at the end.
bool beauty_special_db::insert_special_by_img(const std::vector<std::string>& keys,
                                              const std::vector<std::string>& names,
                                              const std::vector<std::string>& ids,
                                              const std::vector<std::string>& pushIds,
                                              const std::vector<std::string>& flags, const OptionMap& front,
                                              const OptionMap& back, const OptionMap& top) {
    auto db = material_store::open();
    if (!db) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < keys.size() && i < names.size() && i < ids.size() && i < pushIds.size() && i < flags.size();
         ++i) {
        writeOptions(*db, keys[i], front, back, top);
        if (db->executeUpdate("replace into specialInformation1_2(special_img, special_name, special_id, special_pushid, "
                              "special_flag, special_pos) values(?, ?, ?, ?, ?, ?)",
                              keys[i], names[i], ids[i], pushIds[i], flags[i], maxPos_ + 1)) {
            allNames_[keys[i]] = names[i];
            allFlags_[keys[i]] = flags[i];
        }
        ++maxPos_;
    }
    writeArchivesLocked();
    return true;
}

// '00' opens the in-list, so an empty key list still forms a valid statement, matching only a row
// keyed '00'. On success the keys leave allFlags_ and the flag archive, while allNames_ keeps
// them.
bool beauty_special_db::delete_special_by_img(const std::vector<std::string>& keys) {
    auto db = material_store::open();
    if (!db) return false;
    std::string marks;
    std::vector<kit::SqlValue> args;
    for (const std::string& key : keys) {
        marks += ", ?";
        args.emplace_back(key);
    }
    const bool ok =
        db->executeUpdateWithArguments("delete from specialInformation1_2 where special_img in ('00'" + marks + ")", args);
    std::lock_guard<std::mutex> lock(mutex_);
    if (ok) {
        for (const std::string& key : keys) allFlags_.erase(key);
        material_store::writeTextArchive(flagArchivePath(), allFlags_);
    }
    return ok;
}

// Succeeds even when no row has the key, and in that case still records the flag in allFlags_ and
// the archive.
bool beauty_special_db::update_special_by_img(const std::string& key, const std::string& flag) {
    auto db = material_store::open();
    if (!db) return false;
    const bool ok =
        db->executeUpdate("update specialInformation1_2 set special_flag = ? where special_img = ?", flag, key);
    std::lock_guard<std::mutex> lock(mutex_);
    if (ok) {
        allFlags_[key] = flag;
        material_store::writeTextArchive(flagArchivePath(), allFlags_);
    }
    return ok;
}
