#include "tools/resgen/ui_pictures.h"
#include "tools/resgen/artwork.h"
#include "tools/resgen/ui_pictures_pages.h"
#include "tools/resgen/ui_pictures_detail.h"

#include "tools/resgen/ui_pictures_collage.h"

#include "tools/resgen/ui_pictures_crop.h"
#include "tools/resgen/ui_pictures_pages.h"
#include "tools/resgen/ui_pictures_tools2.h"
#include "tools/resgen/paint.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace resgen {
namespace {

// The app's palette.
constexpr Rgb kBrandRed{199, 44, 48};
constexpr Rgb kDeepRed{160, 28, 32};
constexpr Rgb kOrange{240, 120, 50};
constexpr Rgb kPage{254, 253, 248};
constexpr Rgb kTabCream{246, 243, 233};
constexpr Rgb kRowLine{228, 225, 212};
constexpr Rgb kBarLine{232, 225, 202};
constexpr Rgb kGrey{153, 153, 153};

// One bent stroke through three points with the round pen: chevrons, arrows, ticks.
void strokeBend(cairo_t* cr, double x0, double y0, double x1, double y1, double x2, double y2, double width,
                Rgb ink) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    pen(cr, ink, width);
    cairo_stroke(cr);
}

// The path of an X across the square from (lo, lo) to (hi, hi).
void crossPath(cairo_t* cr, double lo, double hi) {
    cairo_move_to(cr, lo, lo);
    cairo_line_to(cr, hi, hi);
    cairo_move_to(cr, hi, lo);
    cairo_line_to(cr, lo, hi);
}

// A drop: a round head of radius r at (cx, cy) narrowing to a point at (cx, tip).
void dropPath(cairo_t* cr, double cx, double cy, double r, double tip) {
    cairo_arc(cr, cx, cy, r, M_PI * 0.78, M_PI * 2.22);
    cairo_line_to(cr, cx, tip);
    cairo_close_path(cr);
}

// The red place pin: a drop with a dark rim and a white dot in its head.
void redPin(cairo_t* cr, double cx, double cy, double r, double tip, double dot) {
    dropPath(cr, cx, cy, r, tip);
    setColor(cr, kBrandRed);
    cairo_fill_preserve(cr);
    setColor(cr, kDeepRed);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    fillDisc(cr, cx, cy, dot, kWhite);
}

// A white left-pointing chevron, as on every back button.
void chevron(cairo_t* cr, double x, double cy, double size, double width) {
    strokeBend(cr, x + size * 0.6, cy - size, x, cy, x + size * 0.6, cy + size, width, kWhite);
}

// A map pin: a round head narrowing to a point, with a hole.
void mapPin(cairo_t* cr, double cx, double top, double radius) {
    const double cy = top + radius;
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, radius, M_PI * 0.8, M_PI * 2.2);
    cairo_line_to(cr, cx, cy + radius * 2.3);
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, cx, cy, radius * 0.42, 0, -2 * M_PI);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    setColor(cr, kWhite);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// A picture that is one filled rounded rectangle.
Painter roundFace(double x, double y, double w, double h, double r, Rgb c, double alpha = 1.0) {
    return [=](cairo_t* cr) {
        fillRoundRect(cr, x, y, w, h, r, c, alpha);
        return true;
    };
}

// A bar button drawn at twice its point size: a darker rounded face on the red bar.
Painter barButton(Rgb face, const std::function<bool(cairo_t*)>& content) {
    return [face, content](cairo_t* cr) {
        fillRoundRect(cr, 2, 6, 96, 48, 10, face);
        strokeRoundRect(cr, 3, 7, 94, 46, 9, 2, kWhite, 0.25);
        return content(cr);
    };
}

Painter badge(Rgb face, const std::string& text) {
    return [face, text](cairo_t* cr) {
        const double w = cairo_image_surface_get_width(cairo_get_target(cr));
        const double h = cairo_image_surface_get_height(cairo_get_target(cr));
        fillRoundRect(cr, 0, 0, w, h, 3, face);
        return drawText(cr, text, 12, true, kWhite, 0, 0, w, h);
    };
}

Painter textButton(Rgb face, const std::string& text) {
    return [face, text](cairo_t* cr) {
        fillRoundRect(cr, 0.5, 0.5, 146, 37, 6, face);
        return drawText(cr, text, 17, true, kWhite, 0, 0, 147, 38);
    };
}

// A line that fades out at both ends, for separators between tabs and bar segments.
Painter fadingLine(Rgb color) {
    return [color](cairo_t* cr) {
        const double h = cairo_image_surface_get_height(cairo_get_target(cr));
        const double w = cairo_image_surface_get_width(cairo_get_target(cr));
        cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, 0, h);
        cairo_pattern_add_color_stop_rgba(fade, 0, color.r / 255.0, color.g / 255.0, color.b / 255.0, 0);
        cairo_pattern_add_color_stop_rgba(fade, 0.2, color.r / 255.0, color.g / 255.0, color.b / 255.0, 1);
        cairo_pattern_add_color_stop_rgba(fade, 0.8, color.r / 255.0, color.g / 255.0, color.b / 255.0, 1);
        cairo_pattern_add_color_stop_rgba(fade, 1, color.r / 255.0, color.g / 255.0, color.b / 255.0, 0);
        cairo_set_source(cr, fade);
        cairo_rectangle(cr, 0, 0, w, h);
        cairo_fill(cr);
        cairo_pattern_destroy(fade);
        return true;
    };
}

// The editor's tool icons, 60 x 55 points: a glyph in the upper 42 points (the caption
// sits below it); the pressed form is lit in the brand orange.
enum class ToolGlyph { Color, Decorate, Frame, Blur, LightDark, Tone, Sharpen };

Painter toolIcon(ToolGlyph glyph, bool over) {
    return [glyph, over](cairo_t* cr) {
        const Rgb ink = over ? kOrange : Rgb{236, 226, 214};
        if (over) fillRoundRect(cr, 8, 2, 44, 40, 8, kWhite, 0.12);
        const double cx = 30, cy = 22;
        cairo_set_line_width(cr, 2.5);
        setColor(cr, ink);
        switch (glyph) {
        case ToolGlyph::Color:  // three overlapping drops of colour
            for (int i = 0; i < 3; ++i) {
                const double a = -M_PI / 2 + i * 2 * M_PI / 3;
                cairo_new_sub_path(cr);
                cairo_arc(cr, cx + 6 * std::cos(a), cy + 6 * std::sin(a), 8, 0, 2 * M_PI);
            }
            cairo_stroke(cr);
            break;
        case ToolGlyph::Decorate:
            starPath(cr, cx, cy, 14, 6);
            cairo_fill(cr);
            break;
        case ToolGlyph::Frame:
            cairo_rectangle(cr, cx - 13, cy - 13, 26, 26);
            cairo_rectangle(cr, cx - 7, cy - 7, 14, 14);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            cairo_fill(cr);
            break;
        case ToolGlyph::Blur:
            for (int r = 4; r <= 14; r += 5) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
            }
            cairo_stroke(cr);
            break;
        case ToolGlyph::LightDark:
            cairo_arc(cr, cx, cy, 13, 0, 2 * M_PI);
            cairo_stroke(cr);
            cairo_arc(cr, cx, cy, 13, -M_PI / 2, M_PI / 2);
            cairo_close_path(cr);
            cairo_fill(cr);
            break;
        case ToolGlyph::Tone:  // a drop
            cairo_move_to(cr, cx, cy - 15);
            cairo_curve_to(cr, cx + 4, cy - 6, cx + 11, cy, cx + 11, cy + 5);
            cairo_arc(cr, cx, cy + 5, 11, 0, M_PI);
            cairo_curve_to(cr, cx - 11, cy, cx - 4, cy - 6, cx, cy - 15);
            cairo_fill(cr);
            break;
        case ToolGlyph::Sharpen:
            cairo_move_to(cr, cx, cy - 14);
            cairo_line_to(cr, cx + 13, cy + 12);
            cairo_line_to(cr, cx - 13, cy + 12);
            cairo_close_path(cr);
            cairo_stroke(cr);
            cairo_move_to(cr, cx, cy - 4);
            cairo_line_to(cr, cx, cy + 8);
            cairo_stroke(cr);
            break;
        }
        return true;
    };
}

// A dark editor bar, graded from top to bottom.
Painter editorBar(int height) {
    return [height](cairo_t* cr) {
        cairo_pattern_t* grade = cairo_pattern_create_linear(0, 0, 0, height);
        cairo_pattern_add_color_stop_rgb(grade, 0, 58 / 255.0, 50 / 255.0, 46 / 255.0);
        cairo_pattern_add_color_stop_rgb(grade, 1, 30 / 255.0, 26 / 255.0, 24 / 255.0);
        cairo_set_source(cr, grade);
        cairo_paint(cr);
        cairo_pattern_destroy(grade);
        return true;
    };
}

// An arrow pointing left in a 50 x 44 button.
Painter backArrow(Rgb ink) {
    return [ink](cairo_t* cr) {
        strokeBend(cr, 29, 12, 19, 22, 29, 32, 3, ink);
        return true;
    };
}

struct PictureRecipe {
    std::string name;
    int width, height;
    bool opaque;
    Painter painter;
};

// The recommended-apps and featured-apps screens: tab backgrounds and titles, the thumbnail
// frame, the ad placeholder, icon placeholders and the maker's own app icons.
void addAppListRecipes(std::vector<PictureRecipe>& list) {
    list.push_back({"beauty_bar_bg.png", 640, 88, true, [](cairo_t* cr) {
                        paintAll(cr, {60, 56, 52});
                        return true;
                    }});
    auto tab = [](Rgb face, Rgb edge) {
        return [face, edge](cairo_t* cr) {
            paintAll(cr, face);
            fillRect(cr, 0, 94, 212, 4, edge);
            return true;
        };
    };
    list.push_back({"recommend_menubg.png", 212, 98, true, tab(kTabCream, kBarLine)});
    list.push_back({"recommend_menubg_over.png", 212, 98, true, tab(kPage, kBrandRed)});
    const struct {
        const char* normal;
        const char* over;
        const char* text;
    } words[] = {{"recommend_app.png", "recommend_appword_over.png", "精品应用"},
                 {"recommend_platform.png", "recommend_platformword_over.png", "应用平台"},
                 {"recommend_vexaappword.png", "recommend_vexaappword_over.png", "VEXA应用"}};
    for (const auto& w : words) {
        const std::string text = w.text;
        list.push_back({w.normal, 214, 78, false, [text](cairo_t* cr) {
                            return drawText(cr, text, 26, false, {102, 102, 102}, 0, 0, 214, 78);
                        }});
        list.push_back({w.over, 214, 78, false, [text](cairo_t* cr) {
                            return drawText(cr, text, 26, true, kBrandRed, 0, 0, 214, 78);
                        }});
    }
    list.push_back({"recommendthumbbg.png", 116, 117, false, [](cairo_t* cr) {
                        fillRoundRect(cr, 1, 1, 114, 115, 14, {231, 225, 202});
                        fillRoundRect(cr, 8, 8, 100, 101, 10, kWhite);
                        return true;
                    }});
    list.push_back({"ad_default.png", 640, 90, true, [](cairo_t* cr) {
                        paintAll(cr, kTabCream);
                        return drawText(cr, "美食广告位", 30, false, kGrey, 0, 0, 640, 90);
                    }});
    auto icon = [](Rgb face, const std::string& text) {
        return [face, text](cairo_t* cr) {
            fillRoundRect(cr, 0, 0, 76, 76, 14, face);
            return text.empty() || drawText(cr, text, 30, true, kWhite, 0, 0, 76, 76);
        };
    };
    list.push_back({"imgLoading.png", 76, 76, false, icon({214, 208, 190}, "…")});
    list.push_back({"load_header_imge.png", 76, 76, false, icon({190, 190, 190}, "")});
    // The maker's own apps: a camera, a finder's magnifier, a diary.
    auto appIcon = [](Rgb face, Pictogram mark) {
        return [face, mark](cairo_t* cr) {
            roundRect(cr, 0, 0, 76, 76, 14);
            setLinearGradient(cr, 0, 0, 0, 76, {shaded(face, 30), face});
            cairo_fill(cr);
            drawPictogram(cr, 38, 38, 40, mark, kWhite, face);
            return true;
        };
    };
    list.push_back({"vexa_app_camera.png", 76, 76, false, appIcon(kBrandRed, Pictogram::Camera)});
    list.push_back({"vexa_app_finder.png", 76, 76, false, appIcon(kOrange, Pictogram::Magnifier)});
    list.push_back({"vexa_app_diary.png", 76, 76, false, appIcon({70, 140, 90}, Pictogram::Notebook)});
}

