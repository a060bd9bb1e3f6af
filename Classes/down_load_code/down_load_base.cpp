#include "Classes/down_load_code/down_load_base.h"

#include "kit/ui/Controls.h"

down_load_base::down_load_base(std::string key, std::vector<std::string> files, std::string baseUrl)
    : _down_load_img_str(std::move(key)), _down_load_base_url(std::move(baseUrl)),
      _down_load_img_array(std::move(files)) {}

down_load_base::~down_load_base() = default;

void down_load_base::set_progressed_view(const std::shared_ptr<kit::ProgressView>& bar) {
    if (!bar) return;
    bar->setHidden(false);
    std::lock_guard lock(mutex_);
    _request_progress_view = bar;
}

std::shared_ptr<kit::ProgressView> down_load_base::_return_progressed_view() const {
    std::lock_guard lock(mutex_);
    return _request_progress_view;
}

void down_load_base::setProgress_delegate(std::weak_ptr<down_load_data_for_change_progress> d) {
    std::lock_guard lock(mutex_);
    progress_delegate_ = std::move(d);
}

std::shared_ptr<down_load_data_for_change_progress> down_load_base::progress_delegate() const {
    std::lock_guard lock(mutex_);
    return progress_delegate_.lock();
}

void down_load_base::setDelegate(std::weak_ptr<down_load_base_delegate> d) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(d);
}

std::shared_ptr<down_load_base_delegate> down_load_base::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}
