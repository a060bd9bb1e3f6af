/*
 * Manages one decoration kind's pack. It builds the kind's table object from a class name, reads
 * the catalogue, builds the strips, shows the download panel and turns the download jobs' results
 * into table rows. A row carries "4" after the icon job, "00" while it is queued, and "0" when it
 * is inserted after a download; a failed new item's row is deleted. Every strip build first
 * reloads the table and the base's maps. Map changes happen under the base's mutex_, and job
 * results hand their rebuilds to the main thread.
 */
#include "Classes/down_load_code/decorate_main_manager.h"

#include <atomic>

#include "Classes/down_load_code/add_down_load_delegate.h"
#include "Classes/down_load_code/database_manager/beauty_decorate_db.h"
#include "Classes/widgets/create_active_factory.h"
#include "kit/foundation/Log.h"

namespace {

// A single counter shared by every manager of every decoration kind; reset_decorate_scrl zeroes it
// and the failure alert shows it.
std::atomic<int> decorationFailures{0};

// Maps a table class name to its table object. An unknown name is logged and gets a table of the
// base kind, so decorate_db is never null.
std::shared_ptr<beauty_decorate_db> makeTable(const std::string& cls) {
    if (cls == "beauty_decorate_smoke") return std::make_shared<beauty_decorate_smoke>();
    if (cls == "beauty_decorate_words") return std::make_shared<beauty_decorate_words>();
    if (cls == "beauty_decorate_loverly") return std::make_shared<beauty_decorate_loverly>();
    if (cls == "beauty_decorate_post") return std::make_shared<beauty_decorate_post>();
    if (cls == "beauty_puzzle_background_db") return std::make_shared<beauty_puzzle_background_db>();
    kit::Log::warning("decoration manager: unknown table class " + cls);
    return std::make_shared<beauty_decorate_db>(beauty_decorate_db::baseKind());
}

}  // namespace

std::shared_ptr<decorate_main_manager> decorate_main_manager::create(std::string xmlLink,
                                                                     std::weak_ptr<add_down_load_delegate> host,
                                                                     std::string tableClass, std::string baseUrl) {
    // The constructor is private, so the object is made here with new inside a shared_ptr, the
    // owner that shared_from_this needs.
    return std::shared_ptr<decorate_main_manager>(
        new decorate_main_manager(std::move(xmlLink), std::move(host), std::move(tableClass), std::move(baseUrl)));
}

decorate_main_manager::decorate_main_manager(std::string xmlLink, std::weak_ptr<add_down_load_delegate> host,
                                             std::string tableClass, std::string baseUrl)
    : material_pack_manager(std::move(xmlLink), std::move(host), std::move(baseUrl)),
      tableClass_(std::move(tableClass)), decorate_db(makeTable(tableClass_)) {
    refreshMaps();
}

decorate_main_manager::~decorate_main_manager() {
    // Clears the catalogue fetcher's delegate so that it no longer reports to a manager being
    // destroyed.
    if (decorate_xml) decorate_xml->setDelegate({});
}

std::optional<std::string> decorate_main_manager::getTitleTextFromDBObject(const std::string& cls) {
    if (cls == "beauty_decorate_smoke") return "烟雾装饰";
    if (cls == "beauty_decorate_loverly") return "卡通装饰";
    if (cls == "beauty_decorate_words") return "文字装饰";
    if (cls == "beauty_decorate_post") return "海报装饰";
    if (cls == "beauty_puzzle_background_db") return "自由拼图背景";
    return std::nullopt;
}

int decorate_main_manager::failureCount() { return decorationFailures.load(); }

void decorate_main_manager::refreshMaps() {
    holdMaps(decorate_db->return_decorate_pos_dic(), decorate_db->return_decorate_name_dic(),
             decorate_db->return_decorate_flag_dic(), decorate_db->return_decorate_pushid_dic());
}

std::optional<DecorateCatalogue> decorate_main_manager::return_decorate_xml_dic() const { return catalogue(); }

// --- catalogue

void decorate_main_manager::down_load_by_xml() { down_load_xml(_xml_url); }

void decorate_main_manager::down_load_xml(const std::string& url) { down_load_xml_by_url(url); }

void decorate_main_manager::down_load_xml_by_url(const std::string& url) {
    auto dic = readCatalogue(url);
    // Logs the item count of a catalogue that was read, or the reader's error message when none
    // was read; only a catalogue that was read is taken.
    kit::Log::info("decoration catalogue " + url +
                   (dic ? ": " + std::to_string(dic->decorate_thumb.size()) + " items" : ": " + err_msg()));
    if (dic) takeCatalogue(*dic);
}

bool decorate_main_manager::insertProvisional(const DecorateCatalogue& dic, size_t i) {
    // The row has the thumb key, empty name fields, the push id and flag "00", a state the panel
    // does not offer again.
    return decorate_db->insertdecorate(dic.decorate_thumb[i], "", "", dic.decorate_tjid[i], "", "00");
}