// The home page's panel entries (37 x 33 points: a light tile with a red pictogram, red
// with a light one when pressed) and the restaurant home's four entries (a coloured tile
// with the pictogram on a light disc over the caption, deeper when pressed).
void addEntryIconRecipes(std::vector<PictureRecipe>& list) {
    const std::pair<const char*, Pictogram> panel[] = {{"cover_topic", Pictogram::Speech},
                                                       {"cover_collect", Pictogram::Star},
                                                       {"cover_sezi", Pictogram::Gear},
                                                       {"cover_jingpin", Pictogram::Crown}};
    for (const auto& [stem, mark] : panel)
        for (bool over : {false, true}) {
            const Pictogram m = mark;
            list.push_back({std::string(stem) + (over ? "_over.png" : ".png"), 74, 66, false, [m, over](cairo_t* cr) {
                                fillRoundRect(cr, 2, 2, 70, 62, 10, over ? kBrandRed : kPage, over ? 1.0 : 0.95);
                                drawPictogram(cr, 37, 33, 38, m, over ? kPage : kBrandRed, over ? kBrandRed : kPage);
                                return true;
                            }});
        }
    const struct {
        const char* stem;
        int width;
        Rgb face, disc;
        Pictogram mark;
        const char* caption;
    } shop[] = {{"shop_NavIcon", 115, {69, 158, 120}, {237, 245, 242}, Pictogram::Compass, "餐厅导航"},
                {"shop_NearIcon", 140, {232, 115, 61}, {253, 241, 236}, Pictogram::MapPin, "附近美食"},
                {"shop_SpIcon", 115, {74, 125, 199}, {237, 242, 250}, Pictogram::Speech, "微博食评"},
                {"shop_fashionIcon", 140, {215, 84, 117}, {251, 238, 241}, Pictogram::ChefHat, "特色餐厅"}};
    for (const auto& e : shop)
        for (bool over : {false, true}) {
            const double w = e.width;
            const Rgb face = over ? Rgb{e.face.r * 4 / 5, e.face.g * 4 / 5, e.face.b * 4 / 5} : e.face;
            const Rgb disc = e.disc;
            const Pictogram mark = e.mark;
            const std::string caption = e.caption;
            list.push_back({std::string(e.stem) + (over ? "_over.png" : ".png"), e.width, 120, false,
                            [=](cairo_t* cr) {
                                fillRoundRect(cr, 2, 2, w - 4, 116, 12, face);
                                fillDisc(cr, w / 2, 49, 27, disc);
                                drawPictogram(cr, w / 2, 49, 30, mark, face, disc);
                                return drawText(cr, caption, 17, false, kWhite, 0, 80, w, 26);
                            }});
        }
}

// The catalogue's screens: map pins and the map card, the favourites row, the position
// form's overlay, the rankings entry and the photo card's cover.
// The album picker's pick strip: the row behind the chosen photos (320 x 95 points), the
// start button's face (70 x 30 points, drawn at twice that) and a chosen photo's delete
// badge (18 x 18 points, at twice that).
void addAlbumPickerRecipes(std::vector<PictureRecipe>& list) {
    list.push_back({"select_tips_bg.png", 320, 95, true, [](cairo_t* cr) {
                        paintAll(cr, {46, 40, 38});
                        fillRect(cr, 0, 0, 320, 1, {86, 78, 74});
                        return true;
                    }});
    list.push_back({"kspt.png", 140, 60, false, roundFace(2, 2, 136, 56, 10, kBrandRed)});
    list.push_back({"puzzledel.png", 36, 36, false, [](cairo_t* cr) {
                        fillDisc(cr, 18, 18, 16, kBrandRed);
                        pen(cr, kWhite, 4);
                        crossPath(cr, 12, 24);
                        cairo_stroke(cr);
                        return true;
                    }});
}

// A sub-editor's confirm bar (320 x 40 points) and its two buttons (40 x 40 points): a tick to
// keep the change, a cross to drop it; pressed, a darker face.
void addSubEditorRecipes(std::vector<PictureRecipe>& list) {
    list.push_back({"beauty_sub_bottom_bar.png", 320, 40, true, editorBar(40)});
    auto button = [](Rgb face, bool tick) {
        return [face, tick](cairo_t* cr) {
            fillDisc(cr, 20, 20, 15, face);
            if (tick) {
                strokeBend(cr, 13, 20, 18, 25, 27, 15, 3, kWhite);
            } else {
                pen(cr, kWhite, 3);
                crossPath(cr, 14, 26);
                cairo_stroke(cr);
            }
            return true;
        };
    };
    list.push_back({"senior_sure.png", 40, 40, false, button(kBrandRed, true)});
    list.push_back({"senior_sure_over.png", 40, 40, false, button(kDeepRed, true)});
    list.push_back({"senior_delete.png", 40, 40, false, button({96, 90, 86}, false)});
    list.push_back({"senior_delete_over.png", 40, 40, false, button({66, 60, 56}, false)});
    // The save tip's switch, ticked and not: 20 x 20 points.
    list.push_back({"on.png", 40, 40, false, button(kBrandRed, true)});
    list.push_back({"off.png", 40, 40, false, roundFace(2, 2, 36, 36, 18, kGrey)});
}

// The editor's adjustment and blur tools. The slider's thumb and its highlighted left cap
// are drawn at 1.5 pixels a point (the thumb 24 x 24 points); the slider clears the track
// pictures it is given, so only the three-part track shows. Select buttons are the halves of
// one segmented pill (55 x 31 points); the level marks 14 x 14; the blur tool's strength face
// 39 x 20 and its reset 40 x 27.
void addToolRecipes(std::vector<PictureRecipe>& list) {
    constexpr Rgb kTrack{120, 96, 96};
    constexpr Rgb kLit{236, 120, 110};
    auto thumb = [](Rgb ring) {
        return [ring](cairo_t* cr) {
            fillDisc(cr, 18, 18, 15, ring);
            fillDisc(cr, 18, 18, 11, kWhite);
            return true;
        };
    };
    list.push_back({"sliderThumb.png", 36, 36, false, thumb(kBrandRed)});
    list.push_back({"sliderThumb_hover.png", 36, 36, false, thumb(kDeepRed)});
    auto cap = [](Rgb c, int side) {
        return [c, side](cairo_t* cr) {
            fillRoundRect(cr, 0, 0, side, side, side / 2.0, c);
            return true;
        };
    };
    list.push_back({"slider_left.png", 10, 10, false, cap(kTrack, 10)});
    list.push_back({"slider_left_over.png", 15, 15, false, cap(kLit, 15)});
    list.push_back({"slider_right.png", 10, 10, false, cap(kTrack, 10)});
    list.push_back({"slider_right_over.png", 10, 10, false, cap(kLit, 10)});
    list.push_back({"slider_center.png", 20, 10, false, roundFace(0, 0, 20, 10, 0, kTrack)});
    list.push_back({"slider_center_over.png", 20, 10, false, roundFace(0, 0, 20, 10, 0, kLit)});

    // One half of the pill: rounded on the outer side only.
    auto half = [](bool left, Rgb face) {
        return [left, face](cairo_t* cr) {
            cairo_save(cr);
            cairo_rectangle(cr, 0, 0, 55, 31);
            cairo_clip(cr);
            fillRoundRect(cr, left ? 1 : -14, 2, 68, 27, 12, face);
            cairo_restore(cr);
            return true;
        };
    };
    list.push_back({"senior_left.png", 55, 31, false, half(true, {86, 70, 68})});
    list.push_back({"senior_left_over.png", 55, 31, false, half(true, kBrandRed)});
    list.push_back({"senior_right.png", 55, 31, false, half(false, {86, 70, 68})});
    list.push_back({"senior_right_over.png", 55, 31, false, half(false, kBrandRed)});

    // Colour temperatures, cool on the left to warm on the right.
    list.push_back({"WhiteBalance.png", 356, 30, false, [](cairo_t* cr) {
                        cairo_pattern_t* grade = cairo_pattern_create_linear(0, 0, 356, 0);
                        cairo_pattern_add_color_stop_rgb(grade, 0, 0.35, 0.55, 0.95);
                        cairo_pattern_add_color_stop_rgb(grade, 0.5, 0.96, 0.96, 0.94);
                        cairo_pattern_add_color_stop_rgb(grade, 1, 0.98, 0.62, 0.25);
                        roundRect(cr, 0, 9, 356, 12, 6);
                        cairo_set_source(cr, grade);
                        cairo_fill(cr);
                        cairo_pattern_destroy(grade);
                        return true;
                    }});
    list.push_back({"senior_block.png", 14, 14, false, [](cairo_t* cr) {
                        fillDisc(cr, 7, 7, 4, kWhite);
                        return true;
                    }});

    // The blur tool's shape icons: a band (two lines) and a circle (two rings); lit when chosen.
    auto band = [](Rgb ink) {
        return [ink](cairo_t* cr) {
            pen(cr, ink, 2);
            cairo_move_to(cr, 3, 8);
            cairo_line_to(cr, 27, 8);
            cairo_move_to(cr, 3, 16);
            cairo_line_to(cr, 27, 16);
            cairo_stroke(cr);
            return true;
        };
    };
    auto rings = [](Rgb ink) {
        return [ink](cairo_t* cr) {
            pen(cr, ink, 2);
            cairo_arc(cr, 15, 12, 10, 0, 2 * M_PI);
            cairo_stroke(cr);
            cairo_arc(cr, 15, 12, 5, 0, 2 * M_PI);
            cairo_stroke(cr);
            return true;
        };
    };
    list.push_back({"minz_zhengfangxing_icon.png", 30, 24, false, band({216, 161, 160})});
    list.push_back({"minz_zhengfangxing_over.png", 30, 24, false, band(kWhite)});
    list.push_back({"minz_yuanxing_icon.png", 30, 24, false, rings({216, 161, 160})});
    list.push_back({"minz_yuanxing_over.png", 30, 24, false, rings(kWhite)});
    auto face = [](Rgb c, const std::string& text, int w, int h) {
        return [c, text, w, h](cairo_t* cr) {
            fillRoundRect(cr, 1, 1, w - 2, h - 2, 5, c);
            return drawText(cr, text, 12, true, kWhite, 0, 0, w, h);
        };
    };
    list.push_back({"minz_gao.png", 39, 20, false, face({96, 40, 44}, "轻", 39, 20)});
    list.push_back({"minz_zhong.png", 39, 20, false, face(kBrandRed, "重", 39, 20)});
    list.push_back({"minz_reset.png", 40, 27, false, face({96, 40, 44}, "重置", 40, 27)});
    list.push_back({"minz_reset_over.png", 40, 27, false, face(kDeepRed, "重置", 40, 27)});
}

