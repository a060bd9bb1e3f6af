#include "tools/devserver/MaterialGenerator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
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

struct Item {
    const char* stem;
    const char* name;
    int type;
    Rgb colour;
};

// Per kind: the file stem of its items and three items, the first two of type 1.
struct KindItems {
    const char* folder;
    std::vector<Item> items;
};

const std::vector<KindItems>& demoItems() {
    static const std::vector<KindItems> all = {
        {"ios_food_frame",
         {{"frame_wood", "木纹", 1, {150, 100, 60}},
          {"frame_lace", "花边", 1, {230, 200, 210}},
          {"frame_film", "胶片", 2, {40, 40, 40}}}},
        {"ios_food_decorate_smoke",
         {{"smoke_steam", "热气", 1, {220, 220, 220}},
          {"smoke_cloud", "云朵", 1, {200, 210, 230}},
          {"smoke_swirl", "旋涡", 2, {180, 180, 190}}}},
        {"ios_food_decorate_words",
         {{"words_yummy", "好吃", 1, {230, 80, 60}},
          {"words_hot", "火辣", 1, {240, 120, 20}},
          {"words_sweet", "甜蜜", 2, {240, 150, 190}}}},
        {"ios_food_decorate_cartoon",
         {{"cartoon_cat", "小猫", 1, {250, 190, 80}},
          {"cartoon_bear", "小熊", 1, {160, 110, 70}},
          {"cartoon_star", "星星", 2, {250, 220, 60}}}},
        {"ios_food_decorate_poster",
         {{"poster_sale", "特价", 1, {200, 40, 40}},
          {"poster_new", "新品", 1, {40, 140, 200}},
          {"poster_chef", "推荐", 2, {60, 160, 90}}}},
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
            const std::string thumb = std::string(item.stem) + ".png";
            if (!writeFile(dir, thumb, drawIcon(item.colour), error)) return false;
            nlohmann::json j;
            j["thumb"] = thumb;
            j["name"] = item.name;
            j["tj_id"] = std::to_string(500 + no);
            j["no"] = no;
            j["type"] = item.type;
            if (kind.frames) {
                j["id"] = std::to_string(no);
                // Square, 3:4 and 4:3: the app names each by its aspect code and the key.
                const struct {
                    const char* code;
                    int width, height;
                } shapes[] = {{"11", 300, 300}, {"34", 300, 400}, {"43", 400, 300}};
                nlohmann::json pics = nlohmann::json::array();
                for (const auto& s : shapes) {
                    const std::string file = s.code + thumb;
                    if (!writeFile(dir, file, drawFrame(s.width, s.height, item.colour), error)) return false;
                    pics.push_back({{"img", file}});
                }
                j["pic"] = pics;
            } else {
                const std::string big = "big_" + thumb;
                if (!writeFile(dir, big, drawDecoration(item.colour), error)) return false;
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
