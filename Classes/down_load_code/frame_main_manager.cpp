#include "Classes/down_load_code/frame_main_manager.h"

#include <algorithm>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/down_load_code/add_down_load_delegate.h"
#include "Classes/down_load_code/database_manager/beauty_frame_db.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Screen.h"

namespace {

std::atomic<int> frameFailures{0};

std::string words(const char* text) { return kit::Bundle::main().localizedString(text); }

std::string formatCount(const char* format, int n) {
    std::string text = words(format);
    const auto at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(n));
    return text;
}

void alertOnMain(std::string message) {
    kit::RunLoop::main().post([message = std::move(message)] {
        kit::AlertView::create(words("提示"), message, {}, words("确定"))->show();
    });
}

}  // namespace

std::shared_ptr<frame_main_manager> frame_main_manager::create(std::string xmlLink,
                                                               std::weak_ptr<add_down_load_delegate> host,
                                                               std::string baseUrl) {
    return std::shared_ptr<frame_main_manager>(new frame_main_manager(std::move(xmlLink), std::move(host), std::move(baseUrl)));
}

frame_main_manager::frame_main_manager(std::string xmlLink, std::weak_ptr<add_down_load_delegate> host,
                                       std::string baseUrl)
    : _xml_url(std::move(xmlLink)), _base_url(std::move(baseUrl)), frame_db(std::make_shared<beauty_frame_db>()),
      host_(std::move(host)) {
    refreshMaps(true);
}

frame_main_manager::~frame_main_manager() {
    if (frame_xml) frame_xml->setDelegate({});
}

int frame_main_manager::failureCount() { return frameFailures.load(); }

void frame_main_manager::show_down_fail_count(int count) { alertOnMain(formatCount(kFailureFormat, count)); }

void frame_main_manager::setDown_and_view_delegate(std::weak_ptr<add_down_load_delegate> host) {
    std::lock_guard lock(mutex_);
    host_ = std::move(host);
}

void frame_main_manager::refreshMaps(bool withAllFlags) {
    auto pos = frame_db->return_frame_pos_dic();
    auto names = frame_db->return_frame_name_dic();
    auto flags = frame_db->return_frame_flag_dic();
    auto ids = frame_db->return_frame_id_dic();
    auto pushIds = frame_db->return_frame_pushid_dic();
    auto all = frame_db->_return_all_frame_flag_dic();
    std::lock_guard lock(mutex_);
    posMap_ = std::move(pos);
    nameMap_ = std::move(names);
    flagMap_ = std::move(flags);
    idMap_ = std::move(ids);
    pushIdMap_ = std::move(pushIds);
    if (withAllFlags) allFlagMap_ = std::move(all);
}

void frame_main_manager::reset_frame_db() {
    int type;
    {
        std::lock_guard lock(mutex_);
        type = _frame_type;
    }
    if (type == 2) frame_db->reset_frame_table();
    else frame_db->return_data_by_pinjie();
    refreshMaps(false);
}

std::shared_ptr<material_strip> frame_main_manager::strip() const {
    std::lock_guard lock(mutex_);
    return frame_scrl.lock();
}

bool frame_main_manager::hasStrip() const { return strip() != nullptr; }

int frame_main_manager::lastStripType() const {
    std::lock_guard lock(mutex_);
    return _frame_type;
}

std::optional<FrameCatalogue> frame_main_manager::return_frame_xml_dic() const {
    std::lock_guard lock(mutex_);
    return _frame_down_load_xml_dic;
}

std::vector<std::string> frame_main_manager::pendingDownloads() const {
    std::lock_guard lock(mutex_);
    return _frame_down_load_array;
}

material_store::TextMap frame_main_manager::flagMap() const {
    std::lock_guard lock(mutex_);
    return flagMap_;
}

material_store::TextMap frame_main_manager::allFlagMap() const {
    std::lock_guard lock(mutex_);
    return allFlagMap_;
}

