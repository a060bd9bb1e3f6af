/*
 * Keeps the process-wide ad bar's current screen and slot key under a mutex. The screen is held
 * weakly, so screen() returns null once that screen is destroyed. cancelShowBanner clears both.
 */
#include "Classes/restaurant/Banner.h"

#include "kit/ui/ViewController.h"

Banner& Banner::currentBanner() {
    static Banner* banner = new Banner();  // lives for the process; static init is thread-safe
    return *banner;
}

void Banner::showInViewcontroller(const std::shared_ptr<kit::ViewController>& screen, const std::string& aidKey) {
    std::lock_guard<std::mutex> lock(mutex_);
    screen_ = screen;
    aidKey_ = aidKey;
}

void Banner::cancelShowBanner() {
    std::lock_guard<std::mutex> lock(mutex_);
    screen_.reset();
    aidKey_.clear();
}

std::shared_ptr<kit::ViewController> Banner::screen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return screen_.lock();
}

std::string Banner::aidKey() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return aidKey_;
}
