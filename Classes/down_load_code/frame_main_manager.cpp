/*
 * Runs the frame side of the download flow on top of the shared pack steps. It mirrors the frame
 * tables into in-memory maps, builds the frame strip, splits the catalogue for the download panel,
 * and turns each job result into table writes and strip updates. Strip builds and table reloads
 * set the strip type and refresh the maps. Chosen keys are queued through the base, and each
 * new-frame result shrinks the pending list. After the last one, any failures counted since the
 * last build cause one rebuild and one alert. Listed-frame results update the strip cell by cell
 * and never raise the alert.
 */
#include "Classes/down_load_code/frame_main_manager.h"

#include <atomic>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/down_load_code/add_down_load_delegate.h"
#include "Classes/down_load_code/database_manager/beauty_frame_db.h"
#include "kit/foundation/Log.h"

namespace {

// Counts failed new-frame downloads in the current series and is shared by every manager in the
// process. It is zeroed by init_frame_scroll, by reset_frame_scrl, and by a successful showStrip
// with given big-frame flags. It is read only when a series ends.
std::atomic<int> frameFailures{0};

}  // namespace

// The constructor is private, so std::make_shared cannot reach it. The object must still live in a
// shared_ptr, because jobs, posts and the panel reach it through shared_from_this.
std::shared_ptr<frame_main_manager> frame_main_manager::create(std::string xmlLink,
                                                               std::weak_ptr<add_down_load_delegate> host,
                                                               std::string baseUrl) {
    return std::shared_ptr<frame_main_manager>(new frame_main_manager(std::move(xmlLink), std::move(host), std::move(baseUrl)));
}

frame_main_manager::frame_main_manager(std::string xmlLink, std::weak_ptr<add_down_load_delegate> host,
                                       std::string baseUrl)
    : material_pack_manager(std::move(xmlLink), std::move(host), std::move(baseUrl)),
      frame_db(std::make_shared<beauty_frame_db>()) {
    // The maps, all-frame flags included, are loaded at once, so lookups and counts work before
    // any strip is built.
    refreshMaps(true);
}

frame_main_manager::~frame_main_manager() {
    // The catalogue fetcher is told to forget its delegate, so a late fetch result is not routed
    // to this manager.
    if (frame_xml) frame_xml->setDelegate({});
}

int frame_main_manager::failureCount() { return frameFailures.load(); }

void frame_main_manager::show_down_fail_count(int count) { showFailureAlert(kFailureFormat, count); }

void frame_main_manager::setDown_and_view_delegate(std::weak_ptr<add_down_load_delegate> host) {
    std::lock_guard lock(mutex_);
    host_ = std::move(host);
}

void frame_main_manager::refreshMaps(bool withAllFlags) {
    // Every table read happens before the lock is taken. holdMaps then swaps the four base maps
    // and, in the same locked step, the id map and optionally the all-frame flags, so readers
    // never see maps from two different reads. With withAllFlags false, the old all-frame flags
    // are kept.
    auto ids = frame_db->return_frame_id_dic();
    auto all = frame_db->_return_all_frame_flag_dic();
    holdMaps(frame_db->return_frame_pos_dic(), frame_db->return_frame_name_dic(), frame_db->return_frame_flag_dic(),
             frame_db->return_frame_pushid_dic(), [&] {
                 idMap_ = std::move(ids);
                 if (withAllFlags) allFlagMap_ = std::move(all);
             });
}

void frame_main_manager::reset_frame_db() {
    int type;
    {
        std::lock_guard lock(mutex_);
        // The type is copied under the lock; the table call is then made outside it.
        type = _frame_type;
    }
    // Type 2 reloads the whole frame table; any other type calls return_data_by_pinjie.
    if (type == 2) frame_db->reset_frame_table();
    else frame_db->return_data_by_pinjie();
    // Only the strip maps and ids are refreshed here; the all-frame flags stay as they were.
    refreshMaps(false);
}

int frame_main_manager::lastStripType() const {
    std::lock_guard lock(mutex_);
    return _frame_type;
}