std::vector<std::string> decorate_main_manager::piecesOf(const DecorateCatalogue& dic, size_t i) {
    return {dic.decorate_pic[i]};
}

void decorate_main_manager::down_load_decorate_tubiao_success(const std::string& key) {
    // Only a key still in the held catalogue gets a row; flag "4" keeps it among the panel's
    // offers.
    if (auto item = catalogueItem(key))
        decorate_db->insertdecorate(key, "", "", item->dic.decorate_tjid[item->i], "0", "4");
}

// --- strips

kit::ViewPtr decorate_main_manager::buildStrip(material_strip_kind kind, const kit::Rect& frame,
                                               std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                               const std::string& key, bool counted) {
    // Reloads the table and the maps first, so the strip is built from the rows stored now.
    decorate_db->reset_decorate_table();
    refreshMaps();
    material_strip_order order;
    order.kind = kind;
    order.frame = frame;
    // A strip built uncounted shows a count of 0 and skips the catalogue comparison.
    order.count = counted ? return_download_able_count() : 0;
    order.copyMaps(mutex_, posMap_, nameMap_, flagMap_);
    order.key = key;
    order.delegate = std::move(delegate);
    order.decorate_show = std::static_pointer_cast<decorate_show_down_load_view_delegate>(shared_from_this());
    // makeHeld is given mutex_ and decorate_scrl for the new strip. When no strip is made, null is
    // returned and nothing is marked pending.
    auto made = material_strips::makeHeld(order, mutex_, decorate_scrl);
    if (!made) return nullptr;
    markFirstPending();
    return made->strip_view();
}

kit::ViewPtr decorate_main_manager::init_special_decorate_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                                                 const std::string& key) {
    return buildStrip(material_strip_kind::special_decorate,
                      create_active_factory::autoresize_to_main_bound(kit::Rect(0, 100, 640, 660), 0, 2),
                      std::move(delegate), key);
}

kit::ViewPtr decorate_main_manager::init_decorate_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                                         const std::string& key, const std::string&) {
    // The class name is ignored; this builds the same strip as the two-argument form.
    return init_decorate_scroll(std::move(delegate), key);
}

kit::ViewPtr decorate_main_manager::init_decorate_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                                         const std::string& key) {
    return buildStrip(material_strip_kind::decorate, kit::Rect(0, -35, 320, 100), std::move(delegate), key);
}

kit::ViewPtr decorate_main_manager::init_decorate_no_source_scroll(
    std::weak_ptr<scroll_base_view_change_delegate> delegate, const std::string& key) {
    {
        std::lock_guard lock(mutex_);
        // Set before the build and never cleared here. Afterwards, a successful choice in
        // down_load_decorate rebuilds the whole strip instead of marking the first pending item.
        _show_special_type_flag = true;
    }
    return buildStrip(material_strip_kind::decorate, kit::Rect(0, -35, 320, 100), std::move(delegate), key);
}

kit::ViewPtr decorate_main_manager::init_decorate_no_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                                            const std::string& key) {
    return buildStrip(material_strip_kind::decorate, kit::Rect(20, 365.5, 280, 85), std::move(delegate), key, false);
}

bool decorate_main_manager::showsSpecialType() const {
    std::lock_guard lock(mutex_);
    return _show_special_type_flag;
}

void decorate_main_manager::reset_decorate_scrl() {
    // Zeroes the counter shared by all decoration kinds, then rebuilds from the reloaded table
    // with the no-decoration picture as the key.
    decorationFailures = 0;
    decorate_db->reset_decorate_table();
    refreshMaps();
    reinitStrip(kNoDecoration);
}

void decorate_main_manager::clear_decorate_scroll_view() {
    std::lock_guard lock(mutex_);
    decorate_scrl.reset();
}

int decorate_main_manager::return_download_able_count() {
    // Returns 0 when no catalogue is held. An empty flag map is reloaded from the table before the
    // offers are counted against the stored flags.
    const auto now = decorate_db->return_decorate_shishi_flag_dic();
    auto dic = return_decorate_xml_dic();
    if (!dic) return 0;
    if (flagMap().empty()) {
        decorate_db->reset_decorate_table();
        refreshMaps();
    }
    return offerCount(*dic, now);
}

// --- panel

void decorate_main_manager::show_decorate_down_load() {
    startFetcher(down_load_decorate_xml_dic::init_with_xml(return_decorate_xml_dic(), _xml_url));
}

