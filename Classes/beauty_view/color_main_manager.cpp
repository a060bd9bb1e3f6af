/*
 * Builds colour strips from the colour tables. Each variant entry point sets the variant, reloads
 * class "_class_1" for it and builds a strip at a fixed rectangle. The manager keeps only a weak
 * reference to the strip built last. The lookups answer a look's name, default frame and id from
 * the reader's current tables, with fixed fallback texts.
 */
#include "Classes/beauty_view/color_main_manager.h"

#include "Classes/beauty_view/scroll_view_base.h"

namespace {

// Returns the mapped value, or the fallback text when the key is absent from the map.
std::string lookUp(const std::map<std::string, std::string>& map, const std::string& key, const char* otherwise) {
    auto it = map.find(key);
    return it == map.end() ? otherwise : it->second;
}

}  // namespace

color_main_manager::color_main_manager() = default;

kit::ViewPtr color_main_manager::init_color_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                                   const std::string& key) {
    // _type must be set before the reload, because init_color_scroll_by_class passes it to
    // reset_color_table.
    _type = 0;
    return init_color_scroll_by_class("_class_1", std::move(delegate), key);
}

kit::ViewPtr color_main_manager::init_2_color_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                                     const std::string& key) {
    _type = 1;
    return init_color_scroll_by_class("_class_1", std::move(delegate), key);
}

kit::ViewPtr color_main_manager::init_4_color_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                                     const std::string& key) {
    _type = 2;
    return init_color_scroll_by_class("_class_1", std::move(delegate), key);
}

kit::ViewPtr color_main_manager::init_color_scroll_by_class(const std::string& cls,
                                                            std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                                            const std::string& key) {
    // The reload comes first because init_scroll reads the reader's tables as they stand after it.
    color_db.reset_color_table(_type, cls);
    return init_scroll(std::move(delegate), key);
}

kit::ViewPtr color_main_manager::init_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                             const std::string& key) {
    // The same place on every screen: the tool moves it to its own place.
    auto strip = color_scroll_view::create({0, 355.5, 320, 100}, color_db.return_color_pos_dic(),
                                           color_db.return_color_name_dic(), color_db.return_color_flag_dic(), key);
    strip->setStripDelegate(std::move(delegate));
    // The caller owns the returned strip, so strip() and clear_color_scroll_view reach it only
    // while the caller keeps it alive.
    color_scrl = strip;
    return strip;
}

std::optional<std::map<std::string, std::string>> color_main_manager::colorNameDic(const std::string& cls) {
    return color_db.return_normal_color_class_name_arry(_type, cls);
}

std::string color_main_manager::color_name_by_key(const std::string& key) const {
    return lookUp(color_db.return_color_name_dic(), key, kNoName);
}

std::string color_main_manager::return_color_frame_by_key(const std::string& key) const {
    return lookUp(color_db.return_color_default_frame_dic(), key, kNoFrame);
}

std::string color_main_manager::return_color_id_by_key(const std::string& key) const {
    return lookUp(color_db.return_color_id_dic(), key, kNoId);
}

void color_main_manager::clear_color_scroll_view() {
    // Teardown runs only if the strip still exists, but the reference is reset either way, so
    // strip() returns null afterwards.
    if (auto strip = color_scrl.lock()) strip->teardown();
    color_scrl.reset();
}