std::optional<FrameCatalogue> frame_main_manager::return_frame_xml_dic() const { return catalogue(); }

material_store::TextMap frame_main_manager::allFlagMap() const {
    std::lock_guard lock(mutex_);
    return allFlagMap_;
}

// --- catalogue

void frame_main_manager::down_load_by_xml() { down_load_xml(_xml_url); }

void frame_main_manager::down_load_xml(const std::string& url) { down_load_xml_by_url(url); }

void frame_main_manager::down_load_xml_by_url(const std::string& url) {
    auto dic = readCatalogue(url);
    if (!dic) {
        kit::Log::warning("frame catalogue " + url + ": " + err_msg());
        return;
    }
    takeCatalogue(*dic);
}

int frame_main_manager::insertRow(const FrameCatalogue& dic, size_t i, const std::string& count,
                                  const std::string& flag) {
    // The frame id is converted by dealImagePart::getFFfromStr before storing. The int returned is
    // insertFrame's own result, which markDownloaded treats as success only when it equals 1.
    return frame_db->insertFrame(dic.thumb[i], dic.name[i], dealImagePart::getFFfromStr(dic.frameID[i]), dic.tj_id[i],
                                 count, flag);
}

// A row with count "0" and flag "00" marks a download in progress. Any non-zero insert result
// counts as success; a failure makes the shared steps skip the key.
bool frame_main_manager::insertProvisional(const FrameCatalogue& dic, size_t i) { return insertRow(dic, i, "0", "00"); }

std::vector<std::string> frame_main_manager::piecesOf(const FrameCatalogue& dic, size_t i) {
    // Pieces are keyed by the item's catalogue index. An item without an entry gets an empty list,
    // and its job receives that list as is.
    auto it = dic.rec.find(int(i));
    return it == dic.rec.end() ? std::vector<std::string>{} : it->second;
}

void frame_main_manager::down_load_frame_tubiao_success(const std::string& key) {
    // A fetched icon makes the item a listed frame: flag "4" is what isListed and offerCount treat
    // as listed and still offerable. A key no longer in the catalogue is ignored.
    if (auto item = catalogueItem(key)) insertRow(item->dic, item->i, "0", "4");
}

// --- strip

kit::ViewPtr frame_main_manager::init_frame_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                                   const std::string& key, int type) {
    {
        std::lock_guard lock(mutex_);
        _frame_type = type;
    }
    // Failures from an earlier series must not be reported against the new strip.
    frameFailures = 0;
    reset_frame_db();
    material_strip_order order;
    // Type 1 gets the strip without the download-more cell and no count.
    order.kind = type == 1 ? material_strip_kind::frame_without_more : material_strip_kind::frame;
    order.frame = kit::Rect(0, 363.5, 320, 100);
    // Other types show how many catalogue items are still offerable, which may also reload the
    // all-frame flags. Example: catalogue a, b, c with flags a "0" and b "4" gives a count of 2.
    if (type != 1) order.count = return_download_able_count();
    // The maps are copied under the base's lock after reset_frame_db, so the strip starts from the
    // reloaded tables.
    order.copyMaps(mutex_, posMap_, nameMap_, flagMap_);
    return showStrip(order, std::move(delegate), key, std::nullopt);
}

kit::ViewPtr frame_main_manager::showStrip(material_strip_order& order,
                                           std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                           const std::string& key, const std::optional<material_store::TextMap>& bsFlags) {
    order.key = key;
    order.delegate = std::move(delegate);
    // The strip reaches the manager through the frame_show delegate interface, so the manager must
    // already be owned by a shared_ptr.
    order.frame_show = std::static_pointer_cast<frame_show_down_load_view_delegate>(shared_from_this());
    std::function<void()> keepFlags;
    // The callback refers to bsFlags by reference, so it is valid only while this call runs.
    if (bsFlags) keepFlags = [this, &bsFlags] { _bs_flag_dic = bsFlags; };
    auto made = material_strips::makeHeld(order, mutex_, frame_scrl, keepFlags);
    // When no strip is made nothing else changes: failures are not zeroed and no cell is marked.
    if (!made) return nullptr;
    if (bsFlags) frameFailures = 0;
    // A download queued before this strip existed shows as in progress on it at once.
    markFirstPending();
    return made->strip_view();
}

