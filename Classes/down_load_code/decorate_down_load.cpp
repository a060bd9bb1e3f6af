/*
 * Runs the decoration download jobs and hands each outcome to the matching delegate interface. The
 * icon job stops at the icon. The full job gets the icon, then the big picture, advancing the
 * progress bar for each file name, and ends in a single failure or success report that each
 * subclass passes to its own delegate.
 */
#include "Classes/down_load_code/decorate_down_load.h"

#include "kit/foundation/Log.h"

// A failed icon is reported to no one; only a success reaches the delegate, taken as the icon
// interface.
void decorate_tubiao_down_load::down_load() {
    if (!ensureIcon()) return;
    if (auto d = delegateAs<decorate_tubiao_down_load_delegate>())
        d->down_load_decorate_tubiao_success(return_down_load_img_str());
}

void decorate_down_load_super_base::down_load() {
    const std::string& key = return_down_load_img_str();
    const std::string big = kBigPrefix + key;
    bool failed = !ensureIcon();
    if (!failed) {
        for (const std::string& name : fileNames()) {
            // A name of fewer than five characters fetches nothing but still advances the bar.
            if (characters(name) < 5) {
                stepOnMain();
                continue;
            }
            // Every picture is stored under the same big_ name, so once that file exists the loop
            // stops.
            if (inMaterialFolder(big)) break;
            kit::Log::info("decoration picture " + baseUrl() + name);
            auto body = fetch(name, true);
            if (!body || !store(big, *body)) {
                failed = true;
                break;
            }
            stepOnMain();
        }
    }
    // reportFailure tells the panel first, then calls the subclass's down_load_fail.
    if (failed) {
        reportFailure();
        return;
    }
    reportSuccess([&] { down_load_success(key); });
}

void decorate_down_load::down_load_success(const std::string& key) {
    if (auto d = delegateAs<decorate_sub_down_load_delegate>()) d->decorate_down_load_succece(key);
}

void decorate_down_load::down_load_fail(const std::string& key) {
    if (auto d = delegateAs<decorate_sub_down_load_delegate>()) d->decorate_down_load_fail(key);
}

void decorate_youhuo_down_load::down_load_success(const std::string& key) {
    if (auto d = delegateAs<decorate_youhuo_down_load_delegate>()) d->decorate_youhuo_down_load_succece(key);
}

void decorate_youhuo_down_load::down_load_fail(const std::string& key) {
    if (auto d = delegateAs<decorate_youhuo_down_load_delegate>()) d->decorate_youhuo_down_load_fail(key);
}

void decorate_power_down_load::down_load_success(const std::string& key) {
    if (auto d = delegateAs<decorate_power_down_load_delegate>()) d->decorate_power_down_load_succece(key);
}