void addCatalogueRecipes(std::vector<PictureRecipe>& list) {
    // The restaurant pin, at its own size (the pin view takes the picture's size): a red
    // head with a white dot, its point at the bottom middle.
    list.push_back({"pin-vexa.png", 28, 40, false, [](cairo_t* cr) {
                        cairo_save(cr);
                        cairo_translate(cr, 1, 2);
                        dropPath(cr, 14, 12, 11, 37);
                        setColor(cr, {0, 0, 0}, 0.25);
                        cairo_fill(cr);
                        cairo_restore(cr);
                        redPin(cr, 14, 12, 11, 37, 4.5);
                        return true;
                    }});

    // Row buttons of the favourites (30 x 30 points) and the map card's dial button, at twice
    // their size: a round face with a handset or a plus; pressed, a darker face.
    auto roundIcon = [](Rgb face, bool dial) {
        return [face, dial](cairo_t* cr) {
            fillDisc(cr, 30, 30, 27, face);
            setColor(cr, kWhite);
            if (dial) {
                // a handset: two ear pieces joined by a bow
                cairo_set_line_width(cr, 7);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo_arc(cr, 30, 36, 14, M_PI * 1.05, M_PI * 1.95);
                cairo_stroke(cr);
                fillRoundRect(cr, 11, 33, 13, 9, 3, kWhite);
                fillRoundRect(cr, 36, 33, 13, 9, 3, kWhite);
            } else {
                cairo_rectangle(cr, 27, 15, 6, 30);
                cairo_rectangle(cr, 15, 27, 30, 6);
                cairo_fill(cr);
            }
            return true;
        };
    };
    list.push_back({"collection_dial.png", 60, 60, false, roundIcon({76, 160, 90}, true)});
    list.push_back({"collection_dial_over.png", 60, 60, false, roundIcon({48, 120, 62}, true)});
    list.push_back({"collection_add.png", 60, 60, false, roundIcon(kOrange, false)});
    list.push_back({"collection_add_over.png", 60, 60, false, roundIcon({196, 90, 30}, false)});

    // The map card's detail button, 25 x 25 points at twice the size: a right arrow in a ring.
    list.push_back({"near-mapview-detail.png", 50, 50, false, [](cairo_t* cr) {
                        fillDisc(cr, 25, 25, 22, kBrandRed);
                        strokeBend(cr, 21, 14, 32, 25, 21, 36, 5, kWhite);
                        return true;
                    }});

    // A selected favourite row, tiled behind it: a deeper cream so the dark text still reads.
    list.push_back({"darkBg.png", 8, 8, true, [](cairo_t* cr) {
                        paintAll(cr, {222, 214, 192});
                        return true;
                    }});

    // Laid over the whole map of the position form (320 x 426 points): clear but for a pin
    // whose point is the map's centre, the place the form submits.
    list.push_back({"mapFrontView.png", 320, 426, false, [](cairo_t* cr) {
                        const double cx = 160, tip = 213;
                        cairo_save(cr);
                        cairo_scale(cr, 1, 0.35);
                        cairo_arc(cr, cx, tip / 0.35, 7, 0, 2 * M_PI);
                        cairo_restore(cr);
                        setColor(cr, {0, 0, 0}, 0.3);
                        cairo_fill(cr);
                        redPin(cr, cx, tip - 30, 12, tip, 5);
                        return true;
                    }});
    // The strip under the form's hint (320 x 44 points, shown at alpha 0.7): a light band.
    list.push_back({"beauty_decorate_bottom.png", 320, 44, true, [](cairo_t* cr) {
                        paintAll(cr, kPage);
                        cairo_rectangle(cr, 0, 0, 320, 1);
                        fillRect(cr, 0, 43, 320, 1, kBarLine);
                        return true;
                    }});

    // The rankings entry: a surprised face beside "coming soon" (35 x 35 points, twice the size),
    // the heading row's pattern (one 320 x 44 row) and the row arrow (13 x 13 points).
    list.push_back({"jingya.png", 70, 70, false, [](cairo_t* cr) {
                        cairo_arc(cr, 35, 35, 32, 0, 2 * M_PI);
                        setColor(cr, {250, 196, 60});
                        cairo_fill_preserve(cr);
                        setColor(cr, {214, 150, 30});
                        cairo_set_line_width(cr, 2);
                        cairo_stroke(cr);
                        setColor(cr, {80, 52, 30});
                        for (double x : {24.0, 46.0}) {
                            cairo_new_sub_path(cr);
                            cairo_arc(cr, x, 28, 4.5, 0, 2 * M_PI);
                        }
                        cairo_fill(cr);
                        cairo_save(cr);
                        cairo_translate(cr, 35, 50);
                        cairo_scale(cr, 1, 1.3);
                        cairo_arc(cr, 0, 0, 6, 0, 2 * M_PI);
                        cairo_restore(cr);
                        cairo_fill(cr);
                        return true;
                    }});
    list.push_back({"searchOneCellBg.jpg", 320, 44, true, [](cairo_t* cr) {
                        paintAll(cr, kTabCream);
                        fillRect(cr, 0, 43, 320, 1, kRowLine);
                        fillRect(cr, 0, 12, 4, 20, kBrandRed);
                        return true;
                    }});
    list.push_back({"cellRight.png", 26, 26, false, [](cairo_t* cr) {
                        strokeBend(cr, 9, 5, 17, 13, 9, 21, 3, kGrey);
                        return true;
                    }});

    // Input and tab background, stretched from its middle (caps of 5 and of 2 points).
    list.push_back({"tab.png", 12, 30, false, [](cairo_t* cr) {
                        fillRoundRect(cr, 0.5, 0.5, 11, 29, 4, kWhite);
                        strokeRoundRect(cr, 0.5, 0.5, 11, 29, 4, 1, {204, 198, 182});
                        return true;
                    }});

    // Over each photo of the photo card (150 x 150 points), at half its size from (-1, -2):
    // a rounded frame with a soft edge, clear inside.
    list.push_back({"detail_cell_cover.png", 304, 308, false, [](cairo_t* cr) {
                        strokeRoundRect(cr, 3, 5, 298, 298, 8, 4, {0, 0, 0}, 0.12);
                        strokeRoundRect(cr, 5, 7, 294, 294, 7, 2, kRowLine);
                        return true;
                    }});
}

// The community feeds: the post card's header, icon frame, clock mark and lines, the loading
// picture and default icon, the GIF, delete and empty-feed buttons, and the mood pictures.
void addCommunityRecipes(std::vector<PictureRecipe>& list) {
    list.push_back({"bloglist_top_bg.png", 310, 50, true, [](cairo_t* cr) {
                        paintAll(cr, kPage);
                        fillRect(cr, 0, 49, 310, 1, kRowLine);
                        return true;
                    }});
    list.push_back({"bloglist_icon_mask.png", 35, 35, false, [](cairo_t* cr) {
                        pen(cr, kWhite, 2);
                        cairo_arc(cr, 17.5, 17.5, 16.5, 0, 2 * M_PI);
                        cairo_stroke(cr);
                        return true;
                    }});
    list.push_back({"bloglist_time.png", 10, 10, false, [](cairo_t* cr) {
                        pen(cr, kGrey, 1);
                        cairo_arc(cr, 5, 5, 4, 0, 2 * M_PI);
                        cairo_move_to(cr, 5, 2.5);
                        cairo_line_to(cr, 5, 5);
                        cairo_line_to(cr, 7, 6);
                        cairo_stroke(cr);
                        return true;
                    }});
    list.push_back({"bloglist_bottom_line.png", 310, 5, false, fadingLine(kRowLine)});
    list.push_back({"blog_bottom_bg.png", 320, 60, true, [](cairo_t* cr) {
                        paintAll(cr, kTabCream);
                        fillRect(cr, 0, 0, 320, 1, kRowLine);
                        return true;
                    }});
    list.push_back({"bloglist_default_icon.png", 66, 66, true, [](cairo_t* cr) {
                        paintAll(cr, {220, 216, 206});
                        fillDisc(cr, 33, 26, 12, kWhite);
                        fillDisc(cr, 33, 66, 24, kWhite);
                        return true;
                    }});
    list.push_back({"blogImageLoading.png", 310, 310, true, [](cairo_t* cr) {
                        paintAll(cr, {236, 233, 222});
                        return drawText(cr, "图片载入中", 20, false, kGrey, 0, 0, 310, 310);
                    }});
    auto play = [](Rgb face) {
        return [face](cairo_t* cr) {
            fillDisc(cr, 30, 30, 28, face);
            setColor(cr, kWhite);
            cairo_move_to(cr, 23, 17);
            cairo_line_to(cr, 44, 30);
            cairo_line_to(cr, 23, 43);
            cairo_close_path(cr);
            cairo_fill(cr);
            return true;
        };
    };
    list.push_back({"gifPlayBtn.png", 60, 60, false, play({60, 56, 52})});
    list.push_back({"gifPlayBtn_over.png", 60, 60, false, play(kBrandRed)});
    list.push_back({"trash.png", 30, 30, false, [](cairo_t* cr) {
                        fillRect(cr, 8, 9, 14, 17, kGrey);
                        fillRect(cr, 6, 6, 18, 2, kGrey);
                        fillRect(cr, 12, 3, 6, 3, kGrey);
                        return true;
                    }});
    list.push_back({"tuijianBtn.png", 130, 38, false, roundFace(0.5, 0.5, 129, 37, 6, kTabCream)});
    list.push_back({"tuijianBtn_over.png", 130, 38, false, roundFace(0.5, 0.5, 129, 37, 6, kBarLine)});
    list.push_back({"duihuatuxing.png", 90, 85, false, roundFace(2, 2, 86, 66, 14, kBarLine)});
    list.push_back({"xiajiantou.png", 23, 68, false, [](cairo_t* cr) {
                        fillRect(cr, 9, 0, 5, 50, kGrey);
                        cairo_move_to(cr, 0, 48);
                        cairo_line_to(cr, 23, 48);
                        cairo_line_to(cr, 11.5, 68);
                        cairo_close_path(cr);
                        setColor(cr, kGrey);
                        cairo_fill(cr);
                        return true;
                    }});
    list.push_back({"vexaIconForNone.png", 38, 38, false, [](cairo_t* cr) {
                        fillDisc(cr, 19, 19, 18, kBrandRed);
                        return drawText(cr, "V", 22, true, kWhite, 0, 0, 38, 38);
                    }});
    list.push_back({"sendBtnForNone.png", 147, 43, false, textButton(kBrandRed, "发微博")});
    list.push_back({"sendBtnForNone_over.png", 147, 43, false, textButton(kDeepRed, "发微博")});
    list.push_back({"add-message.png", 40, 30, false, [](cairo_t* cr) {
                        fillRoundRect(cr, 0, 0, 40, 30, 4, {172, 30, 34});
                        pen(cr, kWhite, 3);
                        crossPath(cr, 13, 27);
                        cairo_stroke(cr);
                        return true;
                    }});
    const struct {
        const char* name;
        Rgb face;
        const char* word;
    } moods[] = {{"xiaozhuangtai_chifan.png", kOrange, "饭"}, {"xiaozhuangtai_shuijiao.png", {90, 110, 170}, "睡"},
                 {"xiaozhuangtai_kaixin.png", {240, 180, 40}, "乐"}, {"xiaozhuangtai_gudan.png", kGrey, "单"},
                 {"xiaozhuangtai_gouwu.png", {200, 80, 140}, "购"}, {"xiaozhuangtai_qiandao.png", kBrandRed, "签"}};
    for (const auto& m : moods) {
        const Rgb face = m.face;
        const std::string word = m.word;
        list.push_back({m.name, 25, 25, false, [face, word](cairo_t* cr) {
                            fillDisc(cr, 12.5, 12.5, 12, face);
                            return drawText(cr, word, 14, true, kWhite, 0, 0, 25, 25);
                        }});
    }
}