void frame_main_manager::reset_frame_scrl() {
    // Counts restart and the tables are reread before the existing strip is reinitialised around
    // the source-picture key. Without a strip, reinitStrip does nothing.
    frameFailures = 0;
    reset_frame_db();
    reinitStrip(kCurrentKey);
}

void frame_main_manager::clear_frame_scroll_view() {
    std::lock_guard lock(mutex_);
    // Only the weak pointer is dropped, so the strip view stays with its owner. Afterwards, result
    // handlers see no strip and lastStripType reports 0.
    frame_scrl.reset();
    _bs_flag_dic.reset();
    _frame_type = 0;
}

kit::ViewPtr frame_main_manager::buildGivenStrip(std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                                 const material_store::PlaceMap& pos,
                                                 const material_store::TextMap& name,
                                                 const material_store::TextMap& flag, const std::string& key) {
    material_strip_order order;
    // Neither builder has a download-more cell; the order has no kind for a hidden frame cell.
    order.kind = material_strip_kind::frame_without_more;
    order.frame = kit::Rect(0, 363.5, 320, 100);
    order.pos = pos;
    order.name = name;
    order.flag = flag;
    // The given flag map becomes the big-frame flags, which storeDownloaded and the listed-fail
    // path then keep in step.
    return showStrip(order, std::move(delegate), key, flag);
}

kit::ViewPtr frame_main_manager::init_bs_frame_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                                      const material_store::PlaceMap& pos,
                                                      const material_store::TextMap& name,
                                                      const material_store::TextMap& flag, const std::string& key) {
    return buildGivenStrip(std::move(delegate), pos, name, flag, key);
}

kit::ViewPtr frame_main_manager::init_bs_frame_no_source_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                                                const material_store::PlaceMap& pos,
                                                                const material_store::TextMap& name,
                                                                const material_store::TextMap& flag,
                                                                const std::string& key) {
    return buildGivenStrip(std::move(delegate), pos, name, flag, key);
}

void frame_main_manager::set_bs_flag_for_key(const std::string& key, const std::string& flag) {
    std::lock_guard lock(mutex_);
    // Keys are never added here. A key missing from the big-frame flags, or no big-frame flags at
    // all, leaves everything unchanged.
    if (!_bs_flag_dic) return;
    auto it = _bs_flag_dic->find(key);
    if (it != _bs_flag_dic->end()) it->second = flag;
}

std::optional<material_store::TextMap> frame_main_manager::bsFlagMap() const {
    std::lock_guard lock(mutex_);
    return _bs_flag_dic;
}

std::string frame_main_manager::frame_name_by_key(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = nameMap_.find(key);
    return it == nameMap_.end() ? "无" : it->second;
}

std::string frame_main_manager::return_frame_id_by_key(const std::string& key) const {
    return _return_frame_id_by_name(key).value_or("00");
}

std::optional<std::string> frame_main_manager::_return_frame_id_by_name(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = idMap_.find(key);
    if (it == idMap_.end()) return std::nullopt;
    return it->second;
}

material_store::TextMap frame_main_manager::return_push_id() const {
    std::lock_guard lock(mutex_);
    return pushIdMap_;
}

void frame_main_manager::reset_frame_all() {
    frame_db->return_data_by_all();
    refreshMaps(true);
}

int frame_main_manager::return_download_able_count() {
    auto dic = return_frame_xml_dic();
    // Without a catalogue nothing can be offered, so the count is 0.
    if (!dic) return 0;
    // An empty all-frame flag map means the flags were never loaded. The type's tables are reread,
    // then every row, and the all-frame flags are taken from that last load.
    if (allFlagMap().empty()) {
        reset_frame_db();
        frame_db->return_data_by_all();
        refreshMaps(true);
    }
    // offerCount counts catalogue keys that have no flag or flag "4".
    return offerCount(*dic, allFlagMap());
}

