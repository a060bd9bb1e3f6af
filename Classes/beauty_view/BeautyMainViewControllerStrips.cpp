// The editor's strip builders and catalogue lookups: each forwards to the material manager
// that serves it; a manager the set-up has not made yet answers nothing.
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/beauty_view/color_main_manager.h"
#include "Classes/down_load_code/decorate_main_manager.h"
#include "Classes/down_load_code/frame_main_manager.h"
#include "kit/ui/View.h"

// Answers null until the set-up or set_color_main fills the slot.
std::shared_ptr<color_main_manager> BeautyMainViewController::color_main() const {
    std::lock_guard lock(materials_->managers_lock);
    return materials_->color;
}

// The set-up creates a colour manager only when this slot is empty, so a manager set here is kept.
void BeautyMainViewController::set_color_main(std::shared_ptr<color_main_manager> manager) {
    std::lock_guard lock(materials_->managers_lock);
    materials_->color = std::move(manager);
}

// The delegate and last arguments are ignored; the editor itself becomes the strip's delegate. The
// same holds for the 2- and 4-colour variants below.
kit::ViewPtr BeautyMainViewController::return_img_color_scroll(StripDelegate, const std::string& key,
                                                               const std::string&) {
    auto manager = color_main();
    if (!manager) return nullptr;
    return manager->init_color_scroll(weakAs<scroll_base_view_change_delegate>(), key);
}

kit::ViewPtr BeautyMainViewController::return_2_color_scroll(StripDelegate, const std::string& key,
                                                             const std::string&) {
    auto manager = color_main();
    if (!manager) return nullptr;
    return manager->init_2_color_scroll(weakAs<scroll_base_view_change_delegate>(), key);
}

kit::ViewPtr BeautyMainViewController::return_4_color_scroll(StripDelegate, const std::string& key,
                                                             const std::string&) {
    auto manager = color_main();
    if (!manager) return nullptr;
    return manager->init_4_color_scroll(weakAs<scroll_base_view_change_delegate>(), key);
}

// Unlike the three strip builders above, this one passes on the caller's delegate and class.
kit::ViewPtr BeautyMainViewController::return_color_scroll(StripDelegate delegate, const std::string& key,
                                                           const std::string& cls) {
    auto manager = color_main();
    return manager ? manager->init_color_scroll_by_class(cls, std::move(delegate), key) : nullptr;
}

// nullopt here means no colour manager exists yet, which is separate from whatever the manager
// itself answers.
std::optional<BeautyMainViewController::NameDic> BeautyMainViewController::return_color_name_dic(
    const std::string& cls) const {
    auto manager = color_main();
    if (!manager) return std::nullopt;
    return manager->colorNameDic(cls);
}

std::optional<std::string> BeautyMainViewController::return_color_name_by_key(const std::string& key) const {
    auto manager = color_main();
    if (!manager) return std::nullopt;
    return manager->color_name_by_key(key);
}

// The manager's kNoName is shown as a single space, so a label reads blank; other names and
// nullopt pass through unchanged.
std::optional<std::string> BeautyMainViewController::return_name_by_key(const std::string& key) const {
    auto name = return_color_name_by_key(key);
    if (name && *name == color_main_manager::kNoName) return " ";
    return name;
}

std::optional<std::string> BeautyMainViewController::get_frame_by_color_key(const std::string& key) const {
    auto manager = color_main();
    if (!manager) return std::nullopt;
    return manager->return_color_frame_by_key(key);
}

// Searches "_class_1" to "_class_4" in order and answers the first class whose name table holds
// the key. A key listed in classes 2 and 3 gives 2. The answer is 1 when no class matches or no
// colour manager exists.
int BeautyMainViewController::colorNameTag(const std::string& key) const {
    for (int n = 1; n <= 4; ++n) {
        auto names = return_color_name_dic("_class_" + std::to_string(n));
        if (names && names->count(key)) return n;
    }
    return 1;
}

// The delegate argument is ignored; the editor is the delegate, and the strip type comes from
// frameStripType().
kit::ViewPtr BeautyMainViewController::return_frame_scroll(StripDelegate, const std::string& key) {
    auto manager = frame_main();
    if (!manager) return nullptr;
    return manager->init_frame_scroll(weakAs<scroll_base_view_change_delegate>(), key, frameStripType());
}

namespace {

// A decoration slot the set-up has not filled yet yields a null strip.
kit::ViewPtr decorationStrip(const std::shared_ptr<decorate_main_manager>& manager,
                             BeautyMainViewController::StripDelegate delegate, const std::string& key) {
    return manager ? manager->init_special_decorate_scroll(std::move(delegate), key) : nullptr;
}

}  // namespace

kit::ViewPtr BeautyMainViewController::return_decorate_smoke_scroll(StripDelegate delegate, const std::string& key) {
    return decorationStrip(decorate_smoke_main(), std::move(delegate), key);
}

kit::ViewPtr BeautyMainViewController::return_decorate_words_scroll(StripDelegate delegate, const std::string& key) {
    return decorationStrip(decorate_words_main(), std::move(delegate), key);
}

kit::ViewPtr BeautyMainViewController::return_decorate_cartoon_scroll(StripDelegate delegate, const std::string& key) {
    return decorationStrip(decorate_lovely_main(), std::move(delegate), key);
}

kit::ViewPtr BeautyMainViewController::return_decorate_poster_scroll(StripDelegate delegate, const std::string& key) {
    return decorationStrip(decorate_poster_main(), std::move(delegate), key);
}

// Maps "_class_1", "_class_2" and "_class_3" to the smoke, words and cartoon strips. For
// "_class_3" the editor itself is passed as the delegate. Any other class answers null.
kit::ViewPtr BeautyMainViewController::return_decorate_scroll(StripDelegate delegate, const std::string& key,
                                                              const std::string& cls) {
    if (cls == "_class_1") return return_decorate_smoke_scroll(std::move(delegate), key);
    if (cls == "_class_2") return return_decorate_words_scroll(std::move(delegate), key);
    if (cls == "_class_3") return return_decorate_cartoon_scroll(weakAs<scroll_base_view_change_delegate>(), key);
    return nullptr;
}

// Clears the strip views of the frame manager, then the colour manager, then decoration slots 0 to
// 3, skipping any slot that is still empty.
void BeautyMainViewController::clear_scroll_and_db_main() {
    if (auto manager = frame_main()) manager->clear_frame_scroll_view();
    if (auto manager = color_main()) manager->clear_color_scroll_view();
    for (int i = 0; i < 4; ++i)
        if (auto manager = decorate_main(i)) manager->clear_decorate_scroll_view();
}
