/*
 * Holds the steps both pack managers share, written once over the manager type M and its catalogue
 * type C. M names its storage through the member pointers in M::packParts (pending keys, held
 * catalogue, strip, table, fetcher, catalogue reader, rebuild) and through its job and panel
 * types. The keysOf, placesOf and typesOf overloads pick the catalogue lists by type. A download
 * goes from catalogue to provisional row, then to a job queued on the host with its key appended
 * to the pending list, then to a result that clears the key and updates flags and strip. Each
 * helper holds the lock only for its own map or list work; host, table and strip calls happen
 * outside it.
 */
#include "Classes/down_load_code/material_pack_manager.h"

#include <algorithm>

#include "Classes/HttpOperator/HttpOperator.h"
#include "Classes/down_load_code/add_down_load_delegate.h"
#include "Classes/down_load_code/database_manager/beauty_decorate_db.h"
#include "Classes/down_load_code/database_manager/beauty_frame_db.h"
#include "Classes/down_load_code/decorate_main_manager.h"
#include "Classes/down_load_code/frame_main_manager.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Screen.h"

namespace {

// The catalogue lists the shared steps read, by the catalogue's own names.
const std::vector<std::string>& keysOf(const FrameCatalogue& dic) { return dic.thumb; }
const std::vector<std::string>& keysOf(const DecorateCatalogue& dic) { return dic.decorate_thumb; }
const std::vector<kit::Value>& placesOf(const FrameCatalogue& dic) { return dic.framedownloadno; }
const std::vector<kit::Value>& placesOf(const DecorateCatalogue& dic) { return dic.decorate_no; }
const std::vector<kit::Value>& typesOf(const FrameCatalogue& dic) { return dic.framedownloadtype; }
const std::vector<kit::Value>& typesOf(const DecorateCatalogue& dic) { return dic.decorate_type; }

// Alert texts and the failure format pass through the main bundle's localization before use.
std::string words(const char* text) { return kit::Bundle::main().localizedString(text); }

}  // namespace

template <class M, class C>
material_pack_manager<M, C>::material_pack_manager(std::string xmlLink, std::weak_ptr<add_down_load_delegate> host,
                                                   std::string baseUrl)
    : _xml_url(std::move(xmlLink)), _base_url(std::move(baseUrl)), host_(std::move(host)) {}

template <class M, class C>
std::shared_ptr<down_load_base_delegate> material_pack_manager<M, C>::jobDelegate() {
    // self() is M, so the delegate is the manager's own shared_ptr; M must already be owned by
    // one.
    return std::static_pointer_cast<down_load_base_delegate>(self().shared_from_this());
}

template <class M, class C>
std::shared_ptr<add_down_load_delegate> material_pack_manager<M, C>::host() const {
    std::lock_guard lock(mutex_);
    // The host is held weakly. A gone host yields null, which queueJob and takeCatalogue treat as
    // nothing to do.
    return host_.lock();
}

template <class M, class C>
std::shared_ptr<material_strip> material_pack_manager<M, C>::strip() const {
    std::lock_guard lock(mutex_);
    // The strip slot is a weak pointer in M. Callers get a strong copy, or null once the view's
    // owner has dropped it.
    return (self().*M::packParts.strip).lock();
}

template <class M, class C>
void material_pack_manager<M, C>::holdMaps(material_store::PlaceMap pos, material_store::TextMap names,
                                           material_store::TextMap flags, material_store::TextMap pushIds,
                                           const std::function<void()>& alsoLocked) {
    std::lock_guard lock(mutex_);
    posMap_ = std::move(pos);
    nameMap_ = std::move(names);
    flagMap_ = std::move(flags);
    pushIdMap_ = std::move(pushIds);
    // alsoLocked lets a manager replace its own extra maps in the same locked step.
    if (alsoLocked) alsoLocked();
}

template <class M, class C>
bool material_pack_manager<M, C>::hasStrip() const {
    return strip() != nullptr;
}

template <class M, class C>
std::optional<C> material_pack_manager<M, C>::catalogue() const {
    std::lock_guard lock(mutex_);
    // A copy is returned, so callers can read it without the lock.
    return self().*M::packParts.catalogue;
}

template <class M, class C>
void material_pack_manager<M, C>::holdCatalogue(const C& dic) {
    std::lock_guard lock(mutex_);
    self().*M::packParts.catalogue = dic;
}

