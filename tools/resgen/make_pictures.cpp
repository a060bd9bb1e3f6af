// Draws the pictures the photo looks load from the bundle: overlays, masks and the
// colour-fever textures; then the interface pictures (ui_pictures.cpp). Every look picture
// is procedural (gradients, vignettes, value noise, grain) with a fixed seed, so each build
// makes the same files.
//
//   resgen_pictures OUTPUT_FOLDER
//
// What each picture must do follows from how its look blends it: a screen or colour-dodge
// layer is black where it should leave the photo alone, a multiply or colour-burn layer
// white, an overlay or soft-light layer mid grey; lomo_mask.png is laid over the photo in
// normal mode, so its centre is transparent; the fever textures matter by their alpha.
// Masks fitted to the photo are 640 x 640 (the editor's square size); the masks used at
// their own size (pure_white, simple_elegant1/2) must be 640 x 640 for a square photo.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/resgen/mix.h"
#include "tools/resgen/picture_io.h"
#include "tools/resgen/ui_pictures.h"

namespace {

struct Color {
    float r = 0, g = 0, b = 0, a = 255;
};

Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a}; }
Color operator*(Color x, float k) { return {x.r * k, x.g * k, x.b * k, x.a}; }

Color mix(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

float clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

float smoothstep(float edge0, float edge1, float x) {
    float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// Integer hash of a lattice point; the same on every machine.
uint32_t hash(int32_t x, int32_t y, uint32_t seed) {
    return resgen::mixBits(seed ^ (static_cast<uint32_t>(x) * 0x8da6b343u) ^ (static_cast<uint32_t>(y) * 0xd8163841u));
}

float random01(int32_t x, int32_t y, uint32_t seed) { return static_cast<float>(hash(x, y, seed) >> 8) / 16777216.0f; }

float valueNoise(float x, float y, uint32_t seed) {
    const float fx = std::floor(x), fy = std::floor(y);
    const auto ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const float top = random01(ix, iy, seed) + (random01(ix + 1, iy, seed) - random01(ix, iy, seed)) * tx;
    const float bottom =
        random01(ix, iy + 1, seed) + (random01(ix + 1, iy + 1, seed) - random01(ix, iy + 1, seed)) * tx;
    return top + (bottom - top) * ty;
}

// Fractal noise in 0..1.
float fbm(float x, float y, uint32_t seed, int octaves = 4) {
    float sum = 0, amplitude = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += valueNoise(x, y, seed + static_cast<uint32_t>(i) * 101u) * amplitude;
        norm += amplitude;
        x *= 2.03f;
        y *= 2.03f;
        amplitude *= 0.5f;
    }
    return sum / norm;
}

// Where a pixel lies: u, v in 0..1 across and down; d the distance from the centre, 1 at a corner.
struct Spot {
    int x, y;
    float u, v, d;
};

float glow(const Spot& s, float cu, float cv, float spread) {
    const float du = s.u - cu, dv = s.v - cv;
    return std::exp(-(du * du + dv * dv) / spread);
}

using Recipe = std::function<Color(const Spot&)>;

// Film grain: the same small offset on the three colour channels.
Color grain(Color c, const Spot& s, uint32_t seed, float amount) {
    const float n = (random01(s.x, s.y, seed) + random01(s.x, s.y, seed ^ 0x5bd1e995u) - 1.0f) * amount;
    return {c.r + n, c.g + n, c.b + n, c.a};
}

resgen::Picture draw(int width, int height, int channels, const Recipe& recipe) {
    resgen::Picture picture{width, height, channels, {}};
    picture.pixels.resize(static_cast<size_t>(width) * height * channels);
    const float halfDiagonal = std::sqrt(0.5f);
    auto byte = [](float value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f))); };
    uint8_t* out = picture.pixels.data();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Spot s{x, y, (x + 0.5f) / width, (y + 0.5f) / height, 0};
            s.d = std::hypot(s.u - 0.5f, s.v - 0.5f) / halfDiagonal;
            const Color c = recipe(s);
            *out++ = byte(c.r);
            *out++ = byte(c.g);
            *out++ = byte(c.b);
            if (channels == 4) *out++ = byte(c.a);
        }
    }
    return picture;
}

// A vignette from the centre colour to the edge colour, with grain.
Recipe vignette(Color centre, Color edge, float from, float to, uint32_t seed, float grainAmount) {
    return [=](const Spot& s) { return grain(mix(centre, edge, smoothstep(from, to, s.d)), s, seed, grainAmount); };
}

