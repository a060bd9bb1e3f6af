/*
 * Downloads one frame item, icon first and then each named piece. Each piece is stored under a
 * name made from its file name and the item's key, and the result goes to a delegate of the right
 * kind. The shared loop counts the stored pieces and turns the count into a flag. The frame and
 * power variants pass that flag on; the youhuo variant always reports "0".
 */
#include "Classes/down_load_code/frame_down_load.h"

#include "Classes/CameraNew/model/dealImagePart.h"

void frame_tubiao_down_load::down_load() {
    if (!ensureIcon()) return;
    if (auto d = delegateAs<frame_tubiao_down_load_delegate>()) d->down_load_frame_tubiao_success(return_down_load_img_str());
}

// Seven or nine stored pieces give "1", four give "2", and any other count, zero included, gives
// "0".
std::string frame_down_load_super_base::pieceKindFlag(int written) {
    if (written == 7 || written == 9) return "1";
    if (written == 4) return "2";
    return "0";
}

std::string frame_down_load_super_base::storedName(const std::string& name, const std::string& key,
                                                   const std::string& bytes) {
    // A prefixed name keeps its prefix plus the key, e.g. "up_a.png" with key "k1" becomes
    // "up_k1"; any other file takes its get_rate_by_data value followed by the key.
    for (const char* prefix : {"up_", "center_", "down_", "bf_"})
        if (name.rfind(prefix, 0) == 0) return prefix + key;
    return std::to_string(dealImagePart::get_rate_by_data(bytes)) + key;
}

void frame_down_load_super_base::down_load() {
    const std::string& key = return_down_load_img_str();
    bool failed = !ensureIcon();
    int written = 0;
    if (!failed) {
        for (const std::string& name : fileNames()) {
            // Names under five characters are neither fetched nor counted, but still advance the
            // progress step.
            if (characters(name) >= 5) {
                auto body = fetch(name, true);
                // The first failed fetch or store ends the loop, and the item is reported as
                // failed.
                if (!body || !store(storedName(name, key, *body), *body)) {
                    failed = true;
                    break;
                }
                ++written;
            }
            stepOnMain();
        }
    }
    if (failed) {
        reportFailure();
        return;
    }
    reportSuccess([&] { down_load_success(key, pieceKindFlag(written)); });
}

void frame_down_load::down_load_success(const std::string& key, const std::string& flag) {
    if (auto d = delegateAs<frame_sub_down_load_delegate>()) d->frame_down_load_succece(key, flag);
}

void frame_down_load::down_load_fail(const std::string& key) {
    if (auto d = delegateAs<frame_sub_down_load_delegate>()) d->frame_down_load_fail(key);
}

void frame_youhuo_down_load::down_load_success(const std::string& key, const std::string&) {
    if (auto d = delegateAs<frame_youhuo_down_load_delegate>()) d->frame_youhuo_down_load_succece(key, "0");
}

void frame_youhuo_down_load::down_load_fail(const std::string& key) {
    if (auto d = delegateAs<frame_youhuo_down_load_delegate>()) d->frame_youhuo_down_load_fail(key);
}

void frame_power_down_load::down_load_success(const std::string& key, const std::string& flag) {
    if (auto d = delegateAs<frame_power_down_load_delegate>()) d->frame_power_down_load_succece(key, flag);
}