// The taste card's four verdict faces (30 x 30 points), in the order the card lists them. The
// card pairs the names with its words as they come, so "face-good" stands for 味道一般 and
// "face-normal" for 令人失望: each face shows its words, not its name. The mouth carries the
// verdict, from a broad smile through a level mouth to a deep frown (a quadratic bend whose
// middle lies `bend` x 7 pixels below its ends), and the colour cools with it.
void addTasteFaces(std::vector<PictureRecipe>& list) {
    constexpr Rgb kFeature{90, 52, 34};
    enum class Eyes { Round, Sad, Squeezed };
    struct Face {
        const char* name;
        Rgb face;
        double bend;
        Eyes eyes;
    };
    const Face faces[] = {
        {"face-delicious.png", {250, 178, 52}, 1.0, Eyes::Round},           // 味道很好
        {"face-good.png", {238, 208, 122}, 0.0, Eyes::Round},               // 味道一般
        {"face-normal.png", {178, 186, 204}, -0.6, Eyes::Sad},              // 令人失望
        {"face-disappointed.png", {164, 192, 150}, -1.0, Eyes::Squeezed},  // 实在难吃
    };
    for (const Face& f : faces) {
        list.push_back({f.name, 60, 60, false, [f, kFeature](cairo_t* cr) {
                            fillDisc(cr, 30, 30, 28, f.face);
                            cairo_arc(cr, 30, 30, 27, 0, 2 * M_PI);
                            pen(cr, shaded(f.face, -45), 2);
                            cairo_stroke(cr);
                            if (f.bend > 0) {  // the pleasure shows in the cheeks
                                fillDisc(cr, 15, 37, 4.5, {244, 120, 100});
                                fillDisc(cr, 45, 37, 4.5, {244, 120, 100});
                            }
                            pen(cr, kFeature, 3);
                            for (double side : {-1.0, 1.0}) {
                                const double x = 30 + side * 10;
                                switch (f.eyes) {
                                    case Eyes::Round:
                                        fillDisc(cr, x, 23, 3.5, kFeature);
                                        break;
                                    case Eyes::Sad:  // brows falling outwards over the eyes
                                        fillDisc(cr, x, 24, 3, kFeature);
                                        cairo_move_to(cr, x - side * 4, 14);
                                        cairo_line_to(cr, x + side * 4, 17);
                                        cairo_stroke(cr);
                                        break;
                                    case Eyes::Squeezed:  // shut tight: > <
                                        cairo_move_to(cr, x + side * 4, 19);
                                        cairo_line_to(cr, x - side * 3, 23);
                                        cairo_line_to(cr, x + side * 4, 27);
                                        cairo_stroke(cr);
                                        break;
                                }
                            }
                            cairo_move_to(cr, 18, 42);
                            cairo_curve_to(cr, 22, 42 + f.bend * 28 / 3, 38, 42 + f.bend * 28 / 3, 42, 42);
                            pen(cr, kFeature, 3.5);
                            cairo_stroke(cr);
                            return true;
                        }});
    }
}

// The posting screens: the quick share panel's bar, the service switches, the composer's
// tools, the friend and topic pickers and the overlays. Flat faces with a glyph or a word.
void addPostingRecipes(std::vector<PictureRecipe>& list) {
    auto face = [](Rgb c, const std::string& text, double size, Rgb ink, double r) {
        return [c, text, size, ink, r](cairo_t* cr) {
            const double w = cairo_image_surface_get_width(cairo_get_target(cr));
            const double h = cairo_image_surface_get_height(cairo_get_target(cr));
            fillRoundRect(cr, 0.5, 0.5, w - 1, h - 1, r, c);
            return text.empty() || drawText(cr, text, size, true, ink, 0, 0, w, h);
        };
    };
    auto arrow = [](bool left) {
        return [left](cairo_t* cr) {
            pen(cr, {76, 86, 108}, 3);
            if (left)
                strokeBend(cr, 20, 4, 8, 17, 20, 30, 3, {76, 86, 108});
            else
                strokeBend(cr, 8, 4, 20, 17, 8, 30, 3, {76, 86, 108});
            return true;
        };
    };
    // Quick share: the binding panel's title bar pattern, its cancel button, the web arrows.
    list.push_back({"share-titlebar-bg.png", 8, 45, true, [](cairo_t* cr) {
                        cairo_pattern_t* grade = cairo_pattern_create_linear(0, 0, 0, 45);
                        cairo_pattern_add_color_stop_rgb(grade, 0, 0.95, 0.95, 0.96);
                        cairo_pattern_add_color_stop_rgb(grade, 1, 0.80, 0.81, 0.84);
                        cairo_set_source(cr, grade);
                        cairo_paint(cr);
                        cairo_pattern_destroy(grade);
                        fillRect(cr, 0, 44, 8, 1, {150, 154, 166});
                        return true;
                    }});
    list.push_back({"share-cancel-normal.png", 120, 60, false, face({120, 130, 150}, "取消", 22, kWhite, 8)});
    list.push_back({"share-cancel-highlight.png", 120, 60, false, face({80, 90, 110}, "取消", 22, kWhite, 8)});
    list.push_back({"webBack.png", 28, 34, false, arrow(true)});
    list.push_back({"webForward.png", 28, 34, false, arrow(false)});

    // Faces with a word: name, pixel size, face, word, word size, ink, corner.
    struct Face {
        const char* name;
        int w, h;
        Rgb face;
        const char* word;
        double size;
        Rgb ink;
        double r;
    };
    constexpr Rgb kDevoRed{230, 22, 45}, kTencentBlue{20, 130, 200}, kRenrenBlue{0, 90, 170}, kQzoneGold{250, 180, 30};
    static constexpr Rgb kOff{190, 186, 176}, kUnbound{222, 218, 206};
    const Face faces[] = {
        // The five service switches: no account, sending on, sending off (77 x 31 points).
        {"vexa_b.png", 154, 62, kUnbound, "VEXA", 24, kGrey, 12},
        {"vexa_yb.png", 154, 62, kBrandRed, "VEXA", 24, kWhite, 12},
        {"vexa_close.png", 154, 62, kOff, "VEXA", 24, kWhite, 12},
        {"devo_b.png", 154, 62, kUnbound, "新浪", 24, kGrey, 12},
        {"devo_yb.png", 154, 62, kDevoRed, "新浪", 24, kWhite, 12},
        {"devo_close.png", 154, 62, kOff, "新浪", 24, kWhite, 12},
        {"tencent_b.png", 154, 62, kUnbound, "腾讯", 24, kGrey, 12},
        {"tencent_yb.png", 154, 62, kTencentBlue, "腾讯", 24, kWhite, 12},
        {"tencent_close.png", 154, 62, kOff, "腾讯", 24, kWhite, 12},
        {"renren_b.png", 154, 62, kUnbound, "人人", 24, kGrey, 12},
        {"renren_yb.png", 154, 62, kRenrenBlue, "人人", 24, kWhite, 12},
        {"renren_close.png", 154, 62, kOff, "人人", 24, kWhite, 12},
        {"qzone_b.png", 154, 62, kUnbound, "QQ空间", 22, kGrey, 12},
        {"qzone_yb.png", 154, 62, kQzoneGold, "QQ空间", 22, kWhite, 12},
        {"qzone_close.png", 154, 62, kOff, "QQ空间", 22, kWhite, 12},
        // Settings: the services' icons (32 x 32 points) and the About item.
        {"share_vexa.png", 64, 64, kBrandRed, "V", 34, kWhite, 12},
        {"share_devo.png", 64, 64, kDevoRed, "新", 30, kWhite, 12},
        {"share_qq.png", 64, 64, kTencentBlue, "腾", 30, kWhite, 12},
        {"share_renren.png", 64, 64, kRenrenBlue, "人", 30, kWhite, 12},
        {"share_qzone.png", 64, 64, kQzoneGold, "Q", 34, kWhite, 12},
        {"st_about.png", 100, 60, {172, 30, 34}, "关于", 22, kWhite, 10},
        {"st_ab_over.png", 100, 60, {132, 18, 22}, "关于", 22, kWhite, 10},
        // Composer.
        {"share_close.png", 100, 60, {172, 30, 34}, "撤销", 22, kWhite, 10},
        {"share_close_over.png", 100, 60, {132, 18, 22}, "撤销", 22, kWhite, 10},
        {"fitintextbg.png", 80, 40, kTabCream, "", 0, kWhite, 10},
        {"toomuchtextbg.png", 80, 40, {250, 210, 205}, "", 0, kWhite, 10},
        {"txtimagebg.png", 130, 130, kWhite, "", 0, kWhite, 6},
        {"tipsbg.png", 320, 100, {40, 40, 40}, "", 0, kWhite, 16},
        // Post style chooser.
        {"sendblogstylepaizhao.png", 130, 130, kBrandRed, "拍照", 30, kWhite, 24},
        {"sendblogstylepintu.png", 130, 130, kOrange, "拼图", 30, kWhite, 24},
        {"sendblogstylemeihua.png", 130, 130, {90, 160, 90}, "美化", 30, kWhite, 24},
        {"paizhao_cell_up.png", 644, 20, kBarLine, "", 0, kWhite, 2},
        {"meihua_cell_bottom.png", 644, 20, kBarLine, "", 0, kWhite, 2},
        {"welcome.png", 640, 960, {40, 30, 30}, "镜头里的美食\n轻点开始拍照", 48, kWhite, 0},
        // Topic chooser.
        {"thm_ipt.png", 580, 70, kWhite, "", 0, kWhite, 10},
        {"thm_btn.png", 90, 60, kBrandRed, "", 0, kWhite, 8},
        {"addTheme.png", 100, 56, kBrandRed, "", 0, kWhite, 8},
        // Its bar item takes the picture's own size: the 2x form, 50 x 30 points.
        {"goBackImg@2x.png", 100, 60, {172, 30, 34}, "", 0, kWhite, 10},
        // Taste and dish overlays.
        {"face-bgimage.png", 320, 420, {50, 46, 44}, "", 0, kWhite, 16},
        {"yellowBtn.png", 60, 72, {250, 220, 120}, "", 0, kWhite, 12},
        {"yellowBtn_over.png", 60, 72, {220, 186, 90}, "", 0, kWhite, 12},
        {"redBtn.png", 60, 72, kBrandRed, "", 0, kWhite, 12},
        {"redBtn_over.png", 60, 72, kDeepRed, "", 0, kWhite, 12},
        // Friend picker.
        {"at_yes.png", 100, 60, {172, 30, 34}, "确定", 22, kWhite, 10},
        {"zoraz_at_bg.png", 600, 56, kTabCream, "", 0, kWhite, 10},
        {"friend.jpg", 86, 86, {200, 196, 186}, "友", 40, kWhite, 0},
    };
    for (const Face& f : faces) {
        std::string word = f.word;
        for (size_t at; (at = word.find("\\n")) != std::string::npos;) word.replace(at, 2, "\n");
        const bool opaque = f.r == 0;
        list.push_back({f.name, f.w, f.h, opaque, face(f.face, word, f.size, f.ink, f.r)});
    }
    addTasteFaces(list);
    // Small marks: the check mark on the topic and position buttons, the location pin, the
    // page dots of the switch strip, ticks of the friend rows, the topic remove cross.
    list.push_back({"selected.png", 16, 16, false, [](cairo_t* cr) {
                        fillDisc(cr, 8, 8, 8, kBrandRed);
                        strokeBend(cr, 4, 8, 7, 11, 12, 5, 2, kWhite);
                        return true;
                    }});
    list.push_back({"locate_icon.png", 10, 14, false, [](cairo_t* cr) {
                        redPin(cr, 5, 5, 4.5, 13.5, 1.5);
                        return true;
                    }});
    for (int page = 0; page < 2; ++page)
        list.push_back({"page-control-" + std::to_string(page) + ".png", 40, 12, false, [page](cairo_t* cr) {
                            for (int i = 0; i < 2; ++i) fillDisc(cr, 14 + i * 12, 6, 4, i == page ? kBrandRed : kOff);
                            return true;
                        }});
    for (bool checked : {true, false})
        list.push_back({checked ? "share_alpha_checked.png" : "share_alpha_unchecked.png", 54, 54, false,
                        [checked](cairo_t* cr) {
                            if (checked) {
                                fillDisc(cr, 27, 27, 24, kBrandRed);
                                strokeBend(cr, 15, 27, 24, 36, 40, 18, 5, kWhite);
                            } else {
                                cairo_arc(cr, 27, 27, 23, 0, 2 * M_PI);
                                setColor(cr, kOff);
                                cairo_set_line_width(cr, 3);
                                cairo_stroke(cr);
                            }
                            return true;
                        }});
    list.push_back({"thm_remvoe.png", 50, 50, false, [](cairo_t* cr) {
                        fillDisc(cr, 25, 25, 22, kOff);
                        pen(cr, kWhite, 4);
                        crossPath(cr, 16, 34);
                        cairo_stroke(cr);
                        return true;
                    }});
    list.push_back({"textbar_bg.png", 8, 70, true, [](cairo_t* cr) {
                        paintAll(cr, kTabCream);
                        fillRect(cr, 0, 0, 8, 1, kBarLine);
                        return true;
                    }});
    list.push_back({"contentViewBgColor.png", 8, 8, true, [](cairo_t* cr) {
                        paintAll(cr, kPage);
                        return true;
                    }});
}

