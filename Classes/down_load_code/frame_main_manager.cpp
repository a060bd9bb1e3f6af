#include "Classes/down_load_code/frame_main_manager.h"

#include "Classes/down_load_code/add_down_load_delegate.h"
#include "Classes/shell/NetworkUnit.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"

std::shared_ptr<frame_main_manager> frame_main_manager::create(std::string xmlLink,
                                                               std::weak_ptr<add_down_load_delegate> host,
                                                               std::string baseUrl) {
    return std::shared_ptr<frame_main_manager>(new frame_main_manager(std::move(xmlLink), std::move(host), std::move(baseUrl)));
}

frame_main_manager::frame_main_manager(std::string xmlLink, std::weak_ptr<add_down_load_delegate> host,
                                       std::string baseUrl)
    : xmlLink_(std::move(xmlLink)), baseUrl_(std::move(baseUrl)), host_(std::move(host)) {}

kit::ViewPtr frame_main_manager::init_frame_scroll(std::weak_ptr<scroll_base_view_change_delegate>, const std::string&,
                                                   int type) {
    std::lock_guard lock(mutex_);
    stripType_ = type;
    return frame_scrl;
}

void frame_main_manager::down_load_by_xml() {
    if (NetworkUnit::sharedInstance()->isNetworkDisable()) return;
    std::string why;
    auto body = material_catalogue::fetch(xmlLink_, material_catalogue::kFrameTimeOut, true, &why);
    auto items = body ? material_catalogue::readFrames(*body) : std::nullopt;
    if (!items) {
        if (body) why = "其他错误";
        kit::Log::warning("frame catalogue " + xmlLink_ + ": " + why);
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

void frame_main_manager::clear_frame_scroll_view() {
    kit::ViewPtr strip;
    {
        std::lock_guard lock(mutex_);
        strip = std::move(frame_scrl);
    }
    if (strip) strip->removeFromSuperview();
}

std::optional<std::vector<material_catalogue::FrameItem>> frame_main_manager::catalogue() const {
    std::lock_guard lock(mutex_);
    return catalogue_;
}

std::string frame_main_manager::err_msg() const {
    std::lock_guard lock(mutex_);
    return err_msg_;
}

int frame_main_manager::lastStripType() const {
    std::lock_guard lock(mutex_);
    return stripType_;
}
