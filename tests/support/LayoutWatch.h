#pragma once
// Watches what the text layer hands Pango on this thread while it lives: the most characters
// one layout was given and the longest run of characters without a line-break opportunity.
#include <pango/pango.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "kit/graphics/TextInternals.h"

namespace razoz::test {

struct LayoutWatch {
    size_t layouts = 0;
    size_t mostCharacters = 0;
    size_t longestUnbroken = 0;
    std::string lastText;

    LayoutWatch() {
        kit::text_internal::setLayoutWatcher([this](PangoLayout* layout) { seen(layout); });
    }
    ~LayoutWatch() { kit::text_internal::setLayoutWatcher(nullptr); }
    LayoutWatch(const LayoutWatch&) = delete;
    LayoutWatch& operator=(const LayoutWatch&) = delete;

private:
    void seen(PangoLayout* layout) {
        ++layouts;
        lastText = pango_layout_get_text(layout);
        mostCharacters = std::max(mostCharacters, size_t(pango_layout_get_character_count(layout)));
        int n = 0;
        const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, &n);
        size_t run = 0;
        for (int i = 0; i + 1 < n; ++i) {
            // A break before character i ends the run before it.
            if (attrs[i].is_line_break || attrs[i].is_mandatory_break) run = 0;
            longestUnbroken = std::max(longestUnbroken, ++run);
        }
    }
};

}  // namespace razoz::test