// Flame colours by heat, with the alpha of the heat.
Color flame(float heat) {
    const Color cool{214, 52, 8}, hot{255, 226, 120};
    Color c = mix(cool, hot, clamp01(heat));
    c.a = 255 * smoothstep(0.2f, 0.8f, heat);
    return c;
}

struct Disc {
    float u, v, radius;
};

std::vector<Disc> scatteredDiscs(int count, uint32_t seed) {
    std::vector<Disc> discs;
    for (int i = 0; i < count; ++i) {
        discs.push_back({random01(i, 0, seed), random01(i, 1, seed), 0.025f + 0.085f * random01(i, 2, seed)});
    }
    return discs;
}

// Coverage (0..1) of a rounded rectangle at pixel centre (px, py), one pixel of anti-aliasing.
float roundedRect(float px, float py, float x, float y, float w, float h, float r) {
    const float cx = std::clamp(px, x + r, x + w - r), cy = std::clamp(py, y + r, y + h - r);
    const float d = std::hypot(px - cx, py - cy) - r;
    return clamp01(0.5f - d);
}

// Coverage of a disc.
float disc(float px, float py, float cx, float cy, float r) { return clamp01(r + 0.5f - std::hypot(px - cx, py - cy)); }

// Coverage of a heart of half-width r centred at (cx, cy), sampled 4 x 4 per pixel.
float heart(float px, float py, float cx, float cy, float r) {
    float inside = 0;
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            const float x = (px - 0.375f + i * 0.25f - cx) / r, y = -(py - 0.375f + j * 0.25f - cy) / r;
            const float a = x * x + y * y - 1;
            inside += a * a * a - x * x * y * y * y <= 0 ? 1.0f : 0.0f;
        }
    }
    return inside / 16;
}

// A guide page at point size: a warm gradient, the page's figure, and the page dots.
Recipe guidePage(int page, int width, int height) {
    static const Color tops[] = {{255, 196, 120}, {250, 150, 140}, {255, 214, 150}};
    static const Color bottoms[] = {{214, 70, 48}, {170, 60, 110}, {199, 44, 48}};
    return [=](const Spot& s) {
        const float px = s.x + 0.5f, py = s.y + 0.5f;
        const float cx = width * 0.5f, cy = height * 0.38f, r = width * 0.22f;
        Color c = mix(tops[page], bottoms[page], s.v);
        const Color white{255, 255, 255};
        if (page == 0) {  // a lens
            c = mix(c, white, disc(px, py, cx, cy, r));
            c = mix(c, {60, 52, 56}, disc(px, py, cx, cy, r * 0.78f));
            c = mix(c, {90, 120, 170}, disc(px, py, cx, cy, r * 0.5f));
            c = mix(c, white, 0.8f * disc(px, py, cx - r * 0.18f, cy - r * 0.18f, r * 0.12f));
        } else if (page == 1) {  // three colour looks overlapping
            const Color looks[] = {{255, 120, 90}, {255, 210, 90}, {120, 200, 170}};
            for (int i = 0; i < 3; ++i) {
                const float angle = -1.5708f + i * 2.0944f;
                const float dx = std::cos(angle) * r * 0.45f, dy = std::sin(angle) * r * 0.45f;
                c = mix(c, looks[i], 0.75f * disc(px, py, cx + dx, cy + dy, r * 0.62f));
            }
        } else {  // something loved
            c = mix(c, white, heart(px, py, cx, cy, r));
        }
        // Page dots; the current one solid.
        for (int i = 0; i < 3; ++i) {
            const float dx = cx + (i - 1) * 16.0f;
            c = mix(c, white, (i == page ? 1.0f : 0.4f) * disc(px, py, dx, height - 60.0f, 3.5f));
        }
        return c;
    };
}

