#pragma once
// Whoever a material strip tells about the chosen item. One object takes both the strip's
// scroll-view callbacks and its change call; each kind of strip calls the one operation of
// its own interface, and only when its delegate has that interface. Never owned by a strip.
#include <string>

#include "kit/ui/ScrollView.h"

class scroll_base_view_change_delegate : public kit::ScrollViewDelegate {};

class color_scroll_view_effect {
public:
    virtual ~color_scroll_view_effect() = default;
    virtual void color_scroll_view_effect_change(const std::string& key) = 0;
};

class frame_scroll_view_effect {
public:
    virtual ~frame_scroll_view_effect() = default;
    virtual void frame_scroll_view_effect_change(const std::string& key) = 0;
};

class decorate_scroll_view_effect {
public:
    virtual ~decorate_scroll_view_effect() = default;
    virtual void decorate_scroll_view_effect_change(const std::string& key) = 0;
};

// A frame strip's side towards its pack manager: the download-more cell and a tap on a
// listed-only cell.
class frame_show_down_load_view_delegate {
public:
    virtual ~frame_show_down_load_view_delegate() = default;
    virtual void show_frame_down_load() = 0;
    virtual void download_frame_img_with_key(const std::string& key) = 0;
};

// The same for the decoration strips.
class decorate_show_down_load_view_delegate {
public:
    virtual ~decorate_show_down_load_view_delegate() = default;
    virtual void show_decorate_down_load() = 0;
    virtual void download_decorate_img_with_key(const std::string& key) = 0;
};