template <class M, class C>
std::vector<std::string> material_pack_manager<M, C>::pendingDownloads() const {
    std::lock_guard lock(mutex_);
    return self().*M::packParts.pending;
}

template <class M, class C>
material_store::TextMap material_pack_manager<M, C>::flagMap() const {
    std::lock_guard lock(mutex_);
    return flagMap_;
}

template <class M, class C>
std::string material_pack_manager<M, C>::err_msg() const {
    std::lock_guard lock(mutex_);
    return err_msg_;
}

template <class M, class C>
std::optional<size_t> material_pack_manager<M, C>::catalogueIndex(const C& dic, const std::string& key) {
    const auto& keys = keysOf(dic);
    // The first matching key wins, so a key listed twice always maps to its first index.
    auto it = std::find(keys.begin(), keys.end(), key);
    if (it == keys.end()) return std::nullopt;
    return size_t(it - keys.begin());
}

template <class M, class C>
auto material_pack_manager<M, C>::catalogueItem(const std::string& key) const -> std::optional<held_item> {
    auto dic = catalogue();
    auto i = dic ? catalogueIndex(*dic, key) : std::nullopt;
    if (!i) return std::nullopt;
    // The item carries its own copy of the catalogue, so its index stays valid however the held
    // one changes.
    return held_item{std::move(*dic), *i};
}

template <class M, class C>
int material_pack_manager<M, C>::offerCount(const C& dic, const material_store::TextMap& flags) {
    int count = 0;
    for (const auto& key : keysOf(dic)) {
        auto it = flags.find(key);
        // A key counts when it has no flag or is listed ("4"). Example: keys a, b, c with flags a
        // "0" and b "4" count b and c, giving 2.
        count += it == flags.end() || it->second == "4";
    }
    return count;
}

template <class M, class C>
bool material_pack_manager<M, C>::isListed(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto f = flagMap_.find(key);
    // Only "4" is listed; the in-progress "00" and the downloaded values are not.
    return f != flagMap_.end() && f->second == "4";
}

template <class M, class C>
void material_pack_manager<M, C>::removePending(const std::string& key) {
    std::lock_guard lock(mutex_);
    // std::erase removes every copy of the key, so a key queued twice leaves in one call.
    std::erase(self().*M::packParts.pending, key);
}

template <class M, class C>
std::optional<std::string> material_pack_manager<M, C>::firstPending() const {
    std::lock_guard lock(mutex_);
    const auto& pending = self().*M::packParts.pending;
    if (pending.empty()) return std::nullopt;
    return pending.front();
}

template <class M, class C>
void material_pack_manager<M, C>::markFirstPending() {
    auto s = strip();
    auto first = firstPending();
    if (!s || !first) return;
    // The pending list keeps queue order, so its front is the oldest queued key. The mark is
    // posted to the main thread, and nothing happens without a strip or a pending key.
    down_load_on_main([s, key = *first] { s->downloading_by_key(key); });
}

// --- catalogue

template <class M, class C>
std::optional<C> material_pack_manager<M, C>::readCatalogue(const std::string& url) {
    auto http = HttpOperator::create();
    // The reader is M's member function pointer on HttpOperator. On failure its error text is
    // stored under the lock for err_msg.
    auto dic = ((*http).*M::packParts.read)(url);
    if (!dic) {
        std::lock_guard lock(mutex_);
        err_msg_ = http->err_msg();
    }
    return dic;
}

template <class M, class C>
void material_pack_manager<M, C>::takeCatalogue(const C& dic) {
    holdCatalogue(dic);
    const auto& keys = keysOf(dic);
    const auto& types = typesOf(dic);
    (self().*M::packParts.table)->insert_postion_with_key(&keys, &placesOf(dic), &types);
    auto host = this->host();
    // Without a host the catalogue is still held and the positions written, but no icon is
    // fetched.
    if (!host) return;
    for (size_t i = 0; i < keys.size(); ++i) {
        // Only items whose type is 1 get an icon job, with no piece files; a job that cannot be
        // made is skipped.
        if (material_store::intValue(types[i]) != 1) continue;
        auto icon = down_load_base::init_with_img<typename M::icon_job>(keys[i], {}, _base_url);
        if (!icon) continue;
        icon->setDelegate(jobDelegate());
        host->down_load_all_info(icon);
    }
    // The host is a screen: never let its last reference go on this worker.
    kit::RunLoop::main().post([host = std::move(host)] {});
}

// --- queueing

