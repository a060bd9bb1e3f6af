#include "Classes/beauty_view/color_main_manager.h"

namespace {

struct BuiltInLook {
    const char* key;
    const char* name;
    const char* frame;
};

// The class "_class_1" looks in strip order; no other class holds any, and no look is one
// of the two lomo keys a variant leaves out, so every variant gives these.
constexpr BuiltInLook kLooks[] = {
    {"beauty_smart.jpg", "智能特效", "beauty_frameOfRoundBlack.jpg"},
    {"beauty_foodColor.jpg", "美食鲜艳", "beauty_frameOfRoundBlack.jpg"},
    {"beauty_huali.jpg", "华丽大餐", "beauty_frameOfSeriousSmell.jpg"},
    {"beauty_nash.jpg", "乡村", "beauty_frameOfSeriousSmell.jpg"},
    {"beauty_amaro.jpg", "橄榄青", "beauty_frameOfWhite.jpg"},
    {"beauty_simpleelegant.jpg", "淡雅", "beauty_frameOfPolaroid960.jpg"},
    {"beauty_simpleElegant3.jpg", "朴素", "beauty_frameOfVedio.jpg"},
    {"beauty_vale.jpg", "夏日风", "beauty_frameOfWhite.jpg"},
};

bool holdsLooks(const std::string& cls) { return cls == "_class_1"; }

}  // namespace

kit::ViewPtr color_main_manager::init_color_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                                   const std::string& key) {
    _type = 0;
    return init_color_scroll_by_class("_class_1", std::move(delegate), key);
}

kit::ViewPtr color_main_manager::init_color_scroll_by_class(const std::string& cls,
                                                            std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                                            const std::string& key) {
    (void)delegate;
    (void)key;
    load(cls);
    color_scrl.reset();
    return nullptr;
}

void color_main_manager::load(const std::string& cls) {
    defaultFrames_.clear();
    if (!holdsLooks(cls)) return;
    for (const BuiltInLook& look : kLooks) {
        defaultFrames_[look.key] = look.frame;
        allNames_[look.key] = look.name;
    }
}

std::map<std::string, std::string> color_main_manager::colorNameDic(const std::string& cls) const {
    std::map<std::string, std::string> names;
    if (!holdsLooks(cls)) return names;
    for (const BuiltInLook& look : kLooks) names[look.key] = look.name;
    return names;
}

std::string color_main_manager::color_name_by_key(const std::string& key) const {
    auto it = allNames_.find(key);
    return it == allNames_.end() ? kNoName : it->second;
}

std::string color_main_manager::return_color_frame_by_key(const std::string& key) const {
    auto it = defaultFrames_.find(key);
    return it == defaultFrames_.end() ? kNoFrame : it->second;
}