// The editor's topics and the rankings: the restaurant row's backdrop and the rise and fall
// marks of a ranking row.
void addEditorTopicRecipes(std::vector<PictureRecipe>& list) {
    list.push_back({"shopcell_bg.png", 320, 90, true, [](cairo_t* cr) {
                        paintAll(cr, kPage);
                        fillRect(cr, 0, 89, 320, 1, kRowLine);
                        return true;
                    }});
    auto mark = [](bool up, Rgb c) {
        return [up, c](cairo_t* cr) {
            setColor(cr, c);
            cairo_move_to(cr, 11, up ? 2 : 20);
            cairo_line_to(cr, 21, up ? 20 : 2);
            cairo_line_to(cr, 1, up ? 20 : 2);
            cairo_close_path(cr);
            cairo_fill(cr);
            return true;
        };
    };
    list.push_back({"rankUp.png", 22, 22, false, mark(true, kBrandRed)});
    list.push_back({"rankDown.png", 22, 22, false, mark(false, {60, 140, 70})});
}

// The featured topics: the card cover, the loading and guest placeholders, the refresh item
// and the topic page's tool bar with its two icons.
void addTopicRecipes(std::vector<PictureRecipe>& list) {
    list.push_back({"fashion_cell_cover.png", 253, 311, false, [](cairo_t* cr) {
                        // A frame around the picture and the caption, open in the middle.
                        cairo_set_source_rgb(cr, 0.90, 0.87, 0.80);
                        cairo_set_line_width(cr, 3);
                        cairo_rectangle(cr, 1.5, 1.5, 250, 308);
                        cairo_stroke(cr);
                        fillRect(cr, 0, 252, 253, 1, kRowLine);
                        return true;
                    }});
    auto placeholder = [](const std::string& text) {
        return [text](cairo_t* cr) {
            const double w = cairo_image_surface_get_width(cairo_get_target(cr));
            const double h = cairo_image_surface_get_height(cairo_get_target(cr));
            fillRect(cr, 0, 0, w, h, kTabCream);
            return drawText(cr, text, h / 8, false, kGrey, 0, 0, w, h);
        };
    };
    list.push_back({"load_guest.png", 300, 200, true, placeholder("图片载入中")});
    auto refresh = [](Rgb c) {
        return [c](cairo_t* cr) {
            fillRoundRect(cr, 0.5, 0.5, 29, 29, 5, c);
            pen(cr, kWhite, 2.5);
            cairo_arc(cr, 15, 15, 8, 0.4, 5.6);
            cairo_stroke(cr);
            return true;
        };
    };
    list.push_back({"refreshButton.png", 30, 30, false, refresh(kBrandRed)});
    list.push_back({"refreshButton_over.png", 30, 30, false, refresh(kDeepRed)});
    list.push_back({"shopStageBg.png", 8, 40, true, [](cairo_t* cr) {
                        fillRect(cr, 0, 0, 8, 40, {70, 62, 56});
                        fillRect(cr, 0, 0, 8, 1, {110, 100, 92});
                        return true;
                    }});
    list.push_back({"aboutShop.png", 16, 16, false, [](cairo_t* cr) {
                        fillRoundRect(cr, 1, 3, 14, 12, 2, kWhite);
                        fillRect(cr, 4, 6, 8, 2, {70, 62, 56});
                        fillRect(cr, 4, 10, 8, 2, {70, 62, 56});
                        return true;
                    }});
    list.push_back({"sendToFriend.png", 16, 16, false, [](cairo_t* cr) {
                        pen(cr, kWhite, 2);
                        strokeBend(cr, 2, 8, 14, 2, 9, 14, 2, kWhite);
                        return true;
                    }});
}

// The built-in stickers by key: the kind, the motif and what it says.
struct StickerArt {
    std::string key;
    StickerKind kind;
    int variant;
    std::string caption;
};

const std::vector<StickerArt>& builtInStickers() {
    static const std::vector<StickerArt> all = [] {
        std::vector<StickerArt> list;
        // Smoke motifs: 0 wisps, 1 curl, 2 cloud, 3 cup, 4 bowl, 5 heart, 6 notes, 7 steamer.
        const std::tuple<const char*, int, const char*> smoke[] = {
            {"1", 0, ""},      {"4", 1, ""},      {"5", 2, ""},     {"7", 7, ""},     {"coffee", 3, ""},
            {"dinner", 4, ""}, {"heart", 5, ""},  {"jia", 0, "家"}, {"music", 6, ""}, {"xiang", 1, "香"}};
        for (const auto& [k, motif, mark] : smoke)
            list.push_back({std::string("beauty_smoke_") + k + ".jpg", StickerKind::Smoke, motif, mark});
        const std::pair<const char*, const char*> words[] = {
            {"bobocui", "啵啵脆"}, {"chihuo", "吃货"},      {"chilezaishuo", "吃了再说"}, {"haoziwei", "好滋味"},
            {"hightea", "High Tea"}, {"kaidongla", "开动啦"}, {"lovecooking", "Love Cooking"}, {"sweet", "Sweet"},
            {"weidaohao", "味道好"}, {"zheng", "正宗"}};
        int i = 0;
        for (const auto& [k, text] : words)
            list.push_back({std::string("beauty_words_") + k + ".jpg", StickerKind::Words, i++, text});
        const std::pair<const char*, const char*> posters[] = {
            {"bella_martha", "Bella Martha"},   {"capture_of_the_food", "Capture the Food"},
            {"eat_it_hot", "Eat it Hot"},       {"leisurely_time", "悠闲时光"},
            {"shishen", "食神"},                {"taste_of_philosophy", "Taste of Philosophy"},
            {"tasting_time", "Tasting Time"},   {"tea_time", "Tea Time"},
            {"tianjiangmeishi", "天降美食"},    {"time_with_food", "Time with Food"}};
        i = 0;
        for (const auto& [k, text] : posters)
            list.push_back({std::string("beauty_post_") + k + ".jpg", StickerKind::Poster, i++, text});
        for (int n = 12; n <= 21; ++n)
            list.push_back({"beauty_cartoon_" + std::to_string(n) + ".jpg", StickerKind::Cartoon, n - 12, ""});
        return list;
    }();
    return all;
}

// The thumbnails of the built-in material items, 100 x 100. A frame shows itself round a
// dish on a table, a sticker itself on a light tile and a collage background itself; looks,
// specials and the own-photo background are a tinted tile with a mark of their kind and a
// short label. A strip leaves out a cell whose thumbnail is missing, so every seeded key has
// one.
void addMaterialThumbnailRecipes(std::vector<PictureRecipe>& list) {
    enum class Mark { Look, Background, Special };
    auto tile = [](Mark mark, Rgb tint, std::string label) {
        return [=](cairo_t* cr) {
            paintAll(cr, tint);
            switch (mark) {
                case Mark::Look:
                    fillRoundRect(cr, 18, 14, 64, 50, 8, kWhite, 0.55);
                    break;
                case Mark::Background:
                    for (int i = 0; i < 5; ++i) fillRect(cr, i * 20, 0, 10, 100, kWhite, 0.3);
                    break;
                case Mark::Special:
                    pen(cr, kWhite, 4);
                    for (int i = 0; i < 6; ++i) {
                        cairo_move_to(cr, 50, 40);
                        cairo_line_to(cr, 50 + 34 * std::cos(i * M_PI / 3), 40 + 30 * std::sin(i * M_PI / 3));
                    }
                    cairo_stroke(cr);
                    break;
            }
            fillRect(cr, 0, 70, 100, 30, {0, 0, 0}, 0.35);
            return drawText(cr, label, 14, true, kWhite, 2, 70, 96, 30);
        };
    };
    auto add = [&](const std::string& key, Mark mark, int index, const std::string& label) {
        const Rgb tint{40 + (index * 53) % 170, 50 + (index * 31) % 160, 60 + (index * 71) % 150};
        list.push_back({key, 100, 100, true, tile(mark, tint, label)});
    };
    const std::pair<const char*, const char*> looks[] = {
        {"beauty_smart.jpg", "智能特效"}, {"beauty_foodColor.jpg", "美食鲜艳"}, {"beauty_huali.jpg", "华丽大餐"},
        {"beauty_nash.jpg", "乡村"},      {"beauty_amaro.jpg", "橄榄青"},      {"beauty_simpleelegant.jpg", "淡雅"},
        {"beauty_simpleElegant3.jpg", "朴素"}, {"beauty_vale.jpg", "夏日风"}};
    int index = 0;
    for (const auto& [key, name] : looks) add(key, Mark::Look, index++, name);
    // A frame's thumbnail: its square picture drawn small over a dish.
    std::map<std::string, PackPicture::Painter> framePainters;
    for (PackPicture& p : builtInFramePictures())
        if (p.name.rfind("11", 0) == 0) framePainters[p.name.substr(2, p.name.size() - 6) + ".jpg"] = p.painter;
    int dish = 0;
    for (const auto& entry : framePainters) {
        list.push_back({entry.first, 100, 100, true, [painter = entry.second, variant = dish++](cairo_t* cr) {
                            drawTablePhoto(cr, 100, 100, variant);
                            return painter(cr);
                        }});
        ++index;
    }
    // A sticker's: the sticker on a tile.
    auto stickerTile = [](StickerKind kind, int variant, std::string caption) {
        return [=](cairo_t* cr) { return drawStickerTile(cr, 100, kind, variant, caption); };
    };
    for (const StickerArt& s : builtInStickers())
        list.push_back({s.key, 100, 100, true, stickerTile(s.kind, s.variant, s.caption)});
    for (int n : {1, 3, 4, 5, 7, 8})
        list.push_back({"beauty_decorate_pic_smoke_" + std::to_string(n) + "_bg.jpg", 100, 100, true,
                        stickerTile(StickerKind::Smoke, n, "")});
    index += 46;  // the stickers' share of the tints, so the other tiles keep theirs
    // A collage background's swatch: the background itself made small, the middle of it.
    for (int n = 0; n <= 9; ++n) {
        list.push_back({"puzzlebgimage_" + std::to_string(n) + "thum.jpg", 100, 100, true, [n](cairo_t* cr) {
                            const double k = 100.0 / kCollageBackgroundWidth;
                            cairo_translate(cr, 0, (100 - kCollageBackgroundHeight * k) / 2);
                            cairo_scale(cr, k, k);
                            drawCollageBackground(cr, n, kCollageBackgroundWidth, kCollageBackgroundHeight);
                            return true;
                        }});
        ++index;
    }
    add("puzzlebgimage_self.jpg", Mark::Background, index++, "自己");
    const char* specials[] = {
        "beauty_special_anjiao_80.jpg", "beauty_special_blfg_80.jpg", "beauty_special_guahua_boli.jpg",
        "beauty_special_guangsuguangxian_04.jpg", "beauty_special_yiguang_right_80.jpg",
        "beauty_special_guanxian.jpg", "beauty_special_guangying_diejia01.jpg", "beauty_special_shiguangzhiliu.jpg",
        "beauty_special_oldmovie.jpg", "beauty_special_wenyi_time.jpg", "beauty_special_wenyi_listen.jpg",
        "beauty_special_wenyi_recall.jpg", "beauty_special_rihanfeng02.jpg", "beauty_special_rihanfeng01.jpg",
        "beauty_special_youchuo05.jpg", "beauty_special_guangying.jpg", "beauty_special_yishidexia_80.jpg",
        "beauty_special_jimo_80.jpg", "beauty_special_yedengdai_80.jpg", "beauty_special_zhaoan_80.jpg",
        "beauty_special_wenyi_experience.jpg", "beauty_special_rhf03.jpg", "beauty_special_wenyi_goromime.jpg",
        "beauty_special_tongjin_80.jpg", "beauty_special_yangwangtiankong_80.jpg", "beauty_special_zhongxia_80.jpg",
        "beauty_special_wuhoushiguang_80.jpg", "beauty_special_leidiandi_80.jpg", "beauty_special_rhf04.jpg",
        "beauty_special_youzhuo01.jpg", "beauty_special_xzwy02.jpg", "beauty_special_autumn_guangying.jpg",
        "beauty_special_autumn_weidao.jpg", "beauty_special_autumn_yiye.jpg", "beauty_special_autumn_shouhuo.jpg",
        "beauty_special_idealife.jpg", "beauty_special_idealife2.jpg", "beauty_special_ImpossibleIsNothing.jpg",
        "beauty_special_VIsForVictory.jpg"};
    int n = 0;
    for (const char* key : specials) add(key, Mark::Special, index++, std::to_string(++n));
}