std::string frame_main_manager::err_msg() const {
    std::lock_guard lock(mutex_);
    return err_msg_;
}

std::optional<size_t> frame_main_manager::catalogueIndex(const FrameCatalogue& dic, const std::string& key) const {
    auto it = std::find(dic.thumb.begin(), dic.thumb.end(), key);
    if (it == dic.thumb.end()) return std::nullopt;
    return size_t(it - dic.thumb.begin());
}

void frame_main_manager::removePending(const std::string& key) {
    std::lock_guard lock(mutex_);
    std::erase(_frame_down_load_array, key);
}

std::optional<std::string> frame_main_manager::firstPending() const {
    std::lock_guard lock(mutex_);
    if (_frame_down_load_array.empty()) return std::nullopt;
    return _frame_down_load_array.front();
}

void frame_main_manager::markFirstPending() {
    auto s = strip();
    auto first = firstPending();
    if (!s || !first) return;
    down_load_on_main([s, key = *first] { s->downloading_by_key(key); });
}

// --- catalogue

void frame_main_manager::down_load_by_xml() { down_load_xml(_xml_url); }

void frame_main_manager::down_load_xml(const std::string& url) { down_load_xml_by_url(url); }

void frame_main_manager::down_load_xml_by_url(const std::string& url) {
    auto http = HttpOperator::create();
    auto dic = http->translate_vexa_camera_frame_JSON(url);
    if (!dic) {
        kit::Log::warning("frame catalogue " + url + ": " + http->err_msg());
        std::lock_guard lock(mutex_);
        err_msg_ = http->err_msg();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        _frame_down_load_xml_dic = *dic;
    }
    frame_db->insert_postion_with_key(&dic->thumb, &dic->framedownloadno, &dic->framedownloadtype);
    auto host = down_and_view_delegate();
    if (!host) return;
    for (size_t i = 0; i < dic->thumb.size(); ++i) {
        if (material_store::intValue(dic->framedownloadtype[i]) != 1) continue;
        auto icon = down_load_base::init_with_img<frame_tubiao_down_load>(dic->thumb[i], {}, _base_url);
        if (!icon) continue;
        icon->setDelegate(std::static_pointer_cast<frame_tubiao_down_load_delegate>(shared_from_this()));
        host->down_load_all_info(icon);
    }
    // The host is a screen: never let its last reference go on this worker.
    kit::RunLoop::main().post([host = std::move(host)] {});
}

void frame_main_manager::down_load_frame_tubiao_success(const std::string& key) {
    auto dic = return_frame_xml_dic();
    if (!dic) return;
    auto i = catalogueIndex(*dic, key);
    if (!i) return;
    frame_db->insertFrame(key, dic->name[*i], dealImagePart::getFFfromStr(dic->frameID[*i]), dic->tj_id[*i], "0", "4");
}

// --- strip

kit::ViewPtr frame_main_manager::init_frame_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                                   const std::string& key, int type) {
    {
        std::lock_guard lock(mutex_);
        _frame_type = type;
    }
    frameFailures = 0;
    reset_frame_db();
    material_strip_order order;
    order.kind = type == 1 ? material_strip_kind::frame_without_more : material_strip_kind::frame;
    order.frame = kit::Rect(0, 363.5, 320, 100);
    if (type != 1) order.count = return_download_able_count();
    order.copyMaps(mutex_, posMap_, nameMap_, flagMap_);
    return showStrip(order, std::move(delegate), key, std::nullopt);
}

kit::ViewPtr frame_main_manager::showStrip(material_strip_order& order,
                                           std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                           const std::string& key, const std::optional<material_store::TextMap>& bsFlags) {
    order.key = key;
    order.delegate = std::move(delegate);
    order.frame_show = std::static_pointer_cast<frame_show_down_load_view_delegate>(shared_from_this());
    std::function<void()> keepFlags;
    if (bsFlags) keepFlags = [this, &bsFlags] { _bs_flag_dic = bsFlags; };
    auto made = material_strips::makeHeld(order, mutex_, frame_scrl, keepFlags);
    if (!made) return nullptr;
    if (bsFlags) frameFailures = 0;
    markFirstPending();
    return made->strip_view();
}

