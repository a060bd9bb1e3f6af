/*
 * Builds the demo material files at build time. Each kind from materialKinds() that has a folder
 * in the static demoItems table gets its folder under root, a thumbnail per item, and either the
 * frame's pictures or pieces or one "big_" picture. It also gets a catalogue JSON under
 * root/catalogue. frameItems and decorationItems derive each item's type, colour and motif from
 * its position. The run stops with an error on the first failed folder or file. writeFile treats
 * an empty drawing as a failure, so a picture that fails to encode also stops the run.
 */
#include "tools/devserver/MaterialGenerator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/foundation/Files.h"
#include "kit/graphics/Image.h"
#include "tools/devserver/DemoPictures.h"
#include "tools/devserver/MaterialService.h"
#include "tools/resgen/artwork.h"

namespace razoz::devserver {
namespace {

struct Rgb {
    uint8_t r, g, b;
};

// The paper frame's whole pictures: a striped border around a clear middle, in the given size
// so that the app files it under the matching aspect code. Kept as first drawn.
std::string drawPaperFrame(int width, int height, Rgb c) {
    // The border is a twelfth of the short side but at least 8 px: 225 x 400 gives 18, and 60 x 80
    // would give 8.
    const int border = std::max(8, std::min(width, height) / 12);
    std::vector<uint8_t> px(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* o = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
            const bool edge = x < border || y < border || x >= width - border || y >= height - border;
            if (!edge) continue;  // transparent
            // (x + y) / 6 alternates on diagonals 6 px wide, so every other band is 50 lighter,
            // clamped at 255.
            const int lift = ((x + y) / 6 % 2) ? 50 : 0;
            o[0] = uint8_t(std::min(255, c.r + lift));
            o[1] = uint8_t(std::min(255, c.g + lift));
            o[2] = uint8_t(std::min(255, c.b + lift));
            o[3] = 255;
        }
    auto img = kit::Image::createRGBA(width, height, std::move(px));
    auto png = img ? img->pngData() : std::nullopt;
    // An image or PNG failure yields "", which writeFile then refuses.
    return png.value_or("");
}

// How a frame's files come: whole pictures under their aspect codes, or pieces.
enum class Shape { Whole, Pieces9, Pieces7, Pieces4, Broken };

struct Item {
    std::string stem;
    const char* name;
    int type;
    Rgb colour;
    Shape shape = Shape::Whole;
    // Read only for Whole shapes; piece shapes take their file names from pieceNames instead.
    std::vector<const char*> aspects = {"11", "34", "43"};
    resgen::FrameStyle style = resgen::FrameStyle::Wood;
    int variant = 0;  // a decoration's motif
};

struct KindItems {
    const char* folder;
    std::vector<Item> items;
};

// The moduli keep the channels within 60..239, 70..239 and 80..239; i = 1 gives {97, 123, 151}.
Rgb shade(int i) { return {uint8_t(60 + (i * 37) % 180), uint8_t(70 + (i * 53) % 170), uint8_t(80 + (i * 71) % 160)}; }

// names is indexed by plan position, so it needs at least as many entries as the plan's 12 rows;
// both callers pass 12. The row index also becomes the item's shade and variant.
std::vector<Item> frameItems(const char* prefix, const std::vector<const char*>& names) {
    using resgen::FrameStyle;
    const struct {
        const char* stem;
        int type;
        Shape shape;
        std::vector<const char*> aspects;
        FrameStyle style;
    } plan[] = {
        {"wood", 1, Shape::Whole, {"11", "34", "43"}, FrameStyle::Wood},
        {"lace", 1, Shape::Whole, {"11", "34", "43", "916", "169"}, FrameStyle::Lace},
        {"film", 2, Shape::Whole, {"11", "34", "43"}, FrameStyle::Film},
        {"gold", 1, Shape::Pieces9, {}, FrameStyle::Gold},
        {"bamboo", 2, Shape::Pieces7, {}, FrameStyle::Bamboo},
        {"tile", 2, Shape::Pieces4, {}, FrameStyle::Tile},
        {"paper", 1, Shape::Whole, {"916", "169"}, FrameStyle::Paper},
        {"dots", 2, Shape::Whole, {"11"}, FrameStyle::Dots},
        {"grid", 2, Shape::Pieces9, {}, FrameStyle::Grid},
        {"ribbon", 2, Shape::Pieces4, {}, FrameStyle::Ribbon},
        // Never four whole pictures: four files read as a frame of four pieces.
        {"night", 2, Shape::Whole, {"34", "43", "169"}, FrameStyle::Night},
        {"broken", 2, Shape::Broken, {}, FrameStyle::Wood},
    };
    std::vector<Item> items;
    int i = 0;
    for (const auto& p : plan) {
        items.push_back(
            {std::string(prefix) + p.stem, names[size_t(i)], p.type, shade(i), p.shape, p.aspects, p.style, i});
        ++i;
    }
    return items;
}

std::vector<Item> decorationItems(const char* prefix, const std::vector<const char*>& names) {
    std::vector<Item> items;
    for (size_t i = 0; i < names.size(); ++i)
        items.push_back({std::string(prefix) + std::to_string(i + 1), names[i], i < 4 ? 1 : 2, shade(int(i) + 5),
                         Shape::Whole, {}, resgen::FrameStyle::Wood, int(i)});
    return items;
}

const std::vector<KindItems>& demoItems() {
    // Built once on first call; a function-local static is initialised once even with concurrent
    // callers.
    static const std::vector<KindItems> all = {
        {"ios_food_frame",
         frameItems("frame_", {"木纹", "花边", "胶片", "金框", "竹简", "瓷砖", "纸张", "波点", "格子", "丝带", "夜色",
                               "残缺"})},
        {"ios_food_decorate_smoke",
         decorationItems("smoke_", {"热气", "云朵", "旋涡", "炊烟", "香气", "雾气", "水汽", "暖流", "蒸笼", "茶烟",
                                    "咖啡香", "汤气"})},
        {"ios_food_decorate_words",
         decorationItems("words_", {"好吃", "火辣", "甜蜜", "开饭", "美味", "干杯", "馋", "鲜", "香", "赞", "饱",
                                    "再来"})},
        {"ios_food_decorate_cartoon",
         decorationItems("cartoon_", {"小猫", "小熊", "星星", "兔子", "小狗", "熊猫", "小鸡", "企鹅", "小猪", "青蛙",
                                      "小鱼", "蜗牛"})},
        {"ios_food_decorate_poster",
         decorationItems("poster_", {"特价", "新品", "推荐", "招牌", "限量", "人气", "本周", "主厨", "家常", "必点",
                                     "季节", "夜宵"})},
        {"ios_food_puzzle",
         decorationItems("puzzle_", {"格纹", "条纹", "圆点", "木板", "桌布", "砖墙", "花布", "纸纹", "麻布", "石板",
                                     "草地", "星空"})},
        {"vexa_frames_i",
         frameItems("free_", {"原木", "蕾丝", "胶卷", "金边", "竹帘", "方砖", "宣纸", "圆点", "网格", "彩带", "星夜",
                              "缺角"})},
    };
    return all;
}

bool writeFile(const std::string& dir, const std::string& name, const std::string& bytes, std::string* error) {
    // Empty bytes count as a failed write, with the same message as a failed write.
    if (bytes.empty() || !kit::files::writeAtomic(kit::files::join(dir, name), bytes, 0644, false)) {
        if (error) *error = "cannot write " + kit::files::join(dir, name);
        return false;
    }
    return true;
}

// A frame's picture: its border round a clear middle.
std::string drawFrame(int width, int height, resgen::FrameStyle style) {
    return paintPng(width, height, [=](cairo_t* cr) {
        resgen::drawFrameBorder(cr, width, height, style);
        return true;
    });
}

// The decoration tool's kind of a material folder; nothing for frames and backgrounds.
std::optional<resgen::StickerKind> stickerKind(std::string_view folder) {
    if (folder == "ios_food_decorate_smoke") return resgen::StickerKind::Smoke;
    if (folder == "ios_food_decorate_words") return resgen::StickerKind::Words;
    if (folder == "ios_food_decorate_cartoon") return resgen::StickerKind::Cartoon;
    if (folder == "ios_food_decorate_poster") return resgen::StickerKind::Poster;
    return std::nullopt;
}

// What a sticker says: its name, but for steam, which is named and not lettered.
std::string captionOf(resgen::StickerKind kind, const Item& item) {
    return kind == resgen::StickerKind::Smoke ? std::string() : std::string(item.name);
}

// A sticker's full picture: 160 x 160 with clear surroundings.
std::string drawSticker(resgen::StickerKind kind, const Item& item) {
    return paintPng(160, 160, [&](cairo_t* cr) {
        return resgen::drawSticker(cr, 160, kind, item.variant, captionOf(kind, item));
    });
}

// The size of a whole-frame picture of an aspect code.
std::pair<int, int> aspectSize(const std::string& code) {
    // Any code other than these four falls through to 400 x 225.
    if (code == "11") return {300, 300};
    if (code == "34") return {300, 400};
    if (code == "43") return {400, 300};
    if (code == "916") return {225, 400};
    return {400, 225};  // 169
}

// The piece files of a frame: names on the host, each beginning as the downloader expects.
std::vector<std::string> pieceNames(Shape shape, const std::string& thumb) {
    // Pieces9 gives nine names, Pieces7 seven, and Pieces4 and Broken take the four-name default.
    // For thumb "frame_gold.png" the first name is "up_1_frame_gold.png".
    std::vector<const char*> prefixes;
    switch (shape) {
        case Shape::Pieces9:
            prefixes = {"up_1_", "up_2_", "up_3_", "center_1_", "center_2_", "center_3_", "down_1_", "down_2_", "down_3_"};
            break;
        case Shape::Pieces7:
            prefixes = {"up_1_", "up_2_", "center_1_", "center_2_", "down_1_", "down_2_", "bf_1_"};
            break;
        default:
            prefixes = {"up_", "center_", "down_", "bf_"};
    }
    std::vector<std::string> names;
    for (const char* p : prefixes) names.push_back(p + thumb);
    return names;
}

// Writes a frame's files and returns the catalogue's "pic" list.
bool writeFrameFiles(const std::string& dir, const Item& item, const std::string& thumb, nlohmann::json& pics,
                     std::string* error) {
    pics = nlohmann::json::array();
    if (item.shape == Shape::Whole) {
        for (const char* code : item.aspects) {
            // The code prefixes the thumb name, so aspect "34" of frame_wood is "34frame_wood.png"
            // at 300 x 400.
            const std::string file = code + thumb;
            const auto [w, h] = aspectSize(code);
            // The paper frame's whole pictures stay as they were first drawn.
            const bool paper = item.style == resgen::FrameStyle::Paper;
            if (!writeFile(dir, file, paper ? drawPaperFrame(w, h, item.colour) : drawFrame(w, h, item.style), error))
                return false;
            pics.push_back({{"img", file}});
        }
        return true;
    }
    const auto names = pieceNames(item.shape, thumb);
    for (size_t i = 0; i < names.size(); ++i) {
        // The name goes into the list before the skip, so the catalogue names the piece whose file
        // is never written.
        pics.push_back({{"img", names[i]}});
        // The broken frame lacks its third piece on the host.
        if (item.shape == Shape::Broken && i == 2) continue;
        // Every piece is drawn at 120 x 60, whatever its position.
        if (!writeFile(dir, names[i], drawFrame(120, 60, item.style), error)) return false;
    }
    return true;
}

// A collage background's pattern over the whole w x h box: checks, stripes, dots, planks,
// a tablecloth, bricks, flowers, paper, linen, slate, grass, a starry sky.
void paintBackground(cairo_t* cr, double w, double h, int variant, Rgb c) {
    const resgen::Rgb base{c.r, c.g, c.b}, light{std::min(255, c.r + 60), std::min(255, c.g + 60),
                                                   std::min(255, c.b + 60)};
    resgen::paintAll(cr, base);
    // The tile unit is a sixteenth of the width: 20 px for a 320 background, 5 px for an 80
    // thumbnail.
    const double t = w / 16;
    // Backgrounds pass their list index, 0..11, so each puzzle item gets its own case in the order
    // of the names list.
    switch (variant % 12) {
        case 0:  // checks
        case 4:  // a tablecloth
            for (double x = 0; x < w; x += 2 * t) resgen::fillRect(cr, x, 0, t, h, {255, 255, 255}, 0.35);
            for (double y = 0; y < h; y += 2 * t) resgen::fillRect(cr, 0, y, w, t, {255, 255, 255}, 0.35);
            break;
        case 1:  // stripes
            for (double x = 0; x < w; x += 2 * t) resgen::fillRect(cr, x, 0, t, h, light);
            break;
        case 2:  // dots
        case 6:  // flowers
            for (double y = t; y < h; y += 2 * t)
                for (double x = (int(y / (2 * t)) % 2 ? 2 * t : t); x < w; x += 2 * t) {
                    if (variant % 12 == 6)
                        for (int k = 0; k < 5; ++k)
                            resgen::fillDisc(cr, x + std::cos(k * 1.2566) * t * 0.3, y + std::sin(k * 1.2566) * t * 0.3,
                                             t * 0.22, light);
                    resgen::fillDisc(cr, x, y, t * (variant % 12 == 6 ? 0.18 : 0.35),
                                     variant % 12 == 6 ? resgen::Rgb{250, 210, 80} : light);
                }
            break;
        case 3:  // planks
            for (double y = 0; y < h; y += 3 * t) {
                resgen::fillRect(cr, 0, y, w, 2, {0, 0, 0}, 0.25);
                resgen::pen(cr, {0, 0, 0}, 1, 0.12);
                for (double k = 0.6; k < 3; k += 0.8) {
                    cairo_move_to(cr, 0, y + k * t);
                    for (double x = 0; x <= w; x += 8) cairo_line_to(cr, x, y + k * t + std::sin(x / (30 + k * 9)) * 3);
                }
                cairo_stroke(cr);
            }
            break;
        case 5:  // bricks
            for (double y = 0, row = 0; y < h; y += t * 1.2, ++row)
                for (double x = (int(row) % 2) * -t; x < w; x += 2.4 * t)
                    resgen::fillRoundRect(cr, x + 1, y + 1, 2.4 * t - 2, t * 1.2 - 2, 2, light, 0.5);
            break;
        case 7:  // paper fibres
        case 9:  // slate
        case 10: {  // grass
            // A fixed seed per variant means each variant draws the same strokes on every run;
            // next() takes 16 bits of the state and scales them to 0..1.
            uint32_t seed = 41u + uint32_t(variant);
            auto next = [&seed] {
                seed = seed * 1664525u + 1013904223u;
                return (seed >> 8 & 0xffff) / 65535.0;
            };
            resgen::pen(cr, variant % 12 == 10 ? resgen::Rgb{60, 140, 50} : light, variant % 12 == 10 ? 2 : 1, 0.6);
            for (int i = 0; i < 400; ++i) {
                const double x = next() * w, y = next() * h, len = t * (0.3 + next() * 0.7);
                // Grass blades point upward, within 0.3 radians either side; fibres and slate
                // marks take any angle from 0 to pi.
                const double a = variant % 12 == 10 ? -M_PI / 2 + (next() - 0.5) * 0.6 : next() * M_PI;
                cairo_move_to(cr, x, y);
                cairo_line_to(cr, x + std::cos(a) * len, y + std::sin(a) * len);
            }
            cairo_stroke(cr);
            break;
        }
        case 8:  // linen
            resgen::pen(cr, light, 1, 0.5);
            for (double x = 0; x < w; x += 4) {
                cairo_move_to(cr, x, 0);
                cairo_line_to(cr, x, h);
            }
            for (double y = 0; y < h; y += 4) {
                cairo_move_to(cr, 0, y);
                cairo_line_to(cr, w, y);
            }
            cairo_stroke(cr);
            break;
        default: {  // a starry sky
            // Only variant 11 reaches here. The dark fill covers the item's colour, and the fixed
            // seed 5 gives every starry sky the same stars.
            resgen::paintAll(cr, {24, 30, 70});
            uint32_t seed = 5;
            for (int i = 0; i < 90; ++i) {
                seed = seed * 1664525u + 1013904223u;
                const double x = (seed >> 8 & 0xfff) / 4095.0 * w;
                seed = seed * 1664525u + 1013904223u;
                const double y = (seed >> 8 & 0xfff) / 4095.0 * h;
                // Two bits of the state give a radius of 1, 1.5, 2 or 2.5.
                resgen::fillDisc(cr, x, y, 1 + (seed >> 20 & 3) * 0.5, {255, 244, 200});
            }
            break;
        }
    }
}

// An item's thumbnail, 80 x 80: a frame round a dish, a sticker on a tile (steam on a dark
// one, where white shows), a background's own pattern.
std::string drawIcon(std::string_view folder, const Item& item) {
    constexpr int kSize = 80;
    return paintPng(kSize, kSize, [&](cairo_t* cr) {
        // Sticker folders get a lettered or steam tile, the puzzle folder its pattern, and every
        // other folder a dish photo with the frame border.
        if (auto kind = stickerKind(folder))
            return resgen::drawStickerTile(cr, kSize, *kind, item.variant, captionOf(*kind, item));
        if (folder == "ios_food_puzzle") {
            paintBackground(cr, kSize, kSize, item.variant, item.colour);
            return true;
        }
        resgen::drawTablePhoto(cr, kSize, kSize, item.variant);
        resgen::drawFrameBorder(cr, kSize, kSize, item.style);
        return true;
    });
}

}  // namespace

bool generateMaterials(const std::string& root, std::string* error) {
    const std::string catalogueDir = kit::files::join(root, "catalogue");
    if (!kit::files::makeDirectories(catalogueDir, 0755)) {
        if (error) *error = "cannot create " + catalogueDir;
        return false;
    }
    for (const auto& kind : materialKinds()) {
        auto it = std::find_if(demoItems().begin(), demoItems().end(),
                               [&](const KindItems& k) { return std::string_view(k.folder) == kind.folder; });
        // A kind with no demo items is skipped quietly; no folder or catalogue is written for it.
        if (it == demoItems().end()) continue;
        const std::string dir = kit::files::join(root, kind.folder);
        if (!kit::files::makeDirectories(dir, 0755)) {
            if (error) *error = "cannot create " + dir;
            return false;
        }
        nlohmann::json items = nlohmann::json::array();
        int no = 1;
        for (const auto& item : it->items) {
            const std::string thumb = item.stem + ".png";
            if (!writeFile(dir, thumb, drawIcon(kind.folder, item), error)) return false;
            nlohmann::json j;
            j["thumb"] = thumb;
            j["name"] = item.name;
            // The first item gets "501", the second "502".
            j["tj_id"] = std::to_string(500 + no);
            // The host writes places both ways.
            if (no % 2)
                j["no"] = no;
            else
                j["no"] = std::to_string(no);
            j["type"] = item.type;
            if (kind.frames) {
                // Only frame kinds carry an "id", equal to the place as a string.
                j["id"] = std::to_string(no);
                nlohmann::json pics;
                if (!writeFrameFiles(dir, item, thumb, pics, error)) return false;
                j["pic"] = pics;
            } else {
                const std::string big = "big_" + thumb;
                const auto sticker = stickerKind(kind.folder);
                // Sticker kinds get a 160 x 160 sticker; other kinds, the backgrounds, get a 320 x
                // 320 pattern.
                const std::string bytes =
                    sticker ? drawSticker(*sticker, item) : paintPng(320, 320, [&](cairo_t* cr) {
                        paintBackground(cr, 320, 320, item.variant, item.colour);
                        return true;
                    });
                if (!writeFile(dir, big, bytes, error)) return false;
                j["pic"] = nlohmann::json::array({big});
            }
            items.push_back(std::move(j));
            ++no;
        }
        // Every kind, decorations included, is written under "frames" and then "frame", as
        // root/catalogue/<folder>.json.
        const nlohmann::json catalogue = {{"frames", {{"frame", items}}}};
        if (!writeFile(catalogueDir, std::string(kind.folder) + ".json", catalogue.dump(2) + "\n", error)) return false;
    }
    return true;
}

}  // namespace razoz::devserver