// --- panel

void frame_main_manager::show_frame_down_load() {
    // Every row is loaded before the fetcher starts, so the panel split sees every downloaded and
    // listed frame. The current catalogue, possibly none, is passed on.
    frame_db->return_data_by_all();
    refreshMaps(true);
    startFetcher(down_load_frame_xml_dic::init_with_xml(return_frame_xml_dic()));
}

void frame_main_manager::down_load_frame_xml_over(const std::optional<FrameCatalogue>& dic,
                                                  const std::vector<std::string>*, const std::vector<std::string>* big) {
    std::vector<std::string> offers, offerNames, offerBig, manage, manageNames;
    // Big icons are used only when a non-empty big list is given.
    bool withBig = big && !big->empty();
    const bool stripNow = hasStrip();
    material_store::TextMap catalogueNames;
    material_store::TextMap allFlags = allFlagMap();
    int type;
    {
        std::lock_guard lock(mutex_);
        type = _frame_type;
    }
    if (dic) {
        holdCatalogue(*dic);
        // Names pair thumb and name by index, up to the shorter list. emplace keeps the first name
        // of a duplicated key.
        for (size_t i = 0; i < dic->thumb.size() && i < dic->name.size(); ++i)
            catalogueNames.emplace(dic->thumb[i], dic->name[i]);
        for (size_t i = 0; i < dic->thumb.size(); ++i) {
            const std::string& key = dic->thumb[i];
            auto flag = allFlags.find(key);
            // Flags "0", "1" and "2" are the values a finished download leaves, so those frames
            // are not offered. An absent flag, "4" or the in-progress "00" is offered.
            if (flag != allFlags.end() && (flag->second == "0" || flag->second == "1" || flag->second == "2")) continue;
            auto name = catalogueNames.find(key);
            if (name == catalogueNames.end()) continue;
            // A spliced collage's strip would need the catalogue's long-frame marks, which it has not.
            if (type != 0 && type != 2) continue;
            // With strip type 1, or any type other than 0 and 2, the offer list therefore stays
            // empty and only the manage list is filled.
            offers.push_back(key);
            offerNames.push_back(name->second);
            if (withBig) {
                // A big icon is added only when the big list reaches index i, so a shorter big
                // list leaves offerBig shorter than offers.
                if (i < big->size()) offerBig.push_back((*big)[i]);
            }
        }
        // Only frames flagged "0" in the all-frame flags and still named in the catalogue can be
        // deleted from the panel.
        for (const auto& [key, flag] : allFlags) {
            if (flag != "0") continue;
            auto name = catalogueNames.find(key);
            if (name == catalogueNames.end()) continue;
            manage.push_back(key);
            manageNames.push_back(name->second);
        }
    }
    down_load_base_view::Lists lists;
    // The lists point at these locals, so they stay valid only until this function returns.
    lists.offers = &offers;
    lists.bigIcons = withBig ? &offerBig : nullptr;
    lists.manage = &manage;
    lists.offerNames = &offerNames;
    lists.manageNames = &manageNames;
    // noStrip uses the strip state sampled at the start, before any catalogue work.
    lists.noStrip = !stripNow;
    showPanel(lists, kPanelTitle);
    // Once the panel is shown, the fetcher's delegate is cleared and the fetcher released.
    dropFetcher();
}

void frame_main_manager::down_load_frame(const std::vector<std::string>& keys) {
    const auto shown = [this](material_strip& s, const FrameCatalogue& dic, size_t i, bool listed) {
        const std::string& key = dic.thumb[i];
        {
            std::lock_guard lock(mutex_);
            // The key moves to the in-progress flag "00" under the lock. The shared step has
            // already asked isListed, so a listed key still takes the listed job.
            pushIdMap_[key] = dic.tj_id[i];
            idMap_[key] = dealImagePart::getFFfromStr(dic.frameID[i]);
            flagMap_[key] = "00";
            allFlagMap_[key] = "00";
        }
        // A listed key already has a cell, which is marked and started. An unlisted key gets a new
        // cell named from the catalogue.
        if (listed) {
            s.downloading_by_key(key);
            s.down_load_by_key(key);
        } else {
            s.scroll_add_view_by_name(dic.name[i], key, "00");
        }
    };
    // Passing false means the host is told once at the end when no strip exists. With a strip, the
    // first pending download is marked instead.
    if (queueChosenKeys(keys, shown, false)) markFirstPending();
}