template <class M, class C>
bool material_pack_manager<M, C>::queueJob(const std::shared_ptr<down_load_base>& job,
                                           const std::shared_ptr<add_down_load_delegate>& host,
                                           const std::string& key) {
    // A null job or host queues nothing and leaves the pending list unchanged.
    if (!job || !host) return false;
    job->setDelegate(jobDelegate());
    host->down_load_all_info(job);
    // The key is appended only after the host has been handed the job.
    std::lock_guard lock(mutex_);
    (self().*M::packParts.pending).push_back(key);
    return true;
}

template <class M, class C>
bool material_pack_manager<M, C>::queueChosen(const C& dic, size_t i, bool listed,
                                              const std::shared_ptr<add_down_load_delegate>& host) {
    const std::string& key = keysOf(dic)[i];
    // M::piecesOf supplies the item's piece files. Listed items take M's listed job; all others
    // take its new job.
    auto pieces = self().piecesOf(dic, i);
    std::shared_ptr<down_load_base> job;
    if (listed) job = down_load_base::init_with_img<typename M::listed_job>(key, std::move(pieces), _base_url);
    else job = down_load_base::init_with_img<typename M::new_job>(key, std::move(pieces), _base_url);
    return queueJob(job, host, key);
}

template <class M, class C>
bool material_pack_manager<M, C>::queueChosenKeys(const std::vector<std::string>& keys, const shown_step& shown,
                                                  bool tellHostEach) {
    // The catalogue, host and strip are sampled once, so every key in the call sees the same ones.
    // Without a catalogue nothing is queued.
    const auto dic = catalogue();
    const auto host = this->host();
    const auto s = strip();
    for (const auto& key : keys) {
        if (!dic) break;
        auto i = catalogueIndex(*dic, key);
        // A key missing from the catalogue, or whose provisional row fails, is skipped without
        // touching the strip.
        if (!i || !self().insertProvisional(*dic, *i)) continue;
        // Listed state is read before shown runs, since shown may overwrite the key's flag.
        const bool listed = isListed(key);
        // With tellHostEach and no strip, the host is told after each queued job, and once more at
        // the end.
        if (queueChosen(*dic, *i, listed, host) && !s && tellHostEach) host->down_load_view_did_need_to_update();
        // shown runs for the key even if its job could not be queued.
        if (s) shown(*s, *dic, *i, listed);
    }
    // The result says whether a strip existed. Without one, the host is told once to update its
    // view.
    if (s) return true;
    if (host) host->down_load_view_did_need_to_update();
    return false;
}

template <class M, class C>
void material_pack_manager<M, C>::postListedItem(const std::string& key) {
    // The capture keeps the manager alive until the worker has queued the item.
    kit::WorkerPool::shared().postLongJob([self = self().shared_from_this(), key] { self->queueListedItem(key); });
}

template <class M, class C>
void material_pack_manager<M, C>::queueListedItem(const std::string& key) {
    auto dic = catalogue();
    // A missing catalogue is read now, on this thread, from the manager's own link, and kept for
    // later calls.
    if (!dic) {
        auto http = HttpOperator::create();
        dic = ((*http).*M::packParts.read)(_xml_url);
        if (dic) holdCatalogue(*dic);
    }
    if (!dic) {
        // If it still cannot be read, the strip's cell is told of the failure on the main thread;
        // without a strip nothing happens.
        if (auto s = strip()) down_load_on_main([s, key] { s->down_load_fail(key); });
        return;
    }
    const auto& keys = keysOf(*dic);
    for (size_t i = 0; i < keys.size(); ++i) {
        // Items are matched by key. A match whose provisional row fails is passed over, and the
        // search goes on.
        if (keys[i] != key || !self().insertProvisional(*dic, i)) continue;
        auto host = this->host();
        // The item is always queued as listed, whatever its flag, and the host is then released on
        // the main thread.
        queueChosen(*dic, i, true, host);
        if (host) kit::RunLoop::main().post([host = std::move(host)] {});
        // Only the first queued match is handled; a key not in the catalogue queues nothing.
        return;
    }
}

// --- job results

// A ready cell is told from the download worker: the strip's call waits for its own
// cell-building thread first.
template <class M, class C>
bool material_pack_manager<M, C>::newItemEnded(const std::string& key, bool ready) {
    {
        std::lock_guard lock(mutex_);
        // A finished frame is flagged "0"; a failed one loses its flag, so it reads as offerable
        // again.
        if (ready) flagMap_[key] = "0";
        else flagMap_.erase(key);
    }
    auto s = strip();
    // Without a strip this returns false, so no alert follows.
    if (!s) return false;
    if (ready) s->down_load_success(key);
    else down_load_on_main([s, key] { s->down_load_normal_fail(key); });
    // While keys are pending, the next one is marked and false is returned. True means the series
    // on this strip is over.
    if (firstPending()) {
        markFirstPending();
        return false;
    }
    return true;
}

