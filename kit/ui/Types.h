#pragma once
// Small value types shared by the views and controls.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/graphics/Geometry.h"

namespace kit {

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
    Rect inset(const Rect& r) const {
        return Rect(r.x() + left, r.y() + top, r.width() - left - right, r.height() - top - bottom);
    }
};

// Text ranges count UTF-16 code units, as the platform's delegates expect.
struct Range {
    size_t location = 0;
    size_t length = 0;
    bool operator==(const Range&) const = default;
};

// UTF-16 length of UTF-8 text (bad bytes count one unit each).
size_t utf16Length(const std::string& utf8);
// Byte offset of the UTF-16 unit `units` (clamped to the text's end).
size_t utf8OffsetOfUtf16(const std::string& utf8, size_t units);

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

namespace Autoresizing {
enum : unsigned {
    None = 0,
    FlexibleLeftMargin = 1 << 0,
    FlexibleWidth = 1 << 1,
    FlexibleRightMargin = 1 << 2,
    FlexibleTopMargin = 1 << 3,
    FlexibleHeight = 1 << 4,
    FlexibleBottomMargin = 1 << 5,
};
}

enum class TextAlignment { Left, Center, Right };

enum class LineBreakMode { WordWrap, CharacterWrap, Clip, HeadTruncation, TailTruncation, MiddleTruncation };

// Control states are a mask; Normal is the empty mask.
using ControlState = unsigned;
namespace ControlStates {
enum : unsigned { Normal = 0, Highlighted = 1 << 0, Disabled = 1 << 1, Selected = 1 << 2 };
}

using ControlEvents = unsigned;
namespace ControlEvent {
enum : unsigned {
    TouchDown = 1 << 0,
    TouchDownRepeat = 1 << 1,
    TouchDragInside = 1 << 2,
    TouchDragOutside = 1 << 3,
    TouchDragEnter = 1 << 4,
    TouchDragExit = 1 << 5,
    TouchUpInside = 1 << 6,
    TouchUpOutside = 1 << 7,
    TouchCancel = 1 << 8,
    ValueChanged = 1 << 12,
    EditingDidBegin = 1 << 16,
    EditingChanged = 1 << 17,
    EditingDidEnd = 1 << 18,
    EditingDidEndOnExit = 1 << 19,
    AllTouchEvents = 0x00000FFF,
    AllEditingEvents = 0x000F0000,
    AllEvents = 0xFFFFFFFF,
};
}

}  // namespace kit