// The tapped cell is queued on a pool worker. downloading_frame_img_with_key does the same work on
// the calling thread, which may read the catalogue over the network.
void frame_main_manager::download_frame_img_with_key(const std::string& key) { postListedItem(key); }

void frame_main_manager::downloading_frame_img_with_key(const std::string& key) { queueListedItem(key); }

void frame_main_manager::delete_down_load_frame(const std::vector<std::string>& keys) {
    // The in-memory flags are forgotten, and the strip rebuilt, only when the table delete
    // succeeds.
    if (frame_db->delete_dynamic_frame(keys)) forgetDeleted(keys);
}

// --- job results

bool frame_main_manager::markDownloaded(const std::string& key, const std::string& count) {
    if (frame_db->updateFrame(key, count)) return true;
    // The row went meanwhile (a newer table object purged it): the item is written again.
    auto item = catalogueItem(key);
    // The reinserted row has flag "0". A key no longer in the catalogue, or an insert result other
    // than 1, reports failure.
    return item && insertRow(item->dic, item->i, count, "0") == 1;
}

bool frame_main_manager::storeDownloaded(const std::string& key, const std::string& count) {
    // The key leaves the pending list first, even if the table write then fails, so the series can
    // still end.
    removePending(key);
    if (!markDownloaded(key, count)) return false;
    // A big-frame flag changes only for a key the given flags already hold.
    set_bs_flag_for_key(key, "0");
    std::lock_guard lock(mutex_);
    // The count reads this map: a frame downloaded no longer counts.
    allFlagMap_[key] = "0";
    return true;
}

void frame_main_manager::reportFailures(int failures) {
    // The rebuild runs on the main thread, with the manager kept alive by the capture; the base
    // posts the alert to the main thread.
    down_load_on_main([self = shared_from_this()] { self->reset_frame_scrl(); });
    show_down_fail_count(failures);
}

void frame_main_manager::frame_down_load_succece(const std::string& key, const std::string& flag) {
    // A failed table write ends the handler without touching the strip. newItemEnded is true only
    // when a strip exists and nothing is left pending. Example: a, b and c are queued, a fails,
    // then b and c succeed. After c the count is 1, so the strip is rebuilt once and one alert
    // reports 1.
    if (!storeDownloaded(key, flag) || !newItemEnded(key, true)) return;
    if (const int failures = frameFailures.load()) reportFailures(failures);
}

void frame_main_manager::frame_down_load_fail(const std::string& key) {
    removePending(key);
    // The failure is counted before the row is deleted and the series checked, so a failing last
    // item is included in its own report.
    ++frameFailures;
    frame_db->delete_dynamic_frame({key});
    if (newItemEnded(key, false)) reportFailures(frameFailures.load());
}

void frame_main_manager::frame_youhuo_down_load_succece(const std::string& key, const std::string& flag) {
    if (storeDownloaded(key, flag)) listedItemEnded(key, true);
}

void frame_main_manager::frame_youhuo_down_load_fail(const std::string& key) {
    removePending(key);
    if (!frame_db->updateframe_for_youhu(key)) return;
    // Only when the table takes the listed state back does the key return to flag "4". Failures of
    // listed frames are never counted.
    set_bs_flag_for_key(key, "4");
    listedItemEnded(key, false);
}

void frame_main_manager::frame_power_down_load_succece(const std::string& key, const std::string& flag) {
    // The reported flag is written as both the count and the flag of a fresh catalogue row. The
    // pending list and the strip are left alone.
    if (auto item = catalogueItem(key)) insertRow(item->dic, item->i, flag, flag);
}