// Without a strip the flag map keeps the row's old flag: the next build reads the table.
template <class M, class C>
void material_pack_manager<M, C>::listedItemEnded(const std::string& key, bool ready) {
    auto s = strip();
    if (!s) return;
    {
        std::lock_guard lock(mutex_);
        // A failed listed frame goes back to "4", so its cell stays listed and offerable.
        flagMap_[key] = ready ? "0" : "4";
    }
    if (ready) s->down_load_success(key);
    else down_load_on_main([s, key] { s->down_load_fail(key); });
    // The next pending key, if any, is marked on the strip.
    markFirstPending();
}

template <class M, class C>
void material_pack_manager<M, C>::forgetDeleted(const std::vector<std::string>& keys) {
    {
        std::lock_guard lock(mutex_);
        // Deleted keys lose their in-memory flags at once. The rebuild runs on the main thread,
        // and only when a strip exists.
        for (const auto& key : keys) flagMap_.erase(key);
    }
    if (strip()) down_load_on_main([self = self().shared_from_this()] { ((*self).*M::packParts.rebuild)(); });
}

template <class M, class C>
void material_pack_manager<M, C>::reinitStrip(const std::string& key) {
    auto s = strip();
    if (!s) return;
    // The count is taken before the maps are copied, because taking it may reload them.
    const int count = self().return_download_able_count();
    material_strip_order maps;
    maps.copyMaps(mutex_, posMap_, nameMap_, flagMap_);
    // The strip is reinitialised on the calling thread with the copied maps and the fresh count.
    s->clear_and_reinit_pos(maps.pos, maps.name, maps.flag, count, key);
}

template <class M, class C>
void material_pack_manager<M, C>::showFailureAlert(const char* format, int count) {
    std::string message = words(format);
    const auto at = message.find("%d");
    // Only the first "%d" of the localized format is replaced. Example: "有%d个边框下载失败" with 3 gives
    // "有3个边框下载失败". A format without "%d" is shown unchanged.
    if (at != std::string::npos) message.replace(at, 2, std::to_string(count));
    // The alert is built and shown on the main thread, whatever thread reported.
    kit::RunLoop::main().post(
        [message] { kit::AlertView::create(words("提示"), message, {}, words("确定"))->show(); });
}

// --- panel

template <class M, class C>
void material_pack_manager<M, C>::down_load_base_will_remove_from_superview() {
    // Closing the panel is broadcast as kPanelClosed to any listener.
    kit::NotificationCenter::defaultCenter().post(kPanelClosed);
}

template <class M, class C>
void material_pack_manager<M, C>::dropFetcher() {
    std::lock_guard lock(mutex_);
    auto& held = self().*M::packParts.fetcher;
    // The delegate is cleared before release, so a fetcher kept alive elsewhere no longer has this
    // manager as its delegate.
    if (held) held->setDelegate({});
    held.reset();
}

template <class M, class C>
void material_pack_manager<M, C>::showPanel(down_load_base_view::Lists lists, const std::optional<std::string>& title) {
    // Lists arrive by value and gain the manager's base URL before the panel is made.
    lists.baseUrl = _base_url;
    auto panel = down_load_base_view::initWithFrame<typename M::panel_view>(
        kit::Screen::mainScreen().applicationFrame(), lists);
    // A panel that cannot be made shows nothing.
    if (!panel) return;
    if (title) panel->setTitleText(*title);
    // With a strip present the panel shows its close control; otherwise
    // set_some_info_before_goto_xml prepares it.
    if (hasStrip()) panel->set_close_show();
    else panel->set_some_info_before_goto_xml();
    panel->setDelegate(std::static_pointer_cast<down_load_base_view_delegate>(self().shared_from_this()));
    // Without a host the panel is made but never shown.
    if (auto host = this->host()) host->show_down_load_view(panel);
}

// The member templates are defined only in this file, so each manager needs its explicit
// instantiation here; a new manager type must be added to this list.
template class material_pack_manager<frame_main_manager, FrameCatalogue>;
template class material_pack_manager<decorate_main_manager, DecorateCatalogue>;
