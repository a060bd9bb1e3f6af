#pragma once
// A font request: every name maps to the one installed font; bold by weight.
#include <string>

namespace kit {

struct Font {
    std::string name = "Helvetica";
    double pointSize = 17;
    bool bold = false;
    bool italic = false;

    bool operator==(const Font&) const = default;

    static Font systemFont(double size) { return Font{"Helvetica", size, false, false}; }
    static Font boldSystemFont(double size) { return Font{"Helvetica-Bold", size, true, false}; }
    static Font italicSystemFont(double size) { return Font{"Helvetica-Oblique", size, false, true}; }
    // Names ending in "Bold" are bold.
    static Font withName(const std::string& name, double size);
    Font withSize(double size) const {
        Font f = *this;
        f.pointSize = size;
        return f;
    }
    // Line height the text layout gives this size (ascent + descent, rounded up).
    double lineHeight() const;
    static constexpr double kLabelFontSize = 17;
    static constexpr double kButtonFontSize = 18;
    static constexpr double kSystemFontSize = 14;
};

}  // namespace kit
