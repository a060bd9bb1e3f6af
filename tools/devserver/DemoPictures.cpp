/*
 * Turns cairo drawings from the resgen artwork into PNG, JPEG or looping GIF bytes, plus the
 * name-based seeds those drawings use. All painting goes through paintAlone's single process-wide
 * lock. paintRgba widens opaque three-byte pixels to RGBA, which paintJpeg encodes and paintGif
 * quantises. paintGif builds one 256-colour palette shared by all frames and streams the file into
 * a string through giflib. An empty result marks any failure.
 */
#include "tools/devserver/DemoPictures.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <map>
#include <mutex>

#include "kit/foundation/Digest.h"
#include "kit/graphics/Image.h"
#include "tools/resgen/artwork.h"

namespace razoz::devserver {

namespace {

// One picture at a time: cairo passes freed patterns and states between threads through pools
// whose atomics the thread checker cannot see, and the service's handlers run on many threads.
std::optional<resgen::Picture> paintAlone(int width, int height, bool opaque,
                                          const std::function<bool(cairo_t*)>& painter) {
    // A function-local static, so every caller in the process shares this one lock, and drawings
    // never overlap even across services.
    static std::mutex painting;
    std::lock_guard lock(painting);
    return resgen::paintPicture(width, height, opaque, painter);
}

}  // namespace

std::string paintPng(int width, int height, const std::function<bool(cairo_t*)>& painter) {
    auto picture = paintAlone(width, height, false, painter);
    if (!picture) return {};
    // A non-opaque picture is read as four bytes per pixel with alpha last, which bytesPerRow
    // states explicitly.
    kit::PixelFormat straight;
    straight.alpha = kit::AlphaInfo::Last;
    straight.bytesPerRow = size_t(width) * 4;
    auto image = kit::Image::create(width, height, straight, std::move(picture->pixels));
    auto png = image ? image->pngData() : std::nullopt;
    return png.value_or("");
}

std::vector<uint8_t> paintRgba(int width, int height, const std::function<bool(cairo_t*)>& painter) {
    auto picture = paintAlone(width, height, true, painter);
    if (!picture) return {};
    // An opaque picture holds three bytes per pixel; each one is copied into four bytes with alpha
    // 255, so a 2×2 picture grows from 12 to 16 bytes.
    std::vector<uint8_t> px(size_t(width) * size_t(height) * 4);
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i) {
        std::copy_n(&picture->pixels[i * 3], 3, &px[i * 4]);
        px[i * 4 + 3] = 255;
    }
    return px;
}

std::string paintJpeg(int width, int height, const std::function<bool(cairo_t*)>& painter) {
    auto px = paintRgba(width, height, painter);
    if (px.empty()) return {};
    auto image = kit::Image::createRGBA(width, height, std::move(px));
    // Quality 0.85. An Image that cannot be made or encoded gives an empty string, like a failed
    // drawing.
    auto jpeg = image ? image->jpegData(0.85) : std::nullopt;
    return jpeg.value_or("");
}