// A button face at point size: a rounded rectangle of the colour on a clear ground, with
// an arrow of the mark colour in the middle when one is given.
Recipe buttonFace(int width, int height, Color top, Color bottom, std::optional<Color> mark = std::nullopt) {
    return [=](const Spot& s) {
        Color c = mix(top, bottom, s.v);
        const float px = s.x + 0.5f, py = s.y + 0.5f;
        if (mark) {
            // a right-pointing triangle, 12 points wide, sampled 4 x 4 per pixel
            float inside = 0;
            for (int j = 0; j < 4; ++j) {
                for (int i = 0; i < 4; ++i) {
                    const float x = px - 0.375f + i * 0.25f - (width / 2.0f - 5);
                    const float y = py - 0.375f + j * 0.25f - height / 2.0f;
                    inside += (x >= 0 && std::abs(y) <= 8 - x * 8 / 12) ? 1.0f : 0.0f;
                }
            }
            c = mix(c, *mark, inside / 16);
        }
        c.a = 255 * roundedRect(px, py, 0.5f, 0.5f, width - 1.0f, height - 1.0f, height * 0.3f);
        return c;
    };
}

struct Output {
    std::string name;
    enum Kind { Jpeg, Png } kind;
};

struct Job {
    std::vector<Output> outputs;
    int width, height, channels;
    Recipe recipe;
};

