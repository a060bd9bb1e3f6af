#pragma once
// Whoever a material strip tells about the chosen item. The strips' own kinds add the one
// operation each carries; this base has none. Never owned by a strip.
class scroll_base_view_change_delegate {
public:
    virtual ~scroll_base_view_change_delegate() = default;
};
