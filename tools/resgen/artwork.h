#pragma once
// Illustrations shared by the bundle's generators and the demo service: the decoration
// tool's stickers, photo frames, dishes, app icons and banners. Cairo paths and the one
// installed font only, so every run draws the same bytes.
#include <cstdint>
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

// A five-pointed star's path, pointing up, with its outer and inner radii; not filled.
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner);
// An ellipse as a new sub-path, turned by angle (radians) about its centre.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, double angle = 0);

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

// A dish seen from above on a plate of radius r; `variant` picks the food (noodles, salad,
// braised pork on rice, cake, dumplings, skewers, spicy tofu, sushi, steamed buns, fish,
// fried rice; it wraps) and nudges its arrangement.
constexpr int kDishKinds = 11;
void drawDish(cairo_t* cr, double cx, double cy, double r, int variant);
// The food of the dishes from the fifth on, in a circle of radius f, without the plate.
void drawMoreFood(cairo_t* cr, double cx, double cy, double f, int kind, int variant);

// A phone photo of a meal filling the box: a table top (wood, cloth or stone), the dish of
// kind `dish`, chopsticks, and what the seed adds beside it (a cup, a side dish).
void drawMealPhoto(cairo_t* cr, double width, double height, int dish, uint32_t seed);

// One frame of a looping animation: steam rising over a bowl of noodles, or over a sizzling
// iron plate with popping oil. `frame` of `frames` makes one cycle.
void drawSteamFrame(cairo_t* cr, double width, double height, int frame, int frames, bool sizzling);

// A coupon card: a notched ticket with a dish, the title, and the offer on its tear-off stub.
bool drawCouponCard(cairo_t* cr, double width, double height, int variant, const std::string& title,
                    const std::string& offer);

// A member's head and shoulders on a square of `side`; the seed picks the hair, skin, shirt,
// background, glasses and smile, so one member always looks the same.
void drawPortrait(cairo_t* cr, double side, uint32_t seed);

// The cover of a featured topic, one scene for each kind of topic.
enum class TopicScene { Popular, Weekend, OldShop, Date, LateNight, Family, Coffee };
bool drawTopicCover(cairo_t* cr, double width, double height, TopicScene scene, uint32_t seed);

// A plain pictogram in `ink` inside a `size` square centred on (cx, cy); `hollow` fills its
// holes (the ground it sits on).
enum class Pictogram { Speech, Star, Gear, Crown, MapPin, Compass, ChefHat, Camera, Magnifier, Notebook };
void drawPictogram(cairo_t* cr, double cx, double cy, double size, Pictogram p, Rgb ink, Rgb hollow);

// A table top with a dish on it filling the box: the stand-in photo under frame thumbnails.
void drawTablePhoto(cairo_t* cr, double width, double height, int variant);

// An app icon: a rounded square of `side` pixels with a white glyph; `variant` picks it.
void drawAppIcon(cairo_t* cr, double side, int variant);

// A banner or poster: a warm ground, a dish, the title and a smaller line.
bool drawBanner(cairo_t* cr, double width, double height, Rgb tint, const std::string& title,
                const std::string& line, int variant);

}  // namespace resgen