void frame_main_manager::reset_frame_scrl() {
    frameFailures = 0;
    reset_frame_db();
    auto s = strip();
    if (!s) return;
    const int count = return_download_able_count();
    material_strip_order maps;
    maps.copyMaps(mutex_, posMap_, nameMap_, flagMap_);
    s->clear_and_reinit_pos(maps.pos, maps.name, maps.flag, count, kCurrentKey);
}

void frame_main_manager::clear_frame_scroll_view() {
    std::lock_guard lock(mutex_);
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
    if (!return_frame_xml_dic()) return 0;
    if (allFlagMap().empty()) {
        reset_frame_db();
        frame_db->return_data_by_all();
        refreshMaps(true);
    }
    std::lock_guard lock(mutex_);
    int count = 0;
    for (const auto& key : _frame_down_load_xml_dic->thumb) {
        auto it = allFlagMap_.find(key);
        count += it == allFlagMap_.end() || it->second == "4";
    }
    return count;
}

// --- panel

void frame_main_manager::show_frame_down_load() {
    frame_db->return_data_by_all();
    refreshMaps(true);
    auto fetcher = down_load_frame_xml_dic::init_with_xml(return_frame_xml_dic());
    fetcher->setDelegate(std::static_pointer_cast<down_load_frame_xml_dic_delegate>(shared_from_this()));
    {
        std::lock_guard lock(mutex_);
        if (frame_xml) frame_xml->setDelegate({});
        frame_xml = fetcher;
    }
    fetcher->start();
}

void frame_main_manager::down_load_frame_xml_over(const std::optional<FrameCatalogue>& dic,
                                                  const std::vector<std::string>*, const std::vector<std::string>* big) {
    std::vector<std::string> offers, offerNames, offerBig, manage, manageNames;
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
        {
            std::lock_guard lock(mutex_);
            _frame_down_load_xml_dic = *dic;
        }
        for (size_t i = 0; i < dic->thumb.size() && i < dic->name.size(); ++i)
            catalogueNames.emplace(dic->thumb[i], dic->name[i]);
        for (size_t i = 0; i < dic->thumb.size(); ++i) {
            const std::string& key = dic->thumb[i];
            auto flag = allFlags.find(key);
            if (flag != allFlags.end() && (flag->second == "0" || flag->second == "1" || flag->second == "2")) continue;
            auto name = catalogueNames.find(key);
            if (name == catalogueNames.end()) continue;
            // A spliced collage's strip would need the catalogue's long-frame marks, which it has not.
            if (type != 0 && type != 2) continue;
            offers.push_back(key);
            offerNames.push_back(name->second);
            if (withBig) {
                if (i < big->size()) offerBig.push_back((*big)[i]);
            }
        }
        for (const auto& [key, flag] : allFlags) {
            if (flag != "0") continue;
            auto name = catalogueNames.find(key);
            if (name == catalogueNames.end()) continue;
            manage.push_back(key);
            manageNames.push_back(name->second);
        }
    }
    down_load_base_view::Lists lists;
    lists.offers = &offers;
    lists.bigIcons = withBig ? &offerBig : nullptr;
    lists.manage = &manage;
    lists.offerNames = &offerNames;
    lists.manageNames = &manageNames;
    lists.baseUrl = _base_url;
    lists.noStrip = !stripNow;
    auto panel =
        down_load_base_view::initWithFrame<frame_down_load_view>(kit::Screen::mainScreen().applicationFrame(), lists);
    if (panel) {
        panel->setTitleText(kPanelTitle);
        if (hasStrip()) panel->set_close_show();
        else panel->set_some_info_before_goto_xml();
        panel->setDelegate(std::static_pointer_cast<frame_down_load_delegate>(shared_from_this()));
        if (auto host = down_and_view_delegate()) host->show_down_load_view(panel);
    }
    std::lock_guard lock(mutex_);
    if (frame_xml) frame_xml->setDelegate({});
    frame_xml.reset();
}