// The account screens: the login form's marks and outside-network buttons, the profile's sex
// marks and region arrow, the member page's strip and thumbnails, the message strip.
void addAccountRecipes(std::vector<PictureRecipe>& list) {
    auto triangle = [](Rgb c, double w, double h) {
        return [c, w, h](cairo_t* cr) {
            setColor(cr, c);
            cairo_move_to(cr, 0, 0);
            cairo_line_to(cr, w, 0);
            cairo_line_to(cr, w / 2, h);
            cairo_close_path(cr);
            cairo_fill(cr);
            return true;
        };
    };
    list.push_back({"sanjiao.png", 20, 12, false, triangle(kGrey, 20, 12)});
    list.push_back({"tab_sanjiao.png", 20, 20, false, triangle(kGrey, 20, 14)});
    list.push_back({"1pxline.png", 2, 2, true, [](cairo_t* cr) {
                        paintAll(cr, kRowLine);
                        return true;
                    }});
    // The input row of the share-account form: a white rounded box, 290 x 25 points.
    list.push_back({"shareinputbg.png", 580, 50, false, [](cairo_t* cr) {
                        fillRoundRect(cr, 1, 1, 578, 48, 8, kWhite);
                        strokeRoundRect(cr, 1, 1, 578, 48, 8, 2, kBarLine);
                        return true;
                    }});
    list.push_back({"remember_on.png", 40, 40, false, roundFace(2, 2, 36, 36, 6, kBrandRed)});
    list.push_back({"remember_off.png", 40, 40, false, roundFace(2, 2, 36, 36, 6, kGrey)});
    auto corp = [](Rgb face) {
        return [face](cairo_t* cr) {
            fillRoundRect(cr, 0.5, 0.5, 169, 37, 4, face);
            strokeRoundRect(cr, 0.5, 0.5, 169, 37, 4, 1, kBarLine);
            return true;
        };
    };
    list.push_back({"corpLoginBtn.png", 170, 38, false, corp(kWhite)});
    list.push_back({"corpLoginBtn_over.png", 170, 38, false, corp(kTabCream)});
    auto badge = [](Rgb face, const std::string& text) {
        return [face, text](cairo_t* cr) {
            fillDisc(cr, 23, 23, 22, face);
            return drawText(cr, text, 24, true, kWhite, 0, 0, 46, 46);
        };
    };
    list.push_back({"corpLoginBtn_devo.png", 46, 46, false, badge({230, 22, 45}, "新")});
    list.push_back({"corpLoginBtn_qq.png", 46, 46, false, badge({30, 140, 210}, "腾")});
    list.push_back({"devo.png", 32, 32, false, badge({230, 22, 45}, "新")});
    list.push_back({"vexa.png", 100, 100, false, [](cairo_t* cr) {
                        fillRoundRect(cr, 0, 0, 100, 100, 10, kBrandRed);
                        return drawText(cr, "V", 60, true, kWhite, 0, 0, 100, 100);
                    }});
    list.push_back({"vexa86X86.png", 172, 172, false, [](cairo_t* cr) {
                        fillRoundRect(cr, 0, 0, 172, 172, 16, {214, 208, 190});
                        return drawText(cr, "V", 90, true, kWhite, 0, 0, 172, 172);
                    }});
    list.push_back({"na.png", 40, 40, false, badge({60, 130, 220}, "男")});
    list.push_back({"nv.png", 40, 40, false, badge({230, 90, 140}, "女")});
    list.push_back({"userNameImg.png", 40, 40, false, badge({60, 130, 220}, "男")});
    list.push_back({"userNameImg_nv.png", 40, 40, false, badge({230, 90, 140}, "女")});
    list.push_back({"sexSelectImg.png", 40, 40, false, [](cairo_t* cr) {
                        fillDisc(cr, 20, 20, 18, kBrandRed);
                        fillDisc(cr, 20, 20, 8, kWhite);
                        return true;
                    }});
    list.push_back({"sexNotSelectImg.png", 40, 40, false, [](cairo_t* cr) {
                        fillDisc(cr, 20, 20, 18, kGrey);
                        fillDisc(cr, 20, 20, 15, kWhite);
                        return true;
                    }});
    list.push_back({"b9.png", 40, 40, false, [](cairo_t* cr) {
                        fillDisc(cr, 20, 20, 18, kBrandRed);
                        return true;
                    }});
    list.push_back({"b10.png", 40, 40, false, [](cairo_t* cr) {
                        fillDisc(cr, 20, 20, 18, kGrey);
                        return true;
                    }});
    auto barButton2 = [](Rgb face, const std::string& text) {
        return [face, text](cairo_t* cr) {
            fillRoundRect(cr, 1, 1, 98, 58, 8, face);
            return drawText(cr, text, 24, true, kWhite, 0, 0, 100, 60);
        };
    };
    // Bar items sized by their picture: the 2x forms, 50 x 30 points on the 44-point bar.
    list.push_back({"btn-back@2x.png", 100, 60, false, barButton2({172, 30, 34}, "")});
    list.push_back({"btn-list@2x.png", 100, 60, false, barButton2({172, 30, 34}, "")});
    list.push_back({"cancel_send.png", 132, 80, false, barButton2({96, 90, 86}, "取消")});
    list.push_back({"loading_bg2.png", 640, 100, true, [](cairo_t* cr) {
                        paintAll(cr, {46, 40, 38});
                        return true;
                    }});
    list.push_back({"icon_uploading.png", 100, 100, false, [](cairo_t* cr) {
                        fillRoundRect(cr, 0, 0, 100, 100, 10, {214, 208, 190});
                        return drawText(cr, "上传中", 22, true, kWhite, 0, 0, 100, 100);
                    }});
    list.push_back({"headImage.png", 640, 60, false, [](cairo_t* cr) {
                        fillRect(cr, 0, 58, 640, 2, kBarLine);
                        return true;
                    }});
    list.push_back({"zoraz.png", 32, 28, false, roundFace(0, 0, 32, 28, 5, kBrandRed)});
    list.push_back({"view_cover_table_view.png", 600, 872, true, [](cairo_t* cr) {
                        paintAll(cr, kTabCream);
                        return true;
                    }});
    auto tile = [](Rgb face, const std::string& text) {
        return [face, text](cairo_t* cr) {
            paintAll(cr, face);
            return text.empty() || drawText(cr, text, 26, false, kWhite, 0, 0, 180, 180);
        };
    };
    list.push_back({"hotImageLoading.png", 180, 180, true, tile({214, 208, 190}, "…")});
    list.push_back({"hotImage.png", 180, 180, true, tile({214, 208, 190}, "")});
    list.push_back({"cell_only_text.png", 180, 180, true, tile(kTabCream, "")});
    list.push_back({"cellBg.png", 4, 150, true, [](cairo_t* cr) {
                        paintAll(cr, kTabCream);
                        return true;
                    }});
    list.push_back({"focus.png", 32, 32, false, roundFace(0, 0, 32, 32, 6, kOrange)});
    list.push_back({"fans.png", 32, 32, false, roundFace(0, 0, 32, 32, 6, kBrandRed)});
    list.push_back({"blog.png", 32, 32, false, roundFace(0, 0, 32, 32, 6, {70, 140, 90})});
}


// A round control on the dark camera bar: a disc with a glyph drawn by `glyph` in a size x size
// picture (the button's frame in points).
Painter cameraDisc(double size, Rgb face, double alpha, const std::function<void(cairo_t*, double)>& glyph) {
    return [=](cairo_t* cr) {
        fillDisc(cr, size / 2, size / 2, size / 2 - 1, face);
        (void)alpha;
        glyph(cr, size);
        return true;
    };
}

// A camera-screen text tile: a rounded face with one line of text.
Painter labelTile(double w, double h, Rgb face, double alpha, const std::string& text, double px) {
    return [=](cairo_t* cr) {
        fillRoundRect(cr, 0.5, 0.5, w - 1, h - 1, std::min(w, h) / 5, face, alpha);
        return drawText(cr, text, px, true, kWhite, 0, 0, w, h);
    };
}

