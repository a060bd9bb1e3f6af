#include "tools/devserver/MaterialGenerator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/foundation/Files.h"
#include "kit/graphics/Image.h"
#include "tools/devserver/MaterialService.h"

namespace razoz::devserver {
namespace {

struct Rgb {
    uint8_t r, g, b;
};

// A checked square of the colour: icons stay well above the 100 bytes below which the
// app's downloaders refuse a file.
std::string drawIcon(Rgb c) {
    constexpr int kSize = 80;
    std::vector<uint8_t> px(size_t(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            uint8_t* o = &px[(size_t(y) * kSize + size_t(x)) * 4];
            const int lift = ((x / 10 + y / 10) % 2) ? 40 : 0;
            o[0] = uint8_t(std::min(255, c.r + lift));
            o[1] = uint8_t(std::min(255, c.g + lift));
            o[2] = uint8_t(std::min(255, c.b + lift));
            o[3] = 255;
        }
    auto img = kit::Image::createRGBA(kSize, kSize, std::move(px));
    auto png = img ? img->pngData() : std::nullopt;
    return png.value_or("");
}

// A whole-frame picture: a striped border around a clear middle, in the given size so that
// the app files it under the matching aspect code.
std::string drawFrame(int width, int height, Rgb c) {
    const int border = std::max(8, std::min(width, height) / 12);
    std::vector<uint8_t> px(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* o = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
            const bool edge = x < border || y < border || x >= width - border || y >= height - border;
            if (!edge) continue;  // transparent
            const int lift = ((x + y) / 6 % 2) ? 50 : 0;
            o[0] = uint8_t(std::min(255, c.r + lift));
            o[1] = uint8_t(std::min(255, c.g + lift));
            o[2] = uint8_t(std::min(255, c.b + lift));
            o[3] = 255;
        }
    auto img = kit::Image::createRGBA(width, height, std::move(px));
    auto png = img ? img->pngData() : std::nullopt;
    return png.value_or("");
}

// A decoration's full picture: a ringed disc on a clear ground.
std::string drawDecoration(Rgb c) {
    constexpr int kSize = 160;
    std::vector<uint8_t> px(size_t(kSize) * kSize * 4);
    const int centre = kSize / 2;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int dx = x - centre, dy = y - centre, d2 = dx * dx + dy * dy;
            if (d2 >= (centre - 2) * (centre - 2)) continue;
            uint8_t* o = &px[(size_t(y) * kSize + size_t(x)) * 4];
            const int lift = (d2 / 300) % 2 ? 60 : 0;
            o[0] = uint8_t(std::min(255, c.r + lift));
            o[1] = uint8_t(std::min(255, c.g + lift));
            o[2] = uint8_t(std::min(255, c.b + lift));
            o[3] = 230;
        }
    auto img = kit::Image::createRGBA(kSize, kSize, std::move(px));
    auto png = img ? img->pngData() : std::nullopt;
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
    std::vector<const char*> aspects = {"11", "34", "43"};
};

struct KindItems {
    const char* folder;
    std::vector<Item> items;
};

Rgb shade(int i) { return {uint8_t(60 + (i * 37) % 180), uint8_t(70 + (i * 53) % 170), uint8_t(80 + (i * 71) % 160)}; }

std::vector<Item> frameItems(const char* prefix, const std::vector<const char*>& names) {
    const struct {
        const char* stem;
        int type;
        Shape shape;
        std::vector<const char*> aspects;
    } plan[] = {
        {"wood", 1, Shape::Whole, {"11", "34", "43"}},
        {"lace", 1, Shape::Whole, {"11", "34", "43", "916", "169"}},
        {"film", 2, Shape::Whole, {"11", "34", "43"}},
        {"gold", 1, Shape::Pieces9, {}},
        {"bamboo", 2, Shape::Pieces7, {}},
        {"tile", 2, Shape::Pieces4, {}},
        {"paper", 1, Shape::Whole, {"916", "169"}},
        {"dots", 2, Shape::Whole, {"11"}},
        {"grid", 2, Shape::Pieces9, {}},
        {"ribbon", 2, Shape::Pieces4, {}},
        // Never four whole pictures: four files read as a frame of four pieces.
        {"night", 2, Shape::Whole, {"34", "43", "169"}},
        {"broken", 2, Shape::Broken, {}},
    };
    std::vector<Item> items;
    int i = 0;
    for (const auto& p : plan) {
        items.push_back({std::string(prefix) + p.stem, names[size_t(i)], p.type, shade(i), p.shape, p.aspects});
        ++i;
    }
    return items;
}

std::vector<Item> decorationItems(const char* prefix, const std::vector<const char*>& names) {
    std::vector<Item> items;
    for (size_t i = 0; i < names.size(); ++i)
        items.push_back({std::string(prefix) + std::to_string(i + 1), names[i], i < 4 ? 1 : 2, shade(int(i) + 5)});
    return items;
}

const std::vector<KindItems>& demoItems() {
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
    if (bytes.empty() || !kit::files::writeAtomic(kit::files::join(dir, name), bytes, 0644, false)) {
        if (error) *error = "cannot write " + kit::files::join(dir, name);
        return false;
    }
    return true;
}

// The size of a whole-frame picture of an aspect code.
std::pair<int, int> aspectSize(const std::string& code) {
    if (code == "11") return {300, 300};
    if (code == "34") return {300, 400};
    if (code == "43") return {400, 300};
    if (code == "916") return {225, 400};
    return {400, 225};  // 169
}

// The piece files of a frame: names on the host, each beginning as the downloader expects.
std::vector<std::string> pieceNames(Shape shape, const std::string& thumb) {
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
            const std::string file = code + thumb;
            const auto [w, h] = aspectSize(code);
            if (!writeFile(dir, file, drawFrame(w, h, item.colour), error)) return false;
            pics.push_back({{"img", file}});
        }
        return true;
    }
    const auto names = pieceNames(item.shape, thumb);
    for (size_t i = 0; i < names.size(); ++i) {
        pics.push_back({{"img", names[i]}});
        // The broken frame lacks its third piece on the host.
        if (item.shape == Shape::Broken && i == 2) continue;
        if (!writeFile(dir, names[i], drawFrame(120, 60, item.colour), error)) return false;
    }
    return true;
}

