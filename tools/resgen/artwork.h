#pragma once
// Illustrations shared by the bundle's generators and the demo service: the decoration
// tool's stickers, photo frames, dishes, app icons and banners. Cairo paths and the one
// installed font only, so every run draws the same bytes.
#include <functional>
#include <optional>
#include <string>

#include "tools/resgen/paint.h"
#include "tools/resgen/picture_io.h"

namespace resgen {

// Draws on a clear surface of the pixel size; straight RGBA, or RGB laid on `ground` when
// opaque. Nothing when the surface cannot be made or the painter fails.
using Painter = std::function<bool(cairo_t*)>;
std::optional<Picture> paintPicture(int width, int height, bool opaque, const Painter& painter,
                                    Rgb ground = {254, 253, 248});

// Text in the app's font in a box, centred (or left-aligned) across and centred by its ink
// down; lines break inside the box. False when nothing could be laid out.
bool drawText(cairo_t* cr, const std::string& text, double pixelSize, bool bold, Rgb color, double x, double y,
              double w, double h, bool leftAligned = false, double lineSpacing = 1.0);

// The decoration tool's four kinds. Each sticker fills a square of `side` pixels and leaves
// its surroundings clear. `variant` picks the motif (any number; it wraps); the caption is
// what words and posters say, and an optional mark on smoke.
enum class StickerKind { Smoke, Cartoon, Words, Poster };
bool drawSticker(cairo_t* cr, double side, StickerKind kind, int variant, const std::string& caption);

// A sticker's thumbnail: the sticker on a square tile of `side` pixels, steam on a dark one
// (where white shows), the rest on a light one.
bool drawStickerTile(cairo_t* cr, double side, StickerKind kind, int variant, const std::string& caption);

// A photo frame's border round a width x height picture, the middle left clear.
enum class FrameStyle { Wood, Lace, Film, Gold, Bamboo, Tile, Paper, Dots, Grid, Ribbon, Night };
void drawFrameBorder(cairo_t* cr, double width, double height, FrameStyle style);

// A dish seen from above on a plate of radius r; `variant` picks the food.
void drawDish(cairo_t* cr, double cx, double cy, double r, int variant);

// A table top with a dish on it filling the box: the stand-in photo under frame thumbnails.
void drawTablePhoto(cairo_t* cr, double width, double height, int variant);

// An app icon: a rounded square of `side` pixels with a white glyph; `variant` picks it.
void drawAppIcon(cairo_t* cr, double side, int variant);

// A banner or poster: a warm ground, a dish, the title and a smaller line.
bool drawBanner(cairo_t* cr, double width, double height, Rgb tint, const std::string& title,
                const std::string& line, int variant);

}  // namespace resgen