std::vector<Job> jobs() {
    constexpr int kSize = 640;
    const auto jpeg = Output::Jpeg;
    const auto png = Output::Png;
    std::vector<Job> list;

    // 1977 look, blended in lighten: a faded rose lift with warm light leaks.
    list.push_back({{{"m1977.jpg", jpeg}}, kSize, kSize, 3, [](const Spot& s) {
                        Color c = Color{70, 40, 58} + Color{185, 140, 110} * glow(s, 0.92f, 0.08f, 0.12f) +
                                  Color{150, 90, 100} * (0.6f * glow(s, 0.05f, 0.95f, 0.08f));
                        return grain(c, s, 1977, 6);
                    }});
    // Noon look, blended in darken (stretched): warm light with darker warm corners.
    list.push_back({{{"cnm.JPG", jpeg}}, kSize, kSize, 3, [](const Spot& s) {
                        Color c = mix({255, 246, 222}, {196, 160, 120}, smoothstep(0.35f, 1.05f, s.d));
                        return grain(c + Color{0, -6 * s.v, -18 * s.v}, s, 1030, 4);
                    }});

    // Colour-fever textures: what counts is where they are opaque.
    list.push_back({{{"fire.png", png}}, kSize, kSize, 4, [](const Spot& s) {
                        // flames rising from the bottom edge
                        const float n = fbm(s.u * 6, s.v * 4 - 0.3f, 4101, 5);
                        return flame((s.v - 0.3f) * 1.5f + (n - 0.5f) * 1.4f);
                    }});
    list.push_back({{{"fire2.png", png}}, kSize, kSize, 4, [](const Spot& s) {
                        // light leaks streaming in from the left edge
                        const float n = fbm(s.u * 1.5f, s.v * 7, 4102, 4);
                        return flame(std::exp(-s.u * 3.2f) * (0.4f + 1.2f * n));
                    }});
    list.push_back({{{"fire3.png", png}}, kSize, kSize, 4, [](const Spot& s) {
                        // bursts from the four corners, clear in the middle
                        const float n = fbm(s.u * 5, s.v * 5, 4103, 4);
                        return flame(smoothstep(0.45f, 1.0f, s.d) * (0.6f + 0.9f * n));
                    }});
    const auto discs = scatteredDiscs(28, 4104);
    list.push_back({{{"fire4.png", png}}, kSize, kSize, 4, [discs](const Spot& s) {
                        // soft out-of-focus lights
                        float heat = 0;
                        for (const Disc& disc : discs) {
                            const float dist = std::hypot(s.u - disc.u, s.v - disc.v);
                            heat += 1 - smoothstep(disc.radius * 0.7f, disc.radius, dist);
                        }
                        return flame(0.1f + 0.75f * std::min(heat, 1.0f) + 0.2f * fbm(s.u * 8, s.v * 8, 4105, 3));
                    }});

    // Red sun: a screen layer (black = untouched) and an overlay layer (grey = untouched).
    list.push_back({{{"redsun_screen.jpg", jpeg}, {"redsun_screen.png", png}}, kSize, kSize, 3,
                    [](const Spot& s) {
                        Color c = Color{255, 130, 50} * (0.95f * glow(s, 0.8f, 0.2f, 0.09f)) +
                                  Color{40, 12, 0} * (0.5f * (1 - s.v));
                        return grain(c, s, 2801, 3);
                    }});
    list.push_back({{{"redsun_overly.jpg", jpeg}, {"redsun_overly.png", png}}, kSize, kSize, 3,
                    [](const Spot& s) {
                        Color c = mix({168, 132, 104}, {120, 104, 116}, s.v);
                        return grain(c + Color{-30, -30, -30} * smoothstep(0.5f, 1.1f, s.d), s, 2802, 3);
                    }});
    // Grand bleu: two overlay layers, blue at top and bottom, and a dark blue vignette.
    list.push_back({{{"grandbleu_tb.jpg", jpeg}, {"grandbleu_tb.png", png}}, kSize, kSize, 3,
                    [](const Spot& s) {
                        const float edge = std::pow(std::abs(s.v - 0.5f) * 2, 1.3f);
                        return grain(mix({128, 134, 150}, {62, 92, 150}, edge), s, 2901, 3);
                    }});
    list.push_back({{{"grandbleu_m.jpg", jpeg}, {"grandbleu_m.png", png}}, kSize, kSize, 3,
                    vignette({150, 152, 166}, {70, 84, 118}, 0.2f, 1.0f, 2902, 3)});
    // Vivid: a warm overlay vignette.
    list.push_back({{{"vivo_mask.jpg", jpeg}}, kSize, kSize, 3,
                    vignette({156, 142, 124}, {104, 100, 112}, 0.1f, 1.0f, 3401, 3)});
    // Pro: multiply, white over the middle of the photo.
    list.push_back({{{"pro_mask.png", png}}, kSize, kSize, 3,
                    vignette({255, 255, 255}, {150, 140, 132}, 0.45f, 1.1f, 4901, 2)});
    // Pure white: an airy overlay, used at its own size.
    list.push_back({{{"pure_white.jpg", jpeg}}, kSize, kSize, 3,
                    vignette({176, 174, 170}, {134, 134, 136}, 0.0f, 1.0f, 4001, 2)});
    // Simple elegant, own size: a dim screen light from the top left and a colour-burn tone.
    list.push_back({{{"simple_elegant1.jpg", jpeg}}, kSize, kSize, 3, [](const Spot& s) {
                        return grain(Color{8, 14, 18} + Color{96, 110, 96} * glow(s, 0.1f, 0.05f, 0.18f), s, 4111,
                                     2);
                    }});
    list.push_back({{{"simple_elegant2.jpg", jpeg}}, kSize, kSize, 3,
                    vignette({246, 238, 222}, {190, 176, 160}, 0.3f, 1.1f, 4112, 2)});
    // Trudirect: a cool screen haze with a light streak, and an overlay vignette.
    list.push_back({{{"tru_mask1.jpg", jpeg}}, kSize, kSize, 3, [](const Spot& s) {
                        const float band = s.u - 0.6f * s.v - 0.55f;
                        Color c = Color{36, 58, 92} * ((1 - s.v) * (1 - s.v)) +
                                  Color{60, 50, 30} * std::exp(-band * band / 0.004f);
                        return grain(c, s, 4201, 3);
                    }});
    list.push_back({{{"tru_mask2.jpg", jpeg}}, kSize, kSize, 3,
                    vignette({136, 130, 124}, {72, 70, 78}, 0.25f, 1.05f, 4202, 3)});
    // Dark green: handed to the look, which does not blend it.
    list.push_back({{{"darkg_mask.jpg", jpeg}}, kSize, kSize, 3,
                    vignette({64, 96, 66}, {12, 32, 22}, 0.0f, 1.0f, 4301, 3)});
    // Lomo: laid over the photo in normal mode, so only the corners darken it.
    list.push_back({{{"lomo_mask.png", png}}, kSize, kSize, 4, [](const Spot& s) {
                        Color c{14, 8, 22, 215 * smoothstep(0.42f, 1.0f, s.d)};
                        return c;
                    }});
    // Pink world: a multiply tint (white middle) and a screen glow from the bottom left.
    list.push_back({{{"pink_mask1.jpg", jpeg}}, kSize, kSize, 3,
                    vignette({255, 250, 250}, {240, 190, 206}, 0.3f, 1.1f, 5201, 2)});
    list.push_back({{{"pink_mask2.jpg", jpeg}}, kSize, kSize, 3, [](const Spot& s) {
                        return grain(Color{128, 54, 86} * glow(s, 0.15f, 0.85f, 0.2f), s, 5202, 3);
                    }});
    // Split: a colour-dodge streak across the diagonal and a screen haze from the top right.
    list.push_back({{{"split_mask1.jpg", jpeg}}, kSize, kSize, 3, [](const Spot& s) {
                        const float band = s.u + s.v - 1.0f;
                        return grain(Color{70, 48, 30} * std::exp(-band * band / 0.03f), s, 5301, 3);
                    }});
    list.push_back({{{"split_mask2.jpg", jpeg}}, kSize, kSize, 3, [](const Spot& s) {
                        return grain(Color{60, 90, 120} * glow(s, 0.9f, 0.1f, 0.25f), s, 5302, 3);
                    }});
    // The guide: three pages for each screen height, and the button on the last page.
    for (int page = 0; page < 3; ++page) {
        const std::string n = std::to_string(page + 1);
        list.push_back({{{"guide" + n + ".jpg", jpeg}}, 320, 480, 3, guidePage(page, 320, 480)});
        list.push_back({{{"guide" + n + "-I5.jpg", jpeg}}, 320, 568, 3, guidePage(page, 320, 568)});
    }
    list.push_back({{{"guideBtn.png", png}, {"guideBtn-i5.png", png}}, 104, 34, 4,
                    buttonFace(104, 34, {255, 255, 255}, {242, 236, 226}, Color{199, 44, 48})});
    list.push_back({{{"guideBtn_over.png", png}, {"guideBtn_over-i5.png", png}}, 104, 34, 4,
                    buttonFace(104, 34, {236, 226, 212}, {220, 206, 190}, Color{150, 24, 28})});
    // The About page: its background and the web-site button.
    list.push_back({{{"introduction_bg.png", png}}, 320, 430, 4, [](const Spot& s) {
                        Color c{254, 253, 248};  // the page colour, so the picture has no edge
                        // the app's mark: a red tile holding a lens and a steam curl
                        const float px = s.x + 0.5f, py = s.y + 0.5f;
                        c = mix(c, {199, 44, 48}, roundedRect(px, py, 116, 44, 88, 88, 20));
                        c = mix(c, {254, 253, 248}, disc(px, py, 160, 92, 26));
                        c = mix(c, {60, 52, 56}, disc(px, py, 160, 92, 18));
                        c = mix(c, {254, 253, 248}, 0.85f * disc(px, py, 154, 86, 5));
                        c = mix(c, {254, 253, 248}, disc(px, py, 189, 59, 5));
                        return c;
                    }});
    // The right arrow of settings and list rows: a grey chevron, 5 x 8 points.
    list.push_back({{{"cellRightArrow.png", png}}, 5, 8, 4, [](const Spot& s) {
                        const float px = s.x + 0.5f, py = s.y + 0.5f;
                        // distance from the two strokes (0.5, 0.5)-(4.5, 4)-(0.5, 7.5)
                        const float d = std::abs(px - 0.5f - (py <= 4 ? py - 0.5f : 7.5f - py) * 4 / 3.5f) * 0.66f;
                        Color c{153, 153, 153};
                        c.a = 255 * clamp01(1.3f - d);
                        return c;
                    }});
    list.push_back({{{"visitVexa.png", png}}, 150, 36, 4, buttonFace(150, 36, {214, 64, 60}, {190, 40, 44})});
    list.push_back({{{"visitVexaClick.png", png}}, 150, 36, 4, buttonFace(150, 36, {170, 30, 34}, {150, 24, 28})});
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: resgen_pictures OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "resgen_pictures: cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
        return 1;
    }
    for (const Job& job : jobs()) {
        const resgen::Picture picture = draw(job.width, job.height, job.channels, job.recipe);
        for (const Output& output : job.outputs) {
            const std::string path = (folder / output.name).string();
            const bool ok = output.kind == Output::Png ? resgen::writePng(path, picture)
                                                       : resgen::writeJpeg(path, picture, 90);
            if (!ok) return 1;
        }
    }
    const std::vector<resgen::NamedPicture> interface = resgen::interfacePictures();
    if (interface.empty()) return 1;
    for (const resgen::NamedPicture& item : interface) {
        const std::string path = (folder / item.name).string();
        // A picture with clear parts stays PNG under a ".jpg" name: readers tell by the bytes.
        const bool jpeg = item.name.size() > 4 && item.name.compare(item.name.size() - 4, 4, ".jpg") == 0 &&
                          item.picture.channels == 3;
        const bool ok = jpeg ? resgen::writeJpeg(path, item.picture, 92) : resgen::writePng(path, item.picture);
        if (!ok) return 1;
    }
    return 0;
}