void frame_main_manager::down_load_frame(const std::vector<std::string>& keys) {
    auto dic = return_frame_xml_dic();
    auto host = down_and_view_delegate();
    auto s = strip();
    for (const auto& key : keys) {
        if (!dic) break;
        auto i = catalogueIndex(*dic, key);
        if (!i) continue;
        const std::string id = dealImagePart::getFFfromStr(dic->frameID[*i]);
        if (!frame_db->insertFrame(key, dic->name[*i], id, dic->tj_id[*i], "0", "00")) continue;
        bool listed;
        {
            std::lock_guard lock(mutex_);
            auto f = flagMap_.find(key);
            listed = f != flagMap_.end() && f->second == "4";
        }
        const auto files = dic->rec.count(int(*i)) ? dic->rec.at(int(*i)) : std::vector<std::string>{};
        std::shared_ptr<down_load_base> job;
        if (listed) job = down_load_base::init_with_img<frame_youhuo_down_load>(key, files, _base_url);
        else job = down_load_base::init_with_img<frame_down_load>(key, files, _base_url);
        if (job && host) {
            job->setDelegate(std::static_pointer_cast<frame_sub_down_load_delegate>(shared_from_this()));
            host->down_load_all_info(job);
            std::lock_guard lock(mutex_);
            _frame_down_load_array.push_back(key);
        }
        if (!s) continue;
        {
            std::lock_guard lock(mutex_);
            pushIdMap_[key] = dic->tj_id[*i];
            idMap_[key] = id;
            flagMap_[key] = "00";
            allFlagMap_[key] = "00";
        }
        if (listed) {
            s->downloading_by_key(key);
            s->down_load_by_key(key);
        } else {
            s->scroll_add_view_by_name(dic->name[*i], key, "00");
        }
    }
    if (!s) {
        if (host) host->down_load_view_did_need_to_update();
        return;
    }
    markFirstPending();
}

void frame_main_manager::download_frame_img_with_key(const std::string& key) {
    auto self = shared_from_this();
    kit::WorkerPool::shared().postLongJob([self, key] { self->downloading_frame_img_with_key(key); });
}

void frame_main_manager::downloading_frame_img_with_key(const std::string& key) {
    auto dic = return_frame_xml_dic();
    if (!dic) {
        auto http = HttpOperator::create();
        dic = http->translate_vexa_camera_frame_JSON(_xml_url);
        if (dic) {
            std::lock_guard lock(mutex_);
            _frame_down_load_xml_dic = *dic;
        }
    }
    if (!dic) {
        if (auto s = strip()) down_load_on_main([s, key] { s->down_load_fail(key); });
        return;
    }
    for (size_t i = 0; i < dic->thumb.size(); ++i) {
        if (dic->thumb[i] != key) continue;
        if (!frame_db->insertFrame(key, dic->name[i], dealImagePart::getFFfromStr(dic->frameID[i]), dic->tj_id[i], "0",
                                   "00"))
            continue;
        const auto files = dic->rec.count(int(i)) ? dic->rec.at(int(i)) : std::vector<std::string>{};
        auto job = down_load_base::init_with_img<frame_youhuo_down_load>(key, files, _base_url);
        auto host = down_and_view_delegate();
        if (job && host) {
            job->setDelegate(std::static_pointer_cast<frame_youhuo_down_load_delegate>(shared_from_this()));
            host->down_load_all_info(job);
            std::lock_guard lock(mutex_);
            _frame_down_load_array.push_back(key);
        }
        if (host) kit::RunLoop::main().post([host = std::move(host)] {});
        return;
    }
}