// The camera screen and the crop steps: the controls at their frames' sizes in points.
void addCameraRecipes(std::vector<PictureRecipe>& list) {
    static constexpr Rgb kDark{40, 36, 34};
    static constexpr Rgb kFocusGreen{120, 220, 120};
    static constexpr Rgb kFocusYellow{250, 210, 60};
    // Bars: the dark band under the shutter.
    list.push_back({"bar_bg_camera.png", 320, 55, true, editorBar(55)});
    list.push_back({"bar_bg_camera.jpg", 320, 53, true, editorBar(53)});
    // The shutter: a white ring around a red disc; armed, a pause sign; with a timer, a clock hand.
    auto shutter = [](Rgb face, int mark) {
        return [face, mark](cairo_t* cr) {
            fillRoundRect(cr, 0.5, 0.5, 99, 44, 22, {60, 54, 50});
            fillDisc(cr, 50, 22.5, 19, kWhite);
            fillDisc(cr, 50, 22.5, 15, face);
            if (mark == 1) {
                fillRect(cr, 44, 14, 4, 17, kWhite);
                fillRect(cr, 52, 14, 4, 17, kWhite);
            } else if (mark == 2) {
                pen(cr, kWhite, 2.5);
                cairo_move_to(cr, 50, 22.5);
                cairo_line_to(cr, 50, 12);
                cairo_move_to(cr, 50, 22.5);
                cairo_line_to(cr, 57, 26);
                cairo_stroke(cr);
            }
            return true;
        };
    };
    list.push_back({"camerabutton.png", 100, 45, false, shutter(kBrandRed, 0)});
    list.push_back({"camerabutton_over.png", 100, 45, false, shutter(kDeepRed, 0)});
    list.push_back({"changesettingbutton.png", 100, 45, false, shutter(kOrange, 2)});
    list.push_back({"pause2.png", 100, 45, false, shutter(kOrange, 1)});
    list.push_back({"cam.png", 117, 50, false, shutter(kBrandRed, 0)});
    list.push_back({"cam_over.png", 117, 50, false, shutter(kDeepRed, 0)});
    // Cancel: a cross in a dark disc.
    list.push_back({"cha.png", 40, 40, false, cameraDisc(40, kDark, 1, [](cairo_t* cr, double) {
                        pen(cr, kWhite, 3);
                        crossPath(cr, 13, 27);
                        cairo_stroke(cr);
                    })});
    // The lens button and its pressed look; the stored lenses' own faces.
    auto lensFace = [](Rgb ring, const char* text) {
        return [ring, text](cairo_t* cr) {
            fillDisc(cr, 22.5, 22.5, 21, kDark);
            cairo_arc(cr, 22.5, 22.5, 12, 0, 2 * M_PI);
            cairo_set_line_width(cr, 3);
            setColor(cr, ring);
            cairo_stroke(cr);
            return std::string(text).empty() || drawText(cr, text, 10, true, kWhite, 0, 0, 45, 45);
        };
    };
    list.push_back({"changecamera_over0713.png", 45, 45, false, lensFace(kWhite, "")});
    list.push_back({"changecamera_over0713_over.png", 45, 45, false, lensFace(kOrange, "")});
    list.push_back({"changecameraLOMO1.png", 45, 45, false, lensFace(kOrange, "4")});
    list.push_back({"changecameraTwo1.png", 45, 45, false, lensFace(kOrange, "2")});
    list.push_back({"changecameramiz.png", 45, 45, false, lensFace(kOrange, "微")});
    // Ratio buttons (camera, 45 x 45) and the crop step's ratio face (same names).
    list.push_back({"1bi1.png", 45, 45, false, labelTile(45, 45, kDark, 1, "1:1", 13)});
    list.push_back({"4bi3.png", 45, 45, false, labelTile(45, 45, kDark, 1, "4:3", 13)});
    list.push_back({"16bi9.png", 45, 45, false, labelTile(45, 45, kDark, 1, "16:9", 12)});
    // Zoom: the track's background, the track, the thumb and the show/hide button.
    list.push_back({"zoombg.png", 290, 30, false, roundFace(0.5, 0.5, 289, 29, 14, kDark, 0.6)});
    list.push_back({"zoomtop.png", 236, 6, false, roundFace(0, 0, 236, 6, 3, {200, 196, 190})});
    list.push_back({"zoompoint3.png", 24, 24, false, cameraDisc(24, kWhite, 1, [](cairo_t*, double) {})});
    list.push_back({"zoompoint3_over.png", 24, 24, false, cameraDisc(24, kOrange, 1, [](cairo_t*, double) {})});
    auto magnifier = [](bool plus) {
        return [plus](cairo_t* cr) {
            fillDisc(cr, 15, 15, 14, kDark);
            cairo_arc(cr, 13, 13, 6.5, 0, 2 * M_PI);
            pen(cr, kWhite, 2);
            cairo_stroke(cr);
            cairo_move_to(cr, 18, 18);
            cairo_line_to(cr, 23, 23);
            cairo_move_to(cr, 10, 13);
            cairo_line_to(cr, 16, 13);
            if (plus) {
                cairo_move_to(cr, 13, 10);
                cairo_line_to(cr, 13, 16);
            }
            cairo_stroke(cr);
            return true;
        };
    };
    list.push_back({"zoomButton_hidden.png", 30, 30, false, magnifier(false)});
    list.push_back({"zoomButton_show.png", 30, 30, false, magnifier(true)});
    // Flash modes and the torch: a bolt with a mark.
    auto bolt = [](const char* mark, Rgb ink) {
        return [mark, ink](cairo_t* cr) {
            fillDisc(cr, 20, 20, 19, kDark);
            cairo_move_to(cr, 22, 7);
            cairo_line_to(cr, 12, 22);
            cairo_line_to(cr, 19, 22);
            cairo_line_to(cr, 16, 33);
            cairo_line_to(cr, 27, 17);
            cairo_line_to(cr, 20, 17);
            cairo_close_path(cr);
            setColor(cr, ink);
            cairo_fill(cr);
            return std::string(mark).empty() || drawText(cr, mark, 9, true, kWhite, 22, 22, 16, 14);
        };
    };
    list.push_back({"sharplight_no.png", 40, 40, false, bolt("关", kWhite)});
    list.push_back({"sharplight_off_over.png", 40, 40, false, bolt("关", kOrange)});
    list.push_back({"sharplight_yes.png", 40, 40, false, bolt("开", kFocusYellow)});
    list.push_back({"sharplight_on_over.png", 40, 40, false, bolt("开", kOrange)});
    list.push_back({"sharplight_auto.png", 40, 40, false, bolt("A", kFocusYellow)});
    list.push_back({"sharplight_autob_over.png", 40, 40, false, bolt("A", kOrange)});
    list.push_back({"torch.png", 40, 40, false, [](cairo_t* cr) {
                        fillDisc(cr, 20, 20, 19, kDark);
                        fillRoundRect(cr, 16, 15, 8, 18, 2, kFocusYellow);
                        fillRoundRect(cr, 12, 7, 16, 9, 3, kFocusYellow);
                        return true;
                    }});
    // The camera-side switch.
    list.push_back({"switchcam.png", 80, 40, false, [](cairo_t* cr) {
                        fillRoundRect(cr, 0.5, 0.5, 79, 39, 19, kDark, 0.85);
                        fillRoundRect(cr, 26, 12, 28, 18, 4, kWhite);
                        fillDisc(cr, 40, 21, 5, kDark);
                        fillRect(cr, 34, 9, 12, 4, kWhite);
                        return true;
                    }});
    // Focus and exposure indicators, 69 x 69.
    auto focusFrame = [](Rgb ink) {
        return [ink](cairo_t* cr) {
            strokeRoundRect(cr, 4, 4, 61, 61, 2, 2, ink);
            for (double t : {4.0, 61.0}) {
                fillRect(cr, 33.5, t, 2, 4, ink);
                fillRect(cr, t, 33.5, 4, 2, ink);
            }
            return true;
        };
    };
    list.push_back({"camera_fouce.png", 69, 69, false, focusFrame(kFocusYellow)});
    list.push_back({"camera_focus_lightgreen.png", 69, 69, false, focusFrame(kFocusGreen)});
    list.push_back({"exposure.png", 69, 69, false, [](cairo_t* cr) {
                        cairo_arc(cr, 34.5, 34.5, 14, 0, 2 * M_PI);
                        cairo_set_line_width(cr, 2);
                        setColor(cr, kFocusYellow);
                        cairo_stroke(cr);
                        fillDisc(cr, 34.5, 34.5, 5, kFocusYellow);
                        return true;
                    }});
    // The preview masks: plain dark shade, stretched to any band.
    list.push_back({"fourandtwocover.png", 8, 8, false, [](cairo_t* cr) {
                        paintAll(cr, {0, 0, 0}, 0.75);
                        return true;
                    }});
    // The curtain halves: a dark iris, 320 wide.
    auto curtain = [](double h, bool top) {
        return [h, top](cairo_t* cr) {
            paintAll(cr, {30, 28, 27});
            const double edge = top ? h - 3 : 0;
            fillRect(cr, 0, edge, 320, 3, {70, 64, 60});
            fillDisc(cr, 160, top ? h : 0, 36, {52, 48, 46});
            return true;
        };
    };
    list.push_back({"camf.png", 320, 237, true, curtain(237, true)});
    list.push_back({"camf_over.png", 320, 192, true, curtain(192, false)});
    list.push_back({"camf-i5.png", 320, 264, true, curtain(264, true)});
    list.push_back({"camf-i5_over.png", 320, 253, true, curtain(253, false)});
    // The lens list: its panel, divider and the two entries.
    list.push_back({"cambtn_bg.png", 108, 101, false, roundFace(0.5, 0.5, 107, 100, 6, kDark, 0.9)});
    list.push_back({"cambtn_line.png", 108, 1, false, roundFace(0, 0, 108, 1, 0, {90, 84, 80})});
    list.push_back({"normalcamera2na.png", 108, 50, false, labelTile(108, 50, kDark, 0, "普通镜头", 14)});
    list.push_back({"normalcamera2na_over.png", 108, 50, false, labelTile(108, 50, kOrange, 1, "普通镜头", 14)});
    list.push_back({"puzzleicon2n.png", 108, 50, false, labelTile(108, 50, kDark, 0, "拼图镜头", 14)});
    list.push_back({"puzzleicon2n_over.png", 108, 50, false, labelTile(108, 50, kOrange, 1, "拼图镜头", 14)});
    // The lens tip and its pictures, 160 x 78.
    list.push_back({"tixing_bg.png", 160, 78, false, roundFace(0.5, 0.5, 159, 77, 10, kDark, 0.8)});
    for (const auto& [name, text] : std::vector<std::pair<const char*, const char*>>{
             {"tixing_normal.png", "普通镜头"}, {"tixing_normaln.png", "普通镜头"}, {"tixing_lomo.png", "四格镜头"},
             {"tixing_two.png", "双格镜头"}, {"tixing_minz.png", "微缩镜头"}}) {
        const std::string label = text;
        list.push_back({name, 160, 78, false, [label](cairo_t* cr) {
                            return drawText(cr, label, 18, true, kWhite, 0, 0, 160, 78);
                        }});
    }
    // The countdown's round background.
    list.push_back({"countdownbg.png", 100, 100, false, cameraDisc(100, kDark, 1, [](cairo_t* cr, double) {
                        cairo_arc(cr, 50, 50, 44, 0, 2 * M_PI);
                        cairo_set_line_width(cr, 3);
                        setColor(cr, kOrange);
                        cairo_stroke(cr);
                    })});
    // The puzzle bar: background, arrows, collage button, slots and their marks.
    list.push_back({"puzzlebarbg.png", 320, 80, false, [](cairo_t* cr) {
                        paintAll(cr, {0, 0, 0}, 0.8);
                        return true;
                    }});
    auto arrow = [](bool left) {
        return [left](cairo_t* cr) {
            cairo_move_to(cr, left ? 5 : 0, 0);
            cairo_line_to(cr, left ? 0 : 5, 4);
            cairo_line_to(cr, left ? 5 : 0, 8);
            cairo_close_path(cr);
            setColor(cr, kWhite);
            cairo_fill(cr);
            return true;
        };
    };
    list.push_back({"leftarrow_puzzle.png", 5, 8, false, arrow(true)});
    list.push_back({"puzzlerightarrow.png", 5, 8, false, arrow(false)});
    list.push_back({"senior_reset_btn.png", 60, 40, false, labelTile(60, 40, kBrandRed, 1, "拼图", 15)});
    list.push_back({"senior_reset_btn_over.png", 60, 40, false, labelTile(60, 40, kDeepRed, 1, "拼图", 15)});
    list.push_back({"puzzlebor_2.png", 40, 40, false, [](cairo_t* cr) {
                        strokeRoundRect(cr, 1, 1, 38, 38, 5, 2, kWhite, 0.8);
                        return true;
                    }});
    list.push_back({"puzzleFouceImage_2.png", 40, 40, false, [](cairo_t* cr) {
                        strokeRoundRect(cr, 1, 1, 38, 38, 5, 2, kOrange);
                        return true;
                    }});
    list.push_back({"puzzledel_2.png", 20, 20, false, [](cairo_t* cr) {
                        fillDisc(cr, 10, 10, 9, kBrandRed);
                        pen(cr, kWhite, 2);
                        crossPath(cr, 6.5, 13.5);
                        cairo_stroke(cr);
                        return true;
                    }});
    list.push_back({"puzzle_add_button.png", 20, 20, false, [](cairo_t* cr) {
                        fillDisc(cr, 10, 10, 9, kOrange);
                        pen(cr, kWhite, 2);
                        cairo_move_to(cr, 10, 5.5);
                        cairo_line_to(cr, 10, 14.5);
                        cairo_move_to(cr, 5.5, 10);
                        cairo_line_to(cr, 14.5, 10);
                        cairo_stroke(cr);
                        return true;
                    }});
}

