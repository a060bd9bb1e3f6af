/*
 * Provides the machinery shared by material download jobs. Each job holds the key, file names and
 * base URL it was made with, plus a progress bar and two delegates kept under mutex_, and a
 * counter of finished steps. Its helpers fetch a file over HTTP, check that it is a picture and
 * store it atomically in the material folder. Subclasses call ensureIcon, fetch, store and
 * stepOnMain from their worker and finish with reportFailure or a success report.
 */
#include "Classes/down_load_code/down_load_base.h"

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/HttpOperator/HttpOperator.h"
#include "Classes/down_load_code/UIProgressBar.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/UrlEncoding.h"

size_t down_load_base::characters(const std::string& text) {
    size_t n = 0;
    // Counts UTF-8 characters as the bytes that are not continuation bytes (10xxxxxx): "图a" is
    // four bytes but two characters.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

down_load_base::down_load_base(std::string key, std::vector<std::string> files, std::string baseUrl)
    : _down_load_img_str(std::move(key)), _down_load_base_url(std::move(baseUrl)),
      _down_load_img_array(std::move(files)) {}

down_load_base::~down_load_base() = default;

bool down_load_base::validKey(const std::string& key) { return kit::files::isSafeName(key); }

void down_load_base::set_progressed_view(const std::shared_ptr<UIProgressBar>& bar) {
    // A null bar is ignored; a given one is shown before it is kept.
    if (!bar) return;
    bar->setHidden(false);
    std::lock_guard lock(mutex_);
    _request_progress_view = bar;
}

std::shared_ptr<UIProgressBar> down_load_base::_return_progressed_view() const {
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

int down_load_base::progressTotal() const {
    int total = 0;
    // Only names longer than five characters count toward the bar's total.
    for (const auto& name : _down_load_img_array) total += characters(name) > 5;
    return total;
}

int down_load_base::downLoadCount() const {
    std::lock_guard lock(mutex_);
    return _down_load_count;
}

void down_load_on_main(std::function<void()> fn) {
    // Runs at once on the main thread and otherwise posts to the main run loop, so callers need
    // not know which thread they are on.
    if (kit::RunLoop::isMainThread()) fn();
    else kit::RunLoop::main().post(std::move(fn));
}

namespace {

void showStep(UIProgressBar& bar, int count, int total) {
    // Without a name that counts, the bar shows full.
    if (total == 0) {
        bar.setCurrentValue(1);
        return;
    }
    // A count of 2 out of a total of 4 sets 0.5; the bar hides when the count reaches the total.
    bar.setCurrentValue(float(double(count) / double(total)));
    if (count == total) bar.setHidden(true);
}

}  // namespace

void down_load_base::increment_progress_view() {
    std::shared_ptr<UIProgressBar> bar;
    int count = 0;
    {
        // The count and the bar are taken under the lock, and the bar is drawn after the lock is
        // released, on the calling thread.
        std::lock_guard lock(mutex_);
        count = ++_down_load_count;
        bar = _request_progress_view;
    }
    if (bar) showStep(*bar, count, progressTotal());
}

void down_load_base::stepOnMain() {
    std::shared_ptr<UIProgressBar> bar;
    int count = 0;
    {
        std::lock_guard lock(mutex_);
        count = ++_down_load_count;
        bar = _request_progress_view;
    }
    if (!bar) return;
    // The same step as increment_progress_view, but the drawing is posted to the main thread with
    // the count and total captured now.
    down_load_on_main([bar, count, total = progressTotal()] { showStep(*bar, count, total); });
}

std::optional<std::string> down_load_base::fetch(const std::string& name, bool picture) const {
    // The name is URL-escaped and appended to the base URL; an empty body counts as a failure.
    const std::string url = _down_load_base_url + kit::url::escapeValue(name);
    auto http = HttpOperator::create();
    std::string body = http->notCheckNetStateDownLoad(url);
    if (body.empty()) return std::nullopt;
    // The header tells a picture; nothing of it is decoded here.
    if (picture && !kit::isOutsidePicture(body)) {
        kit::Log::warning("material file " + url + ": not a picture");
        return std::nullopt;
    }
    return body;
}

bool down_load_base::store(const std::string& name, const std::string& bytes) {
    const std::string folder = dealImagePart::materialFolder();
    auto path = kit::files::safeJoin(folder, name);
    // An unsafe name gives no path, and nothing is written.
    if (!path) return false;
    if (!kit::files::isDirectory(folder)) {
        kit::files::makeDirectories(folder);
        // A missing folder is created and excluded from iCloud backup.
        dealImagePart::do_not_backup_to_icloud(folder);
    }
    // Swapped in whole; not flushed to the disk one by one: a material file can always be
    // fetched again, and a flush per file made a pack's download many times slower.
    if (!kit::files::writeAtomic(*path, bytes, 0600, false)) {
        kit::Log::warning("material file " + name + " cannot be stored");
        return false;
    }
    return true;
}

bool down_load_base::inMaterialFolder(const std::string& name) {
    auto path = kit::files::safeJoin(dealImagePart::materialFolder(), name);
    return path && kit::files::exists(*path);
}

bool down_load_base::ensureIcon() const {
    // An icon already stored is not fetched again; a fetched one smaller than kMinIconBytes is
    // refused.
    if (inMaterialFolder(_down_load_img_str)) return true;
    auto body = fetch(_down_load_img_str, true);
    if (!body || body->size() < kMinIconBytes) {
        kit::Log::warning("download url error " + _down_load_base_url + _down_load_img_str);
        return false;
    }
    return store(_down_load_img_str, *body);
}

void down_load_base::reportFailure() {
    // The panel hears of the failure before the subclass's down_load_fail runs.
    if (auto panel = progress_delegate()) panel->down_load_change_state_fail(_down_load_img_str);
    down_load_fail(_down_load_img_str);
}
