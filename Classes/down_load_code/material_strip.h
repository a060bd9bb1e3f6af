#pragma once
// What a pack manager asks of a strip it built, and how it has one built. The strips are
// views of the editor's tools and of the collage screen; they install their maker here, so
// the managers never name their classes. A manager never owns its strip: the screen showing
// it does, and a strip that has gone is simply no longer told anything.
#include <functional>
#include <memory>
#include <string>

#include "Classes/down_load_code/database_manager/material_store.h"
#include "kit/ui/View.h"

class scroll_base_view_change_delegate;

// The frame strip's side towards the frame manager: its download-more cell and a tap on a
// listed-only cell.
class frame_show_down_load_view_delegate {
public:
    virtual ~frame_show_down_load_view_delegate() = default;
    virtual void show_frame_down_load() = 0;
    virtual void download_frame_img_with_key(const std::string& key) = 0;
};

// The same for the decoration strips (the editor's and the collage backgrounds').
class decorate_show_down_load_view_delegate {
public:
    virtual ~decorate_show_down_load_view_delegate() = default;
    virtual void show_decorate_down_load() = 0;
    virtual void download_decorate_img_with_key(const std::string& key) = 0;
};

// The download states and rebuilds a manager drives; each goes to the cell of the key.
class material_strip {
public:
    virtual ~material_strip() = default;
    virtual kit::ViewPtr strip_view() = 0;
    virtual void downloading_by_key(const std::string& key) = 0;
    virtual void down_load_success(const std::string& key) = 0;
    virtual void down_load_fail(const std::string& key) = 0;
    virtual void down_load_normal_fail(const std::string& key) = 0;
    // A cell's download request, passed on to the manager as a tap on a listed-only cell.
    virtual void down_load_by_key(const std::string& key) = 0;
    virtual void scroll_add_view_by_name(const std::string& name, const std::string& key, const std::string& flag) = 0;
    virtual void minus_down_load_count_label() = 0;
    virtual void clear_and_reinit_pos(const material_store::PlaceMap& pos, const material_store::TextMap& names,
                                      const material_store::TextMap& flags, int count, const std::string& key) = 0;
};

enum class material_strip_kind {
    frame,               // frame_scroll_view with its download-more cell
    frame_without_more,  // frame_scroll_view of a spliced collage
    special_decorate,    // the editor's decoration grid
    decorate,            // decorate_scroll_view of the collage backgrounds
};

// Everything a strip is built from. The maker also sets the strip's delegate, its show
// delegate and, for the editor's decoration grid, paging, bounces and directional lock.
struct material_strip_order {
    material_strip_kind kind = material_strip_kind::frame;
    kit::Rect frame;
    material_store::PlaceMap pos;
    material_store::TextMap name;
    material_store::TextMap flag;
    int count = 0;
    std::string key;
    std::weak_ptr<scroll_base_view_change_delegate> delegate;
    std::weak_ptr<frame_show_down_load_view_delegate> frame_show;
    std::weak_ptr<decorate_show_down_load_view_delegate> decorate_show;

    // The manager's maps, copied under the lock that guards them.
    void copyMaps(std::mutex& lock, const material_store::PlaceMap& p, const material_store::TextMap& n,
                  const material_store::TextMap& f);
};

namespace material_strips {

using Maker = std::function<std::shared_ptr<material_strip>(const material_strip_order&)>;
// Installed once by the strips' side (and by tests); without one no strip is built.
void setMaker(Maker maker);
std::shared_ptr<material_strip> make(const material_strip_order& order);
// Makes the order's strip and keeps it in `held` under `lock`, with `alsoLocked` run under
// the same hold; none when no strip is made.
std::shared_ptr<material_strip> makeHeld(const material_strip_order& order, std::mutex& lock,
                                         std::weak_ptr<material_strip>& held, const std::function<void()>& alsoLocked = {});

}  // namespace material_strips