// The full pictures of the built-in stickers ("big_" and the item's key), which the decoration
// tool places over the photo: 160 x 160 with clear surroundings. They keep the ".jpg" names
// the catalogue gives; the bytes are PNG, which the loader tells by their content.
void addBuiltInStickerRecipes(std::vector<PictureRecipe>& list) {
    for (const StickerArt& s : builtInStickers())
        list.push_back({"big_" + s.key, 160, 160, false,
                        [s](cairo_t* cr) { return drawSticker(cr, 160, s.kind, s.variant, s.caption); }});
}

std::vector<PictureRecipe> recipes() {
    std::vector<PictureRecipe> list;
    addCameraRecipes(list);
    addAppListRecipes(list);
    addEntryIconRecipes(list);
    addCatalogueRecipes(list);
    addAlbumPickerRecipes(list);
    addSubEditorRecipes(list);
    addToolRecipes(list);
    addCommunityRecipes(list);
    addPostingRecipes(list);
    addTopicRecipes(list);
    addMaterialThumbnailRecipes(list);
    addBuiltInStickerRecipes(list);
    addAccountRecipes(list);
    addEditorTopicRecipes(list);
    for (CollageRecipe& r : collageRecipes()) list.push_back({r.name, r.width, r.height, r.opaque, r.painter});
    for (PackPicture& p : materialPackPictures()) list.push_back({p.name, p.width, p.height, p.opaque, p.painter});
    for (PackPicture& p : builtInFramePictures()) list.push_back({p.name, p.width, p.height, p.opaque, p.painter});
    for (CropRecipe& r : cropRecipes([](cairo_t* cr, const std::string& text, double px, double x, double y, double w,
                                        double h) { return drawText(cr, text, px, true, kWhite, x, y, w, h); }))
        list.push_back({std::move(r.name), r.width, r.height, r.opaque, std::move(r.painter)});
    for (auto& r : pagesPictureRecipes()) list.push_back({r.name, r.width, r.height, r.opaque, r.painter});
    for (auto& r : detailPictureRecipes()) list.push_back({r.name, r.width, r.height, r.opaque, r.painter});
    for (auto& r : stripToolRecipes()) list.push_back({r.name, r.width, r.height, r.opaque, r.painter});

    // Navigation bar, 320 x 44 points, stretched to any bar: the brand red, gently graded.
    list.push_back({"navigationBg.png", 320, 44, true, [](cairo_t* cr) {
                        cairo_pattern_t* grade = cairo_pattern_create_linear(0, 0, 0, 44);
                        cairo_pattern_add_color_stop_rgb(grade, 0, 222 / 255.0, 70 / 255.0, 62 / 255.0);
                        cairo_pattern_add_color_stop_rgb(grade, 1, 194 / 255.0, 40 / 255.0, 44 / 255.0);
                        cairo_set_source(cr, grade);
                        cairo_paint(cr);
                        cairo_pattern_destroy(grade);
                        fillRect(cr, 0, 0, 320, 1, {236, 110, 96});
                        fillRect(cr, 0, 43, 320, 1, kDeepRed);
                        return true;
                    }});

    // Bar buttons are shown at half their size: 50 x 30 points.
    auto back = [](cairo_t* cr) {
        chevron(cr, 16, 30, 10, 4);
        return drawText(cr, "返回", 22, true, kWhite, 34, 6, 60, 48);
    };
    list.push_back({"goBackImage.png", 100, 60, false, barButton({172, 30, 34}, back)});
    list.push_back({"goBackImage_over.png", 100, 60, false, barButton({132, 18, 22}, back)});
    auto map = [](cairo_t* cr) {
        mapPin(cr, 24, 16, 8);
        return drawText(cr, "地图", 22, true, kWhite, 38, 6, 56, 48);
    };
    list.push_back({"show_map.png", 100, 60, false, barButton({172, 30, 34}, map)});
    list.push_back({"show_map_over.png", 100, 60, false, barButton({132, 18, 22}, map)});

    // Tab strip: the separator at a tab's right edge and the drop-down marker.
    list.push_back({"tab_line.png", 1, 40, false, fadingLine(kRowLine)});
    list.push_back({"tab_sj.png", 16, 16, false, [](cairo_t* cr) {
                        cairo_move_to(cr, 3.5, 6);
                        cairo_line_to(cr, 12.5, 6);
                        cairo_line_to(cr, 8, 11);
                        cairo_close_path(cr);
                        setColor(cr, kGrey);
                        cairo_fill(cr);
                        return true;
                    }});
    // The four tabs of the profile bar (a label draws the title): cream when idle, the page
    // colour with a red underline when selected.
    for (int index = 0; index < 4; ++index) {
        const std::string stem = "tab-" + std::to_string(index) + "-";
        list.push_back({stem + "0.png", 80, 40, true, [](cairo_t* cr) {
                            paintAll(cr, kTabCream);
                            fillRect(cr, 0, 39, 80, 1, kRowLine);
                            return true;
                        }});
        list.push_back({stem + "1.png", 80, 40, true, [](cairo_t* cr) {
                            paintAll(cr, kPage);
                            fillRect(cr, 0, 37, 80, 3, kBrandRed);
                            return true;
                        }});
    }

    // Button bar separator, drawn at half size: 1 x 40 points.
    list.push_back({"drn_separator.png", 2, 80, false, fadingLine(kBarLine)});

    // The row check box, 20 x 20 points.
    list.push_back({"check.png", 20, 20, false, [](cairo_t* cr) {
                        fillRoundRect(cr, 1, 1, 18, 18, 4, kWhite);
                        strokeRoundRect(cr, 1.5, 1.5, 17, 17, 3.5, 1, {190, 184, 170});
                        return true;
                    }});
    list.push_back({"checked.png", 20, 20, false, [](cairo_t* cr) {
                        fillRoundRect(cr, 1, 1, 18, 18, 4, kBrandRed);
                        strokeBend(cr, 5.5, 10.5, 8.5, 13.5, 14.5, 6.5, 2.2, kWhite);
                        return true;
                    }});

    // Behind the white spinner of the progress overlay, 87 x 87 points.
    list.push_back({"LOADING_viewbg.png", 87, 87, false, roundFace(0, 0, 87, 87, 10, {0, 0, 0}, 0.65)});
    // Loading animation: three dots, the lit one moving on each frame.
    for (int frame = 0; frame < 3; ++frame) {
        list.push_back({"beauty_start_load_" + std::to_string(frame + 1) + ".png", 60, 20, false,
                        [frame](cairo_t* cr) {
                            for (int dot = 0; dot < 3; ++dot) {
                                cairo_arc(cr, 12 + dot * 18, 10, dot == frame ? 6 : 4.5, 0, 2 * M_PI);
                                if (dot == frame)
                                    setColor(cr, kOrange);
                                else
                                    setColor(cr, {214, 204, 188});
                                cairo_fill(cr);
                            }
                            return true;
                        }});
    }

    // Restaurant badges, at their own size beside the name.
    list.push_back({"join.png", 40, 17, false, badge(kOrange, "加盟")});
    list.push_back({"discount.png", 20, 17, false, badge(kBrandRed, "惠")});
    list.push_back({"pepsi.png", 20, 17, false, badge({28, 88, 168}, "饮")});

    // Star levels 0..5, shown at half size (78 x 15 points): five stars, the first N filled.
    for (int level = 0; level <= 5; ++level) {
        list.push_back({"xx" + std::to_string(level) + ".png", 156, 30, false, [level](cairo_t* cr) {
                            for (int i = 0; i < 5; ++i) {
                                starPath(cr, 15 + i * 31.5, 16, 14, 5.8);
                                if (i < level)
                                    setColor(cr, {247, 140, 30});
                                else
                                    setColor(cr, {222, 216, 204});
                                cairo_fill(cr);
                            }
                            return true;
                        }});
    }

    // The editor: top bar and tool bar, back, turn and save-and-share, and the tools.
    list.push_back({"beauty_top_bar.png", 320, 44, true, editorBar(44)});
    list.push_back({"beauty_bottom_bar.png", 320, 55, true, editorBar(55)});
    list.push_back({"beauty_back.png", 50, 44, false, backArrow(kWhite)});
    list.push_back({"setting_back_n.png", 50, 44, false, backArrow(kWhite)});
    list.push_back({"setting_back_l.png", 50, 44, false, backArrow(kOrange)});
    list.push_back({"beauty_rotate.png", 50, 44, false, [](cairo_t* cr) {
                        cairo_arc(cr, 25, 22, 11, -M_PI / 2, M_PI);
                        cairo_set_line_width(cr, 3);
                        setColor(cr, kWhite);
                        cairo_stroke(cr);
                        cairo_move_to(cr, 25, 5);
                        cairo_line_to(cr, 33, 11);
                        cairo_line_to(cr, 25, 17);
                        cairo_close_path(cr);
                        cairo_fill(cr);
                        return true;
                    }});
    list.push_back({"beauty_save_share.png", 80, 30, false, roundFace(0.5, 0.5, 79, 29, 6, kBrandRed)});
    list.push_back({"beauty_save_share_over.png", 80, 30, false, roundFace(0.5, 0.5, 79, 29, 6, kDeepRed)});
    const std::pair<const char*, ToolGlyph> tools[] = {
        {"beauty_color", ToolGlyph::Color},     {"beauty_decorate", ToolGlyph::Decorate},
        {"beauty_frame", ToolGlyph::Frame},     {"beauty_minz", ToolGlyph::Blur},
        {"beauty_lightdark", ToolGlyph::LightDark}, {"beauty_tiaose", ToolGlyph::Tone},
        {"beauty_sharpen", ToolGlyph::Sharpen},
    };
    for (const auto& [stem, glyph] : tools) {
        list.push_back({std::string(stem) + ".png", 60, 55, false, toolIcon(glyph, false)});
        list.push_back({std::string(stem) + "_over.png", 60, 55, false, toolIcon(glyph, true)});
    }

    // The full-screen notice after a failed save to the album, 320 x 480 points; its button
    // (147 x 38 at 86.5, 427) is laid over the free space below the card.
    list.push_back({"ios6alert.jpg", 320, 480, true, [](cairo_t* cr) {
                        paintAll(cr, {58, 50, 46});
                        fillRoundRect(cr, 24, 96, 272, 300, 12, kPage);
                        // header band of the card
                        cairo_save(cr);
                        roundRect(cr, 24, 96, 272, 300, 12);
                        cairo_clip(cr);
                        fillRect(cr, 24, 96, 272, 64, kBrandRed);
                        cairo_restore(cr);
                        bool ok = drawText(cr, "照片没有保存", 22, true, kWhite, 24, 96, 272, 64);
                        ok = drawText(cr,
                                      "Razoz 没有访问照片的权限。\n\n请打开手机的“设置”，\n在“隐私 → 照片”里允许\n"
                                      "Razoz 访问你的照片，\n再回来保存一次。",
                                      16, false, {85, 78, 72}, 48, 176, 224, 200, true, 1.3) &&
                             ok;
                        return ok;
                    }});
    list.push_back({"ios6alert_btn.png", 147, 38, false, textButton(kBrandRed, "我知道了")});
    list.push_back({"ios6alert_btn-highlighted.png", 147, 38, false, textButton(kDeepRed, "我知道了")});
    return list;
}

}  // namespace

std::vector<NamedPicture> interfacePictures() {
    std::vector<NamedPicture> out;
    for (const PictureRecipe& recipe : recipes()) {
        auto picture = paintPicture(recipe.width, recipe.height, recipe.opaque, recipe.painter, kPage);
        if (!picture) {
            std::fprintf(stderr, "resgen_pictures: cannot draw %s\n", recipe.name.c_str());
            return {};
        }
        out.push_back({recipe.name, std::move(*picture)});
    }
    return out;
}

}  // namespace resgen
