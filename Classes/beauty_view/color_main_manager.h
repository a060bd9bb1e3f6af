#pragma once
// The colour catalogue manager in its least form: the eight built-in looks of class
// "_class_1" (the other three classes hold none), their names and default frames, and no
// strip yet. A load ("building" a strip) makes a class's default frames the ones answered;
// names accumulate over loads. Made on the editor's material worker and handed to the hub
// under its lock; every other call comes on the main thread.
#include <map>
#include <memory>
#include <string>

#include "kit/ui/View.h"

class scroll_base_view_change_delegate;

class color_main_manager {
public:
    static constexpr const char* kNoName = "无";
    static constexpr const char* kNoFrame = "beauty_SourcePicture.jpg";

    color_main_manager() = default;

    // Variant 0, class "_class_1"; the strip is not built yet, so nothing comes back.
    kit::ViewPtr init_color_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate, const std::string& key);
    // Loads the class for the current variant; no strip yet.
    kit::ViewPtr init_color_scroll_by_class(const std::string& cls,
                                            std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                            const std::string& key);
    // Look key to display name of the class (empty for a class with no looks).
    std::map<std::string, std::string> colorNameDic(const std::string& cls) const;
    // The name from every class loaded so far; "无" for another key.
    std::string color_name_by_key(const std::string& key) const;
    // The default frame from the class loaded last; "beauty_SourcePicture.jpg" otherwise.
    std::string return_color_frame_by_key(const std::string& key) const;
    // Forgets the strip (there is none to detach yet).
    void clear_color_scroll_view() { color_scrl.reset(); }
    void set_color_type(int type) { _type = type; }
    int colorType() const { return _type; }

private:
    void load(const std::string& cls);

    std::map<std::string, std::string> allNames_;
    std::map<std::string, std::string> defaultFrames_;
    kit::ViewPtr color_scrl;
    int _type = 0;
};
