// The editor's material set-up and its side of the download host: the managers are made and
// their catalogues read on a worker; their downloads run on the editor's download host.
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/beauty_view/color_main_manager.h"
#include "Classes/down_load_code/DownloadHost.h"
#include "Classes/down_load_code/decorate_main_manager.h"
#include "Classes/down_load_code/frame_main_manager.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/WorkerPool.h"

namespace {

struct DecorationPack {
    const char* catalogue;
    const char* folder;
    const char* tableClass;
};

// Smoke, words, cartoon, poster: the order of the set-up and of the decoration slots.
constexpr DecorationPack kPacks[4] = {
    {"/ios_food_decorate_smoke/decorate_smoke_update.php", "/ios_food_decorate_smoke/", "beauty_decorate_smoke"},
    {"/ios_food_decorate_words/decorate_words_update.php", "/ios_food_decorate_words/", "beauty_decorate_words"},
    {"/ios_food_decorate_cartoon/decorate_cartoon_update.php", "/ios_food_decorate_cartoon/",
     "beauty_decorate_loverly"},
    {"/ios_food_decorate_poster/decorate_poster_update.php", "/ios_food_decorate_poster/", "beauty_decorate_post"},
};
constexpr const char* kFrameCatalogue = "/ios_food_frame/frame_update.php";
constexpr const char* kFrameFolder = "/ios_food_frame/";

}  // namespace

// Joins the material origin from settings (material scheme and host) with `path` by plain
// concatenation, adding no separator, so each path must begin with a slash, as "/ios_food_frame/"
// does.
std::string BeautyMainViewController::materialUrl(const std::string& path) {
    return kit::Settings::shared().origin(kit::Settings::kMaterialScheme, kit::Settings::kMaterialHost) + path;
}

// Runs the set-up as a long worker job. The job captures the editor weakly, so a queued job does
// not keep a closed editor alive. It also holds its own shared pointer to the materials block, so
// the block outlives the editor for as long as the job runs.
void BeautyMainViewController::init_thread_download() {
    std::weak_ptr<BeautyMainViewController> weak = weakAs<BeautyMainViewController>();
    std::shared_ptr<Materials> materials = materials_;
    kit::WorkerPool::shared().postLongJob([weak, materials] { runSetUp(weak, *materials); });
}

// Runs the same set-up on the calling thread. It blocks until all five catalogues are read, the
// editor expires, or another set-up already holds the network lock.
void BeautyMainViewController::download_special_frame() {
    runSetUp(weakAs<BeautyMainViewController>(), *materials_);
}

// Fills any empty manager slots, then reads the catalogues one at a time: the frame catalogue
// first, then the decoration packs in kPacks order.
void BeautyMainViewController::runSetUp(const std::weak_ptr<BeautyMainViewController>& editor, Materials& materials) {
    // try_to_lock means a call made while another set-up is running returns at once instead of
    // waiting. The catalogues are then read only by the set-up already running.
    std::unique_lock guard(materials.network_lock, std::try_to_lock);
    if (!guard.owns_lock()) return;
    if (editor.expired()) return;
    // The managers are handed the editor as a weak download delegate, so they never keep it alive
    // and their downloads reach the editor's download host.
    const std::weak_ptr<add_down_load_delegate> host = editor;
    {
        // Only empty slots are filled, so a manager put in place through a setter is kept. A rerun
        // after an early return fills only the slots that are still empty.
        std::lock_guard lock(materials.managers_lock);
        if (!materials.color) materials.color = std::make_shared<color_main_manager>();
        if (!materials.frame)
            materials.frame = frame_main_manager::create(materialUrl(kFrameCatalogue), host, materialUrl(kFrameFolder));
        // Slot i is filled from kPacks[i], so decorate[0..3] are smoke, words, cartoon and poster.
        // These are the indices the named getters use.
        for (int i = 0; i < 4; ++i) {
            if (materials.decorate[i]) continue;
            materials.decorate[i] = decorate_main_manager::create(materialUrl(kPacks[i].catalogue), host,
                                                                  kPacks[i].tableClass, materialUrl(kPacks[i].folder));
        }
    }
    // Each catalogue is read before the next is asked for.
    for (int step = 0; step < 5; ++step) {
        // Checked before every step, so a closed editor stops the remaining catalogue reads.
        if (editor.expired()) return;
        std::shared_ptr<frame_main_manager> frames;
        std::shared_ptr<decorate_main_manager> decorations;
        {
            // The pointer is copied under the lock and the read runs after the lock is released,
            // so a long read does not block the getters and setters. Step 0 takes the frame
            // manager; step s>0 takes decorate[s-1], so step 3 reads decorate[2], the cartoon
            // pack.
            std::lock_guard lock(materials.managers_lock);
            if (step == 0) frames = materials.frame;
            if (step > 0) decorations = materials.decorate[step - 1];
        }
        // A slot that a setter emptied in the meantime is skipped.
        if (frames) frames->down_load_by_xml();
        if (decorations) decorations->down_load_by_xml();
    }
}

std::shared_ptr<frame_main_manager> BeautyMainViewController::frame_main() const {
    std::lock_guard lock(materials_->managers_lock);
    return materials_->frame;
}

void BeautyMainViewController::set_frame_main(std::shared_ptr<frame_main_manager> manager) {
    std::lock_guard lock(materials_->managers_lock);
    materials_->frame = std::move(manager);
}

// An index outside 0..3 answers null instead of reading past the four-slot array. An in-range slot
// is null until the set-up or a setter fills it.
std::shared_ptr<decorate_main_manager> BeautyMainViewController::decorate_main(int index) const {
    std::lock_guard lock(materials_->managers_lock);
    return index >= 0 && index < 4 ? materials_->decorate[index] : nullptr;
}

// An out-of-range index is ignored without any error.
void BeautyMainViewController::set_decorate_main(int index, std::shared_ptr<decorate_main_manager> manager) {
    if (index < 0 || index >= 4) return;
    std::lock_guard lock(materials_->managers_lock);
    materials_->decorate[index] = std::move(manager);
}

// These fixed indices follow the kPacks order used by the set-up.
std::shared_ptr<decorate_main_manager> BeautyMainViewController::decorate_smoke_main() const { return decorate_main(0); }
std::shared_ptr<decorate_main_manager> BeautyMainViewController::decorate_words_main() const { return decorate_main(1); }
std::shared_ptr<decorate_main_manager> BeautyMainViewController::decorate_lovely_main() const { return decorate_main(2); }
std::shared_ptr<decorate_main_manager> BeautyMainViewController::decorate_poster_main() const { return decorate_main(3); }

// The download-host methods below only forward to downloadHost_, which does the work.
void BeautyMainViewController::down_load_all_info(const std::shared_ptr<down_load_base>& downloader) {
    downloadHost_->down_load_all_info(downloader);
}

void BeautyMainViewController::show_down_load_view(const std::shared_ptr<down_load_base_view>& panel) {
    // Passes the editor along as the delegate that removes the panel from view.
    downloadHost_->show_down_load_view(panel, weakAs<down_load_base_view_removeFromView>());
}

void BeautyMainViewController::down_load_view_did_need_to_update() { downloadHost_->down_load_view_did_need_to_update(); }

void BeautyMainViewController::down_load_base_view_removeFromSuperView() {
    downloadHost_->down_load_base_view_removeFromSuperView();
}
