#pragma once
// Whoever a material strip tells about the chosen item. One object takes both the strip's
// scroll-view callbacks and its change call; each kind of strip calls the one operation of
// its own interface, and only when its delegate has that interface. Never owned by a strip.
#include <string>

#include "Classes/down_load_code/material_strip.h"  // the strips' side towards the pack managers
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
