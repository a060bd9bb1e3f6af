#include "Classes/down_load_code/decorate_main_manager.h"

#include "Classes/down_load_code/add_down_load_delegate.h"
#include "Classes/shell/NetworkUnit.h"
#include "Classes/widgets/StringHelper.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/DiskCache.h"

std::shared_ptr<decorate_main_manager> decorate_main_manager::create(std::string xmlLink,
                                                                     std::weak_ptr<add_down_load_delegate> host,
                                                                     std::string tableClass, std::string baseUrl) {
    return std::shared_ptr<decorate_main_manager>(
        new decorate_main_manager(std::move(xmlLink), std::move(host), std::move(tableClass), std::move(baseUrl)));
}

decorate_main_manager::decorate_main_manager(std::string xmlLink, std::weak_ptr<add_down_load_delegate> host,
                                             std::string tableClass, std::string baseUrl)
    : xmlLink_(std::move(xmlLink)), tableClass_(std::move(tableClass)), baseUrl_(std::move(baseUrl)),
      host_(std::move(host)) {}

kit::ViewPtr decorate_main_manager::init_special_decorate_scroll(std::weak_ptr<scroll_base_view_change_delegate>,
                                                                 const std::string&) {
    std::lock_guard lock(mutex_);
    return decorate_scrl;
}

kit::ViewPtr decorate_main_manager::init_decorate_scroll(std::weak_ptr<scroll_base_view_change_delegate>,
                                                         const std::string&, const std::string&) {
    std::lock_guard lock(mutex_);
    return decorate_scrl;
}

std::optional<std::vector<material_catalogue::DecorationItem>> decorate_main_manager::readCatalogue(std::string& why) {
    const std::string key = StringHelper::md5(xmlLink_);
    auto& cache = kit::DiskCache::shared();
    if (auto cached = cache.data(key)) {
        if (auto items = material_catalogue::readDecorations(*cached)) return items;
        cache.remove(key);  // damaged: ask the host again
    }
    auto body = material_catalogue::fetch(xmlLink_, material_catalogue::kDecorationTimeOut, false, &why);
    if (!body) return std::nullopt;
    auto items = material_catalogue::readDecorations(*body);
    if (!items) {
        why = "其他错误";
        return std::nullopt;
    }
    cache.storeData(key, *body, material_catalogue::kDecorationCacheSeconds);
    return items;
}

void decorate_main_manager::down_load_by_xml() {
    std::string why;
    std::optional<std::vector<material_catalogue::DecorationItem>> items;
    if (NetworkUnit::sharedInstance()->isNetworkDisable()) {
        why = "没有网络";
    } else {
        items = readCatalogue(why);
    }
    if (!items) {
        kit::Log::warning("decoration catalogue " + xmlLink_ + ": " + why);
        std::lock_guard lock(mutex_);
        err_msg_ = why;
        return;
    }
    {
        std::lock_guard lock(mutex_);
        catalogue_ = *items;
    }
    auto host = host_.lock();
    if (!host) return;
    for (const auto& item : *items) {
        if (item.type != 1) continue;
        auto icon = tubiao_down_load::create(item.thumb, baseUrl_);
        if (!icon) continue;
        icon->setDelegate(weak_from_this());
        host->down_load_all_info(icon);
    }
    // The host is a screen: never let its last reference go on this worker.
    kit::RunLoop::main().post([host = std::move(host)] {});
}

void decorate_main_manager::clear_decorate_scroll_view() {
    kit::ViewPtr strip;
    {
        std::lock_guard lock(mutex_);
        strip = std::move(decorate_scrl);
    }
    if (strip) strip->removeFromSuperview();
}

std::string decorate_main_manager::currentKey() const {
    std::lock_guard lock(mutex_);
    return current_key;
}

std::optional<std::vector<material_catalogue::DecorationItem>> decorate_main_manager::catalogue() const {
    std::lock_guard lock(mutex_);
    return catalogue_;
}

std::string decorate_main_manager::err_msg() const {
    std::lock_guard lock(mutex_);
    return err_msg_;
}