void decorate_main_manager::down_load_decorate_xml_over(const std::optional<DecorateCatalogue>& dic,
                                                        const std::vector<std::string>*,
                                                        const std::vector<std::string>* big) {
    // Items whose row is missing or flagged "4" are offered, any other flag is skipped, and rows
    // flagged "0" are listed to manage. For example, with rows a:"0", b:"4", c:"00" and a
    // catalogue of a, b, d, the panel offers b and d and lists a to manage.
    const auto now = decorate_db->return_decorate_shishi_flag_dic();
    const bool stripNow = hasStrip();
    std::vector<std::string> offers, offerBig, manage;
    const bool withBig = big && !big->empty();
    if (dic) {
        holdCatalogue(*dic);
        for (size_t i = 0; i < dic->decorate_thumb.size(); ++i) {
            const std::string& key = dic->decorate_thumb[i];
            auto it = now.find(key);
            if (it != now.end() && it->second != "4") continue;
            offers.push_back(key);
            // Big icons follow the offers by catalogue index; an index past the end of the big
            // list adds none.
            if (withBig && i < big->size()) offerBig.push_back((*big)[i]);
        }
    }
    for (const auto& [key, flag] : now)
        if (flag == "0") manage.push_back(key);
    down_load_base_view::Lists lists;
    lists.offers = &offers;
    lists.bigIcons = withBig ? &offerBig : nullptr;
    lists.manage = &manage;
    lists.noStrip = !stripNow;
    showPanel(lists, getTitleTextFromDBObject(tableClass_));
    dropFetcher();
}

void decorate_main_manager::down_load_decorate(const std::vector<std::string>& keys) {
    // Runs for each chosen key: it records the push id and flag "00" under the lock. A listed cell
    // is then marked downloading, started, and the badge is lowered; otherwise a cell flagged "00"
    // is added.
    const auto shown = [this](material_strip& s, const DecorateCatalogue& dic, size_t i, bool listed) {
        const std::string& key = dic.decorate_thumb[i];
        {
            std::lock_guard lock(mutex_);
            pushIdMap_[key] = dic.decorate_tjid[i];
            flagMap_[key] = "00";
        }
        if (listed) {
            s.downloading_by_key(key);
            s.down_load_by_key(key);
            s.minus_down_load_count_label();
        } else {
            s.scroll_add_view_by_name("", key, "00");
        }
    };
    // Stops when queueing fails or nothing is pending. The special strip is rebuilt on the main
    // thread; the plain one only marks its first pending item.
    if (!queueChosenKeys(keys, shown, true) || !firstPending()) return;
    bool special;
    {
        std::lock_guard lock(mutex_);
        special = _show_special_type_flag;
    }
    if (special) down_load_on_main([self = shared_from_this()] { self->reset_decorate_scrl(); });
    else markFirstPending();
}

void decorate_main_manager::download_decorate_img_with_key(const std::string& key) { postListedItem(key); }

void decorate_main_manager::downloading_decorate_img_with_key(const std::string& key) { queueListedItem(key); }

void decorate_main_manager::delete_down_load_decorate(const std::vector<std::string>& keys) {
    // The maps forget the keys only when the table delete succeeds.
    if (decorate_db->delete_dynamic_decorate(keys)) forgetDeleted(keys);
}

// --- job results

bool decorate_main_manager::markDownloaded(const std::string& key) {
    if (decorate_db->updatedecorate(key)) return true;
    // The row went meanwhile (a newer table object purged it): the item is written again.
    auto item = catalogueItem(key);
    return item && decorate_db->insertdecorate(key, "", "", item->dic.decorate_tjid[item->i], "", "0") == 1;
}

void decorate_main_manager::decorate_down_load_succece(const std::string& key) {
    removePending(key);
    // removePending comes first, so the item leaves the queue whether or not its row can be
    // written; newItemEnded runs only for a marked row.
    if (markDownloaded(key)) newItemEnded(key, true);
}

void decorate_main_manager::decorate_down_load_fail(const std::string& key) {
    removePending(key);
    // The row is deleted so the panel offers the item again. The alert, showing the count shared
    // by all kinds, and the rebuild follow only when newItemEnded returns true.
    ++decorationFailures;
    decorate_db->delete_dynamic_decorate({key});
    if (!newItemEnded(key, false)) return;
    showFailureAlert(kFailureFormat, decorationFailures.load());
    down_load_on_main([self = shared_from_this()] { self->reset_decorate_scrl(); });
}

void decorate_main_manager::decorate_youhuo_down_load_succece(const std::string& key) {
    removePending(key);
    if (markDownloaded(key)) listedItemEnded(key, true);
}

void decorate_main_manager::decorate_youhuo_down_load_fail(const std::string& key) {
    removePending(key);
    // A listed item's failure keeps its row: updatedecorate_for_youhuo rewrites it, and only a
    // successful rewrite ends the item.
    if (decorate_db->updatedecorate_for_youhuo(key)) listedItemEnded(key, false);
}

void decorate_main_manager::decorate_power_down_load_succece(const std::string& key) {
    // Inserts a row flagged "0" with the catalogue's push id, or an empty id for a key the
    // catalogue lacks. Nothing pending is removed and no strip is told.
    auto item = catalogueItem(key);
    decorate_db->insertdecorate(key, "", "", item ? item->dic.decorate_tjid[item->i] : "", "", "0");
}