namespace {

// The 256 colours the frames use most (counted in 4-bit steps), so a drawing keeps its few
// flat colours exactly and the soft edges snap to their nearest.
std::vector<GifColorType> paletteOf(const std::vector<std::vector<uint8_t>>& frames) {
    // Keyed by the top four bits of each channel, so there are at most 4096 bins. (200,100,50)
    // falls in 12<<8 | 6<<4 | 3 = 3171.
    std::map<uint16_t, std::array<uint64_t, 4>> bins;  // sum r, g, b, count
    for (const auto& px : frames)
        for (size_t i = 0; i + 3 < px.size(); i += 4) {
            auto& b = bins[uint16_t((px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | (px[i + 2] >> 4))];
            b[0] += px[i], b[1] += px[i + 1], b[2] += px[i + 2], b[3] += 1;
        }
    std::vector<std::array<uint64_t, 4>> order;
    for (const auto& [key, b] : bins) order.push_back(b);
    // Most-used bins come first; the stable sort leaves ties in key order, so the palette is the
    // same on every run. Each entry is the mean colour of its bin, and black pads the palette to
    // 256.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a[3] > b[3]; });
    std::vector<GifColorType> palette;
    for (const auto& b : order) {
        if (palette.size() == 256) break;
        palette.push_back({uint8_t(b[0] / b[3]), uint8_t(b[1] / b[3]), uint8_t(b[2] / b[3])});
    }
    palette.resize(256, GifColorType{0, 0, 0});
    return palette;
}

}  // namespace

std::string paintGif(int width, int height, int frames, int hundredths,
                     const std::function<bool(cairo_t*, int)>& painter) {
    std::vector<std::vector<uint8_t>> drawn;
    for (int f = 0; f < frames; ++f) {
        // Frames are painted one after another through the shared lock. Any frame that fails ends
        // the whole GIF with an empty result.
        drawn.push_back(paintRgba(width, height, [&](cairo_t* cr) { return painter(cr, f); }));
        if (drawn.back().empty()) return {};
    }
    std::vector<GifColorType> colours = paletteOf(drawn);
    std::map<uint32_t, GifPixelType> nearest;  // by 5-bit colour
    // Maps a pixel to the palette entry nearest in a weighted distance (green 4, red 3, blue 2).
    // The result is cached by the 5-bit-per-channel cell, so the first pixel met in a cell decides
    // the index for every later pixel in that cell.
    auto index = [&](const uint8_t* p) {
        const uint32_t key = uint32_t(p[0] >> 3) << 10 | uint32_t(p[1] >> 3) << 5 | uint32_t(p[2] >> 3);
        auto it = nearest.find(key);
        if (it != nearest.end()) return it->second;
        int best = 0, bestDistance = 1 << 30;
        for (int i = 0; i < 256; ++i) {
            const int dr = colours[size_t(i)].Red - p[0], dg = colours[size_t(i)].Green - p[1], db = colours[size_t(i)].Blue - p[2];
            const int d = dr * dr * 3 + dg * dg * 4 + db * db * 2;
            if (d < bestDistance) bestDistance = d, best = i;
        }
        return nearest[key] = GifPixelType(best);
    };
    std::string out;
    int error = 0;
    // giflib hands each encoded chunk to the lambda, which appends it to out through UserData.
    GifFileType* gif = EGifOpen(
        &out,
        [](GifFileType* f, const GifByteType* bytes, int n) {
            static_cast<std::string*>(f->UserData)->append(reinterpret_cast<const char*>(bytes), size_t(n));
            return n;
        },
        &error);
    if (!gif) return {};
    EGifSetGifVersion(gif, true);  // the extensions need 89a
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    bool ok = map && EGifPutScreenDesc(gif, width, height, 8, 0, map) == GIF_OK;
    // NETSCAPE2.0 sub-block 1 with a loop count of 0, which viewers take as looping forever.
    unsigned char loop[] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
    std::vector<GifPixelType> row(size_t(width), 0);
    for (int f = 0; ok && f < frames; ++f) {
        // Graphics control block with the delay little-endian: 150 hundredths gives {0,150,0,0},
        // and 300 gives low 44, high 1.
        unsigned char control[4] = {0, uint8_t(hundredths & 0xff), uint8_t(hundredths >> 8), 0};
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < height; ++y) {
            for (int x = 0; x < width; ++x) row[size_t(x)] = index(&drawn[size_t(f)][(size_t(y) * size_t(width) + size_t(x)) * 4]);
            ok = EGifPutLine(gif, row.data(), width) == GIF_OK;
        }
    }
    // The map is freed and the file closed even after a failed step. The bytes are returned only
    // if every step and the close succeeded.
    if (map) GifFreeMapObject(map);
    if (EGifCloseFile(gif, &error) != GIF_OK || !ok) return {};
    return out;
}

uint32_t pictureSeed(std::string_view name) {
    // The first eight hex digits of the name's MD5, read as a 32-bit number, so one name always
    // gives one seed.
    return uint32_t(std::stoul(kit::Digest::md5Hex(name).substr(0, 8), nullptr, 16));
}

std::string mealJpeg(int width, int height, std::string_view name, int dish) {
    const uint32_t seed = pictureSeed(name);
    // Without an explicit dish, the seed chooses one of resgen's dish kinds, so a name always
    // shows the same dish.
    if (dish < 0) dish = int(seed % resgen::kDishKinds);
    return paintJpeg(width, height, [&](cairo_t* cr) {
        resgen::drawMealPhoto(cr, width, height, dish, seed);
        return true;
    });
}

// Both portrait forms seed from the member id alone, so JPEG and PNG show the same face.
std::string portraitJpeg(int side, std::string_view memberId) {
    return paintJpeg(side, side, [&](cairo_t* cr) {
        resgen::drawPortrait(cr, side, pictureSeed(memberId));
        return true;
    });
}

std::string portraitPng(int side, std::string_view memberId) {
    return paintPng(side, side, [&](cairo_t* cr) {
        resgen::drawPortrait(cr, side, pictureSeed(memberId));
        return true;
    });
}

}  // namespace razoz::devserver