// A collage background: a tiled pattern that covers the whole picture.
std::string drawBackground(Rgb c) {
    constexpr int kSize = 320;
    std::vector<uint8_t> px(size_t(kSize) * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            uint8_t* o = &px[(size_t(y) * kSize + size_t(x)) * 4];
            const int lift = ((x / 20 + y / 20) % 2) ? 30 : 0;
            o[0] = uint8_t(std::min(255, c.r + lift));
            o[1] = uint8_t(std::min(255, c.g + lift));
            o[2] = uint8_t(std::min(255, c.b + lift));
            o[3] = 255;
        }
    auto img = kit::Image::createRGBA(kSize, kSize, std::move(px));
    auto png = img ? img->pngData() : std::nullopt;
    return png.value_or("");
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
            if (!writeFile(dir, thumb, drawIcon(item.colour), error)) return false;
            nlohmann::json j;
            j["thumb"] = thumb;
            j["name"] = item.name;
            j["tj_id"] = std::to_string(500 + no);
            // The host writes places both ways.
            if (no % 2)
                j["no"] = no;
            else
                j["no"] = std::to_string(no);
            j["type"] = item.type;
            if (kind.frames) {
                j["id"] = std::to_string(no);
                nlohmann::json pics;
                if (!writeFrameFiles(dir, item, thumb, pics, error)) return false;
                j["pic"] = pics;
            } else {
                const std::string big = "big_" + thumb;
                const bool background = std::string_view(kind.folder) == "ios_food_puzzle";
                if (!writeFile(dir, big, background ? drawBackground(item.colour) : drawDecoration(item.colour), error))
                    return false;
                j["pic"] = nlohmann::json::array({big});
            }
            items.push_back(std::move(j));
            ++no;
        }
        const nlohmann::json catalogue = {{"frames", {{"frame", items}}}};
        if (!writeFile(catalogueDir, std::string(kind.folder) + ".json", catalogue.dump(2) + "\n", error)) return false;
    }
    return true;
}

}  // namespace razoz::devserver
