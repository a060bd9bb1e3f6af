#include "Classes/down_load_code/decorate_main_manager.h"

#include <algorithm>

#include "Classes/down_load_code/add_down_load_delegate.h"
#include "Classes/down_load_code/database_manager/beauty_decorate_db.h"
#include "Classes/widgets/create_active_factory.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Screen.h"

namespace {

std::atomic<int> decorationFailures{0};

std::string words(const char* text) { return kit::Bundle::main().localizedString(text); }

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
    return std::shared_ptr<decorate_main_manager>(
        new decorate_main_manager(std::move(xmlLink), std::move(host), std::move(tableClass), std::move(baseUrl)));
}

decorate_main_manager::decorate_main_manager(std::string xmlLink, std::weak_ptr<add_down_load_delegate> host,
                                             std::string tableClass, std::string baseUrl)
    : _xml_url(std::move(xmlLink)), tableClass_(std::move(tableClass)), _base_url(std::move(baseUrl)),
      decorate_db(makeTable(tableClass_)), host_(std::move(host)) {
    refreshMaps();
}

decorate_main_manager::~decorate_main_manager() {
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

std::shared_ptr<down_load_base_delegate> decorate_main_manager::asDelegate() {
    return std::static_pointer_cast<decorate_sub_down_load_delegate>(shared_from_this());
}

void decorate_main_manager::refreshMaps() {
    auto pos = decorate_db->return_decorate_pos_dic();
    auto names = decorate_db->return_decorate_name_dic();
    auto flags = decorate_db->return_decorate_flag_dic();
    auto pushIds = decorate_db->return_decorate_pushid_dic();
    std::lock_guard lock(mutex_);
    posMap_ = std::move(pos);
    nameMap_ = std::move(names);
    flagMap_ = std::move(flags);
    pushIdMap_ = std::move(pushIds);
}

std::shared_ptr<add_down_load_delegate> decorate_main_manager::host() const {
    std::lock_guard lock(mutex_);
    return host_.lock();
}

std::shared_ptr<material_strip> decorate_main_manager::strip() const {
    std::lock_guard lock(mutex_);
    return decorate_scrl.lock();
}

bool decorate_main_manager::hasStrip() const { return strip() != nullptr; }

std::optional<DecorateCatalogue> decorate_main_manager::return_decorate_xml_dic() const {
    std::lock_guard lock(mutex_);
    return _decorate_down_load_xml_dic;
}

std::vector<std::string> decorate_main_manager::pendingDownloads() const {
    std::lock_guard lock(mutex_);
    return _decorate_down_load_array;
}

material_store::TextMap decorate_main_manager::flagMap() const {
    std::lock_guard lock(mutex_);
    return flagMap_;
}

std::string decorate_main_manager::err_msg() const {
    std::lock_guard lock(mutex_);
    return err_msg_;
}

std::optional<size_t> decorate_main_manager::catalogueIndex(const DecorateCatalogue& dic, const std::string& key) {
    auto it = std::find(dic.decorate_thumb.begin(), dic.decorate_thumb.end(), key);
    if (it == dic.decorate_thumb.end()) return std::nullopt;
    return size_t(it - dic.decorate_thumb.begin());
}

void decorate_main_manager::removePending(const std::string& key) {
    std::lock_guard lock(mutex_);
    std::erase(_decorate_down_load_array, key);
}

std::optional<std::string> decorate_main_manager::firstPending() const {
    std::lock_guard lock(mutex_);
    if (_decorate_down_load_array.empty()) return std::nullopt;
    return _decorate_down_load_array.front();
}

void decorate_main_manager::markFirstPending() {
    auto s = strip();
    auto first = firstPending();
    if (!s || !first) return;
    down_load_on_main([s, key = *first] { s->downloading_by_key(key); });
}

// --- catalogue

void decorate_main_manager::down_load_by_xml() { down_load_xml(_xml_url); }

void decorate_main_manager::down_load_xml(const std::string& url) { down_load_xml_by_url(url); }

void decorate_main_manager::down_load_xml_by_url(const std::string& url) {
    auto http = HttpOperator::create();
    auto dic = http->translate_beauty_decorate_class_not_check_JSON(url);
    kit::Log::info("decoration catalogue " + url + (dic ? ": " + std::to_string(dic->decorate_thumb.size()) + " items"
                                                        : ": " + http->err_msg()));
    if (!dic) {
        std::lock_guard lock(mutex_);
        err_msg_ = http->err_msg();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        _decorate_down_load_xml_dic = *dic;
    }
    decorate_db->insert_postion_with_key(&dic->decorate_thumb, &dic->decorate_no, &dic->decorate_type);
    auto host = this->host();
    if (!host) return;
    for (size_t i = 0; i < dic->decorate_thumb.size(); ++i) {
        if (material_store::intValue(dic->decorate_type[i]) != 1) continue;
        auto icon = down_load_base::init_with_img<decorate_tubiao_down_load>(dic->decorate_thumb[i], {}, _base_url);
        if (!icon) continue;
        icon->setDelegate(asDelegate());
        host->down_load_all_info(icon);
    }
    // The host is a screen: never let its last reference go on this worker.
    kit::RunLoop::main().post([host = std::move(host)] {});
}

void decorate_main_manager::down_load_decorate_tubiao_success(const std::string& key) {
    auto dic = return_decorate_xml_dic();
    auto i = dic ? catalogueIndex(*dic, key) : std::nullopt;
    if (!i) return;
    decorate_db->insertdecorate(key, "", "", dic->decorate_tjid[*i], "0", "4");
}

// --- strips

kit::ViewPtr decorate_main_manager::buildStrip(material_strip_kind kind, const kit::Rect& frame,
                                               std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                               const std::string& key, bool counted) {
    decorate_db->reset_decorate_table();
    refreshMaps();
    material_strip_order order;
    order.kind = kind;
    order.frame = frame;
    order.count = counted ? return_download_able_count() : 0;
    order.copyMaps(mutex_, posMap_, nameMap_, flagMap_);
    order.key = key;
    order.delegate = std::move(delegate);
    order.decorate_show = std::static_pointer_cast<decorate_show_down_load_view_delegate>(shared_from_this());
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
    decorationFailures = 0;
    decorate_db->reset_decorate_table();
    refreshMaps();
    auto s = strip();
    if (!s) return;
    const int count = return_download_able_count();
    material_strip_order maps;
    maps.copyMaps(mutex_, posMap_, nameMap_, flagMap_);
    s->clear_and_reinit_pos(maps.pos, maps.name, maps.flag, count, kNoDecoration);
}

void decorate_main_manager::clear_decorate_scroll_view() {
    std::lock_guard lock(mutex_);
    decorate_scrl.reset();
}

int decorate_main_manager::return_download_able_count() {
    const auto now = decorate_db->return_decorate_shishi_flag_dic();
    auto dic = return_decorate_xml_dic();
    if (!dic) return 0;
    if (flagMap().empty()) {
        decorate_db->reset_decorate_table();
        refreshMaps();
    }
    int count = 0;
    for (const auto& key : dic->decorate_thumb) {
        auto it = now.find(key);
        count += it == now.end() || it->second == "4";
    }
    return count;
}

// --- panel

void decorate_main_manager::show_decorate_down_load() {
    auto fetcher = down_load_decorate_xml_dic::init_with_xml(return_decorate_xml_dic(), _xml_url);
    if (!fetcher) return;
    fetcher->setDelegate(std::static_pointer_cast<down_load_decorate_xml_dic_delegate>(shared_from_this()));
    {
        std::lock_guard lock(mutex_);
        if (decorate_xml) decorate_xml->setDelegate({});
        decorate_xml = fetcher;
    }
    fetcher->start();
}

void decorate_main_manager::down_load_decorate_xml_over(const std::optional<DecorateCatalogue>& dic,
                                                        const std::vector<std::string>*,
                                                        const std::vector<std::string>* big) {
    const auto now = decorate_db->return_decorate_shishi_flag_dic();
    const bool stripNow = hasStrip();
    std::vector<std::string> offers, offerBig, manage;
    const bool withBig = big && !big->empty();
    if (dic) {
        {
            std::lock_guard lock(mutex_);
            _decorate_down_load_xml_dic = *dic;
        }
        for (size_t i = 0; i < dic->decorate_thumb.size(); ++i) {
            const std::string& key = dic->decorate_thumb[i];
            auto it = now.find(key);
            if (it != now.end() && it->second != "4") continue;
            offers.push_back(key);
            if (withBig && i < big->size()) offerBig.push_back((*big)[i]);
        }
    }
    for (const auto& [key, flag] : now)
        if (flag == "0") manage.push_back(key);
    down_load_base_view::Lists lists;
    lists.offers = &offers;
    lists.bigIcons = withBig ? &offerBig : nullptr;
    lists.manage = &manage;
    lists.baseUrl = _base_url;
    lists.noStrip = !stripNow;
    auto panel = down_load_base_view::initWithFrame<decorate_down_load_view>(kit::Screen::mainScreen().applicationFrame(),
                                                                             lists);
    if (panel) {
        if (auto title = getTitleTextFromDBObject(tableClass_)) panel->setTitleText(*title);
        if (hasStrip()) panel->set_close_show();
        else panel->set_some_info_before_goto_xml();
        panel->setDelegate(std::static_pointer_cast<decorate_down_load_delegate>(shared_from_this()));
        if (auto host = this->host()) host->show_down_load_view(panel);
    }
    std::lock_guard lock(mutex_);
    if (decorate_xml) decorate_xml->setDelegate({});
    decorate_xml.reset();
}

void decorate_main_manager::down_load_decorate(const std::vector<std::string>& keys) {
    auto dic = return_decorate_xml_dic();
    auto host = this->host();
    auto s = strip();
    for (const auto& key : keys) {
        if (!dic) break;
        auto i = catalogueIndex(*dic, key);
        if (!i) continue;
        if (!decorate_db->insertdecorate(key, "", "", dic->decorate_tjid[*i], "", "00")) continue;
        bool listed;
        {
            std::lock_guard lock(mutex_);
            auto f = flagMap_.find(key);
            listed = f != flagMap_.end() && f->second == "4";
        }
        const std::vector<std::string> files{dic->decorate_pic[*i]};
        std::shared_ptr<down_load_base> job;
        if (listed) job = down_load_base::init_with_img<decorate_youhuo_down_load>(key, files, _base_url);
        else job = down_load_base::init_with_img<decorate_down_load>(key, files, _base_url);
        if (job && host) {
            job->setDelegate(asDelegate());
            host->down_load_all_info(job);
            {
                std::lock_guard lock(mutex_);
                _decorate_down_load_array.push_back(key);
            }
            if (!s) host->down_load_view_did_need_to_update();
        }
        if (!s) continue;
        {
            std::lock_guard lock(mutex_);
            pushIdMap_[key] = dic->decorate_tjid[*i];
            flagMap_[key] = "00";
        }
        if (listed) {
            s->downloading_by_key(key);
            s->down_load_by_key(key);
            s->minus_down_load_count_label();
        } else {
            s->scroll_add_view_by_name("", key, "00");
        }
    }
    if (!s) {
        if (host) host->down_load_view_did_need_to_update();
        return;
    }
    if (!firstPending()) return;
    bool special;
    {
        std::lock_guard lock(mutex_);
        special = _show_special_type_flag;
    }
    if (special) down_load_on_main([self = shared_from_this()] { self->reset_decorate_scrl(); });
    else markFirstPending();
}

void decorate_main_manager::download_decorate_img_with_key(const std::string& key) {
    auto self = shared_from_this();
    kit::WorkerPool::shared().postLongJob([self, key] { self->downloading_decorate_img_with_key(key); });
}

void decorate_main_manager::downloading_decorate_img_with_key(const std::string& key) {
    auto dic = return_decorate_xml_dic();
    if (!dic) {
        auto http = HttpOperator::create();
        dic = http->translate_beauty_decorate_class_not_check_JSON(_xml_url);
        if (dic) {
            std::lock_guard lock(mutex_);
            _decorate_down_load_xml_dic = *dic;
        }
    }
    if (!dic) {
        if (auto s = strip()) down_load_on_main([s, key] { s->down_load_fail(key); });
        return;
    }
    for (size_t i = 0; i < dic->decorate_thumb.size(); ++i) {
        if (dic->decorate_thumb[i] != key) continue;
        if (!decorate_db->insertdecorate(key, "", "", dic->decorate_tjid[i], "", "00")) continue;
        auto job = down_load_base::init_with_img<decorate_youhuo_down_load>(key, {dic->decorate_pic[i]}, _base_url);
        auto host = this->host();
        if (job && host) {
            job->setDelegate(asDelegate());
            host->down_load_all_info(job);
            std::lock_guard lock(mutex_);
            _decorate_down_load_array.push_back(key);
        }
        if (host) kit::RunLoop::main().post([host = std::move(host)] {});
        return;
    }
}

void decorate_main_manager::delete_down_load_decorate(const std::vector<std::string>& keys) {
    if (!decorate_db->delete_dynamic_decorate(keys)) return;
    {
        std::lock_guard lock(mutex_);
        for (const auto& key : keys) flagMap_.erase(key);
    }
    if (strip()) down_load_on_main([self = shared_from_this()] { self->reset_decorate_scrl(); });
}

void decorate_main_manager::down_load_base_will_remove_from_superview() {
    kit::NotificationCenter::defaultCenter().post(kPanelClosed);
}

// --- job results

bool decorate_main_manager::markDownloaded(const std::string& key) {
    if (decorate_db->updatedecorate(key)) return true;
    // The row went meanwhile (a newer table object purged it): the item is written again.
    auto dic = return_decorate_xml_dic();
    auto i = dic ? catalogueIndex(*dic, key) : std::nullopt;
    if (!i) return false;
    return decorate_db->insertdecorate(key, "", "", dic->decorate_tjid[*i], "", "0") == 1;
}

void decorate_main_manager::decorate_down_load_succece(const std::string& key) {
    removePending(key);
    if (!markDownloaded(key)) return;
    {
        std::lock_guard lock(mutex_);
        flagMap_[key] = "0";
    }
    auto s = strip();
    if (!s) return;
    s->down_load_success(key);
    markFirstPending();
}

void decorate_main_manager::decorate_down_load_fail(const std::string& key) {
    removePending(key);
    ++decorationFailures;
    decorate_db->delete_dynamic_decorate({key});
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
    std::string message = words(kFailureFormat);
    const auto at = message.find("%d");
    if (at != std::string::npos) message.replace(at, 2, std::to_string(decorationFailures.load()));
    kit::RunLoop::main().post([message] { kit::AlertView::create(words("提示"), message, {}, words("确定"))->show(); });
    down_load_on_main([self = shared_from_this()] { self->reset_decorate_scrl(); });
}

void decorate_main_manager::decorate_youhuo_down_load_succece(const std::string& key) {
    removePending(key);
    if (!markDownloaded(key)) return;
    auto s = strip();
    if (!s) return;
    {
        std::lock_guard lock(mutex_);
        flagMap_[key] = "0";
    }
    s->down_load_success(key);
    markFirstPending();
}

void decorate_main_manager::decorate_youhuo_down_load_fail(const std::string& key) {
    removePending(key);
    if (!decorate_db->updatedecorate_for_youhuo(key)) return;
    auto s = strip();
    if (!s) return;
    {
        std::lock_guard lock(mutex_);
        flagMap_[key] = "4";
    }
    down_load_on_main([s, key] { s->down_load_fail(key); });
    markFirstPending();
}

void decorate_main_manager::decorate_power_down_load_succece(const std::string& key) {
    auto dic = return_decorate_xml_dic();
    auto i = dic ? catalogueIndex(*dic, key) : std::nullopt;
    decorate_db->insertdecorate(key, "", "", i ? dic->decorate_tjid[*i] : "", "", "0");
}
