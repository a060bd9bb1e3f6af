#pragma once
// Joins the colour tables and the colour strip for the editor: builds the strip of a colour
// class under the current variant, answers a look's name and default frame, and gives a
// class's key-to-name list. It remembers the strip it built last without owning it.
// Made on the editor's material worker; every other call comes on the main thread (the
// reader keeps its own lock).
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Classes/down_load_code/database_manager/beauty_color_db.h"
#include "kit/ui/View.h"

class scroll_base_view_change_delegate;
class color_scroll_view;

class color_main_manager {
public:
    static constexpr const char* kNoName = "无";
    static constexpr const char* kNoFrame = "beauty_SourcePicture.jpg";
    static constexpr const char* kNoId = "00";

    color_main_manager();

    // Variants 0, 1 and 2 of class "_class_1".
    kit::ViewPtr init_color_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate, const std::string& key);
    kit::ViewPtr init_2_color_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate, const std::string& key);
    kit::ViewPtr init_4_color_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate, const std::string& key);
    // Reloads the class for the current variant, then builds.
    kit::ViewPtr init_color_scroll_by_class(const std::string& cls,
                                            std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                            const std::string& key);
    // The strip from what the reader holds now.
    kit::ViewPtr init_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate, const std::string& key);

    // Look key to name for a class under the current variant; nothing when the database
    // cannot be opened.
    std::optional<std::map<std::string, std::string>> colorNameDic(const std::string& cls);
    // The name from every class loaded so far; "无" for another key.
    std::string color_name_by_key(const std::string& key) const;
    // The default frame from the class loaded last; "beauty_SourcePicture.jpg" otherwise.
    std::string return_color_frame_by_key(const std::string& key) const;
    // The look's colorId in the class loaded last; "00" otherwise.
    std::string return_color_id_by_key(const std::string& key) const;
    // Lets go of the strip built last (its delegate cleared, its build stopped).
    void clear_color_scroll_view();
    void set_color_type(int type) { _type = type; }
    int colorType() const { return _type; }
    std::shared_ptr<color_scroll_view> strip() const { return color_scrl.lock(); }

private:
    beauty_color_db color_db;
    std::weak_ptr<color_scroll_view> color_scrl;
    int _type = 0;
};