void frame_main_manager::delete_down_load_frame(const std::vector<std::string>& keys) {
    if (!frame_db->delete_dynamic_frame(keys)) return;
    {
        std::lock_guard lock(mutex_);
        for (const auto& key : keys) flagMap_.erase(key);
    }
    if (strip()) down_load_on_main([self = shared_from_this()] { self->reset_frame_scrl(); });
}

void frame_main_manager::down_load_base_will_remove_from_superview() {
    kit::NotificationCenter::defaultCenter().post(kPanelClosed);
}

// --- job results

bool frame_main_manager::markDownloaded(const std::string& key, const std::string& count) {
    if (frame_db->updateFrame(key, count)) return true;
    // The row went meanwhile (a newer table object purged it): the item is written again.
    auto dic = return_frame_xml_dic();
    auto i = dic ? catalogueIndex(*dic, key) : std::nullopt;
    if (!i) return false;
    return frame_db->insertFrame(key, dic->name[*i], dealImagePart::getFFfromStr(dic->frameID[*i]), dic->tj_id[*i],
                                 count, "0") == 1;
}

void frame_main_manager::frame_down_load_succece(const std::string& key, const std::string& flag) {
    removePending(key);
    if (!markDownloaded(key, flag)) return;
    set_bs_flag_for_key(key, "0");
    {
        std::lock_guard lock(mutex_);
        flagMap_[key] = "0";
        allFlagMap_[key] = "0";
    }
    auto s = strip();
    if (!s) return;
    s->down_load_success(key);
    if (firstPending()) {
        markFirstPending();
        return;
    }
    const int failures = frameFailures.load();
    if (failures == 0) return;
    down_load_on_main([self = shared_from_this()] { self->reset_frame_scrl(); });
    show_down_fail_count(failures);
}

void frame_main_manager::frame_down_load_fail(const std::string& key) {
    removePending(key);
    ++frameFailures;
    frame_db->delete_dynamic_frame({key});
    {
        std::lock_guard lock(mutex_);
        flagMap_.erase(key);
    }
    auto s = strip();
    if (!s) return;
    down_load_on_main([s, key] { s->down_load_normal_fail(key); });
    if (firstPending()) {
        markFirstPending();
        return;
    }
    const int failures = frameFailures.load();
    down_load_on_main([self = shared_from_this()] { self->reset_frame_scrl(); });
    show_down_fail_count(failures);
}

void frame_main_manager::frame_youhuo_down_load_succece(const std::string& key, const std::string& flag) {
    removePending(key);
    if (!markDownloaded(key, flag)) return;
    set_bs_flag_for_key(key, "0");
    {
        std::lock_guard lock(mutex_);
        // The count reads this map: a listed frame downloaded no longer counts.
        allFlagMap_[key] = "0";
    }
    auto s = strip();
    if (!s) return;
    {
        std::lock_guard lock(mutex_);
        flagMap_[key] = "0";
    }
    s->down_load_success(key);
    markFirstPending();
}

void frame_main_manager::frame_youhuo_down_load_fail(const std::string& key) {
    removePending(key);
    if (!frame_db->updateframe_for_youhu(key)) return;
    set_bs_flag_for_key(key, "4");
    auto s = strip();
    if (!s) return;
    {
        std::lock_guard lock(mutex_);
        flagMap_[key] = "4";
    }
    down_load_on_main([s, key] { s->down_load_fail(key); });
    markFirstPending();
}

void frame_main_manager::frame_power_down_load_succece(const std::string& key, const std::string& flag) {
    auto dic = return_frame_xml_dic();
    auto i = dic ? catalogueIndex(*dic, key) : std::nullopt;
    if (!i) return;
    frame_db->insertFrame(key, dic->name[*i], dealImagePart::getFFfromStr(dic->frameID[*i]), dic->tj_id[*i], flag, flag);
}
