// The pipeline's dispatch: the key table, the lomo draw, the animated overlay and the
// opacity mix, with the class-wide state they share.
#include "Classes/CameraNew/model/dealImagePart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <random>
#include <set>

#include "Classes/CameraNew/model/dealImagePartInternal.h"
#include "VexaImage/face/ImageBorder.h"
#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/OpacityMix.h"

namespace deal_image_part {

namespace {

// Guards the lomo flag table, the overlay frame counter, the random source and the
// record of keys whose look failed.
std::mutex& classLock() {
    // The lock is allocated once and never freed, so it stays usable even during destruction of
    // static objects at exit.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// `lomoSlots` holds the lomo flags plus one that have not yet been drawn in this round, with 0
// marking one already used. `random`, when set, takes the place of `engine`. `failedKeys` holds
// the keys whose failure has already been logged.
struct ClassState {
    std::array<int, 4> lomoSlots{1, 2, 3, 4};
    int overlayCounter = 0;
    dealImagePart::RandomSource random;
    std::mt19937 engine{std::random_device{}()};
    std::set<std::string> failedKeys;
};

ClassState& state() {
    static ClassState* s = new ClassState;  // lives for the process, as the class's state does
    return *s;
}

// The caller must hold `classLock`. Any upper of 1 or less gives 0. A custom source's out-of-range
// answer becomes 0: for example, 7 for upper 4 yields 0.
int randomBelowLocked(int upper) {
    if (upper <= 1) return 0;
    ClassState& s = state();
    if (s.random) {
        int v = s.random(upper);
        return v < 0 || v >= upper ? 0 : v;
    }
    return std::uniform_int_distribution<int>(0, upper - 1)(s.engine);
}

}  // namespace

// Draws flags without replacement, so each of 0..3 comes out once per round of four. For example,
// slots {1,0,3,0} drawing index 2 return 2 and leave {1,0,0,0}. Once all four are zero, the next
// call refills the table.
int drawLomoFlag() {
    std::lock_guard lock(classLock());
    auto& slots = state().lomoSlots;
    if (slots == std::array<int, 4>{0, 0, 0, 0}) slots = {1, 2, 3, 4};
    int index = randomBelowLocked(4);
    while (slots[index] == 0) index = randomBelowLocked(4);
    int flag = slots[index] - 1;
    slots[index] = 0;
    return flag;
}

int randomBelow(int upper) {
    std::lock_guard lock(classLock());
    return randomBelowLocked(upper);
}

int overlayCounter() {
    std::lock_guard lock(classLock());
    return state().overlayCounter;
}

void resetOverlayCounter() {
    std::lock_guard lock(classLock());
    state().overlayCounter = 0;
}

void advanceOverlayCounter() {
    std::lock_guard lock(classLock());
    ++state().overlayCounter;
}

// The blur's arguments come from the picture's size: a 600 x 400 picture passes 600, 400, 300, 200
// and 200. The picture must not be null.
kit::ImagePtr zoomBlur(const kit::ImagePtr& p) {
    const kit::Size s = p->size();
    const int w = int(s.width), h = int(s.height);
    return ImageFilter::zoomMotionBlur(p, 0, 0, w, h, w / 2, h / 2, w / 3, 1, 0);
}

// Each call uses up one lomo flag from the current round.
kit::ImagePtr lomoDraw(const kit::ImagePtr& p) { return ImageFilter::lomo4(p, drawLomoFlag()); }

namespace {

// True only the first time a key is inserted, so the warning in `applyLook` is logged once per key
// per process.
bool firstFailure(const std::string& key) {
    std::lock_guard lock(classLock());
    return state().failedKeys.insert(key).second;
}

// --- the key table

const kit::Size k640{640, 640};

// Reads the bundle file by its path through `Image::fromFile` and gives nullptr when the file is
// absent. `named` goes through `loadBundle` instead.
kit::ImagePtr fire(const char* name) {
    auto path = bundleFile(name);
    return path ? kit::Image::fromFile(*path) : nullptr;
}

kit::ImagePtr named(const char* name) { return loadBundle(name); }

// Rows with `withOpacityOnly` are hidden from `Table::WithoutOpacity`. Only "beauty_smart.jpg" and
// "beauty_huali.jpg" set it.
struct LookRow {
    const char* key;
    Look look;
    bool withOpacityOnly;
};

// Keys compare exactly; the first equal key decides.
const LookRow kLooks[] = {
    {"beauty_LomoFi.jpg", [](const kit::ImagePtr& p) { return ImageFilter::LomoFi(p, k640); }, false},
    {"beauty_f1997.jpg", [](const kit::ImagePtr& p) { return ImageFilter::f1977(p, k640); }, false},
    {"beauty_Studio.jpg", [](const kit::ImagePtr& p) { return ImageFilter::studio(p, k640); }, false},
    {"beauty_xProII.jpg", [](const kit::ImagePtr& p) { return ImageFilter::xProIIFilter(p, k640); }, false},
    {"beauty_Color_CerbbeanNoon.jpg", [](const kit::ImagePtr& p) { return ImageFilter::cerbbeanNoon(p, k640); },
     false},
    {"beauty_Polariod_lightGreen.jpg", [](const kit::ImagePtr& p) { return ImageFilter::polaroid_g(p, k640); },
     false},
    {"beauty_Polariod_lightYellow.jpg", [](const kit::ImagePtr& p) { return ImageFilter::polaroid_y(p, k640); },
     false},
    {"beauty_serious_red.jpg", [](const kit::ImagePtr& p) { return ImageFilter::colorFeverRed(p, fire("fire.png")); },
     false},
    {"beauty_serious_yellow.jpg",
     [](const kit::ImagePtr& p) { return ImageFilter::colorFeverYellow(p, fire("fire.png")); }, false},
    {"beauty_sketch.jpg", [](const kit::ImagePtr& p) { return ImageFilter::sketch(p, k640); }, false},
    {"beauty_turnAround.jpg",
     [](const kit::ImagePtr& p) { return ImageFilter::colorFeverRed3(p, fire("fire2.png")); }, false},
    {"beauty_oldAndWhite.jpg",
     [](const kit::ImagePtr& p) { return ImageFilter::colorFeverGray(p, fire("fire.png")); }, false},
    {"beauty_overFlowLight.jpg",
     [](const kit::ImagePtr& p) { return ImageFilter::colorFeverRed2(p, fire("fire3.png")); }, false},
    {"beauty_oldTimer.jpg", [](const kit::ImagePtr& p) { return ImageFilter::colorFeverGreen(p, fire("fire.png")); },
     false},
    {"beauty_greenIntoImage.jpg",
     [](const kit::ImagePtr& p) { return ImageFilter::colorFeverGreen2(p, fire("fire4.png")); }, false},
    {"beauty_sun.jpg", ImageFilter::addSunset, false},
    {"beauty_viderOver.jpg",
     [](const kit::ImagePtr& p) { return ImageFilter::colorFeverYellow2(p, fire("fire.png")); }, false},
    {"kandrel_sp_effect_holiday.jpg", ImageFilter::toaster, false},
    {"kandrel_sp_effect_whitening.jpg", ImageFilter::moreBeauteDefault, false},
    {"gif_beauty_chuanyue.jpg", zoomBlur, false},
    {"kandrel_sp_effect_lomo4.png", lomoDraw, false},
    {"kandrel_sp_effect_lomo2.png", lomoDraw, false},
    {"beauty_HDRBreak.jpg", ImageFilter::HDRDarkenBlue, false},
    {"beauty_HDRRed.jpg", ImageFilter::HDRRed, false},
    {"beauty_foodColor.jpg", ImageFilter::foodColor, false},
    {"beauty_magicPurple.jpg", ImageFilter::magickPurple, false},
    {"beauty_HDRSerious.jpg", ImageFilter::HDR, false},
    {"beauty_redsunmask.jpg",
     [](const kit::ImagePtr& p) {
         return ImageFilter::redsun(p, named("redsun_screen.jpg"), named("redsun_overly.jpg"));
     },
     false},
    {"beauty_grandbleu.jpg",
     [](const kit::ImagePtr& p) {
         return ImageFilter::grandBleu(p, named("grandbleu_tb.jpg"), named("grandbleu_m.jpg"));
     },
     false},
    {"beauty_scratches.jpg", ImageFilter::scratches, false},
    {"beauty_brannan.jpg", ImageFilter::Brannan, false},
    {"beauty_HDR.jpg", ImageFilter::portraitHDR, false},
    {"beauty_smart.jpg",
     [](const kit::ImagePtr& p) { return ImageUtil::changeBrightnessContrastSaturation2(p, 18, 12, 8.0f, 46); },
     true},
    {"beauty_huali.jpg",
     [](const kit::ImagePtr& p) {
         kit::ImagePtr vivid = ImageFilter::vivo(p, named("vivo_mask.jpg"));
         return ImageFilter::pro(vivid, named("pro_mask.png"));
     },
     true},
    {"beauty_foodColor2.jpg",
     [](const kit::ImagePtr& p) { return ImageUtil::changeBrightnessContrastSaturation2(p, 18, 12, 8.653846f, 46); },
     false},
    {"beauty_nash.jpg", ImageFilter::nash, false},
    {"beauty_vale.jpg", ImageFilter::vale, false},
    {"beauty_walden.jpg", ImageFilter::walden, false},
    {"beauty_amaro.jpg", ImageFilter::amaro, false},
    {"beauty_purewhite.jpg", [](const kit::ImagePtr& p) { return ImageFilter::pureWhite(p, named("pure_white.jpg")); },
     false},
    {"beauty_simpleelegant.jpg",
     [](const kit::ImagePtr& p) {
         return ImageFilter::simpleElegant(p, named("simple_elegant1.jpg"), named("simple_elegant2.jpg"));
     },
     false},
    {"beauty_trudirect.jpg",
     [](const kit::ImagePtr& p) { return ImageFilter::trudirect(p, named("tru_mask1.jpg"), named("tru_mask2.jpg")); },
     false},
    {"beauty_darkgreen.jpg", [](const kit::ImagePtr& p) { return ImageFilter::darkGreen(p, named("darkg_mask.jpg")); },
     false},
    {"beauty_brightGreen.jpg", ImageFilter::brightGreen, false},
    {"beauty_lightengreen2.jpg", ImageFilter::lightengreen2, false},
    {"beauty_wbFilm.jpg", ImageFilter::wbFilm, false},
    {"beauty_lightengreen.jpg", ImageFilter::lightengreen, false},
    {"beauty_gradientBlue.jpg", ImageFilter::gradientBlue, false},
    {"beauty_pro.jpg", [](const kit::ImagePtr& p) { return ImageFilter::pro(p, named("pro_mask.png")); }, false},
    {"beauty_simpleElegant3.jpg", ImageFilter::simpleElegant3, false},
    {"beauty_lomo2.jpg", [](const kit::ImagePtr& p) { return ImageFilter::lomo2(p, named("lomo_mask.png")); }, false},
    {"beauty_pinkWorld.jpg",
     [](const kit::ImagePtr& p) {
         return ImageFilter::pinkWorld(p, named("pink_mask1.jpg"), named("pink_mask2.jpg"));
     },
     false},
    {"beauty_split.jpg",
     [](const kit::ImagePtr& p) { return ImageFilter::split(p, named("split_mask1.jpg"), named("split_mask2.jpg")); },
     false},
    {"beauty_country.jpg", ImageFilter::country, false},
};

// An opacity-only match under `WithoutOpacity` returns nullptr at once, without scanning later
// rows.
const LookRow* findLook(const std::string& key, dealImagePart::Table table) {
    for (const LookRow& row : kLooks) {
        if (key != row.key) continue;
        if (row.withOpacityOnly && table == dealImagePart::Table::WithoutOpacity) return nullptr;
        return &row;
    }
    return nullptr;
}

// `rfind` at position 0 tests whether the key starts with "gif".
bool isOverlayKey(const std::string& key) { return key.rfind("gif", 0) == 0; }

bool endsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// For example, width 330, counter 2, key "gif_x.jpg" and a 4:3 landscape picture give
// "330_2Rgif_x.png". Keys not ending in "jpg" are appended unchanged.
std::string overlayName(int width, int counter, const std::string& key, bool landscape43) {
    std::string head = std::to_string(width) + "_" + std::to_string(counter) + (landscape43 ? "R" : "");
    if (endsWith(key, "jpg")) return head + key.substr(0, key.size() - 3) + "png";
    return head + key;
}

bool overlayExists(const std::string& name) { return materialFile(name) || bundleFile(name); }

// One frame of an animated overlay over the base picture; the counter moves on by one.
kit::ImagePtr animatedOverlay(const kit::ImagePtr& photo, const std::string& key, kit::ImagePtr& base) {
    const kit::Size size = photo->size();
    // Pictures wider than 250 use the 330 overlay set; all others use the 165 set.
    const int width = size.width > 250 ? 330 : 165;
    base = photo;
    if (key == "gif_oldMovie.jpg") {
        if (kit::ImagePtr film = ImageFilter::oldFilm(photo)) base = film;
    }
    const bool landscape43 = dealImagePart::aspectCode(size.width, size.height) == 43;
    std::string name = overlayName(width, overlayCounter(), key, landscape43);
    // When no frame exists for the current counter, the sequence wraps to frame 0. For example,
    // with frames 0..4 and a counter of 5, frame 0 is used and the counter then advances to 1.
    if (!overlayExists(name)) {
        resetOverlayCounter();
        name = overlayName(width, 0, key, landscape43);
    }
    kit::ImagePtr overlay;
    // A material-folder overlay is preferred over the bundle one. If neither loads, a null overlay
    // and a size of 0 x 0 are passed on.
    if (auto path = materialFile(name)) overlay = loadMaterial(*path);
    else overlay = loadBundle(name);
    kit::ImagePtr result =
        ImageBorder::addBlackBackgroundFixedBorder(base, overlay, overlay ? overlay->size() : kit::Size{0, 0});
    // The counter advances after every frame drawn, including a wrapped one.
    advanceOverlayCounter();
    return result;
}

// The look of the key on the photo; `base` becomes the picture the mix goes over.
kit::ImagePtr applyLook(const kit::ImagePtr& photo, const std::string& key, dealImagePart::Table table,
                        kit::ImagePtr& base) {
    // `base` is the photo itself, except for the old-movie overlay, which may replace it with the
    // filmed picture.
    base = photo;
    kit::ImagePtr result;
    if (const LookRow* row = findLook(key, table)) {
        result = row->look(photo);
        if (!result && firstFailure(key)) kit::Log::warning("the look of \"" + key + "\" gave nothing; the photo stays");
    } else if (isOverlayKey(key)) {
        result = animatedOverlay(photo, key, base);
    }
    // A key with no look, or a look that returned null, leaves the photo itself as the result.
    return result ? result : photo;
}

}  // namespace

}  // namespace deal_image_part

using namespace deal_image_part;

// An empty source makes `randomBelowLocked` fall back to the engine, because the function's test
// is false.
void dealImagePart::setRandomSource(RandomSource source) {
    std::lock_guard lock(classLock());
    state().random = std::move(source);
}

void dealImagePart::initIndex() {
    std::lock_guard lock(classLock());
    state().lomoSlots = {1, 2, 3, 4};
}

void dealImagePart::initGifCount() { resetOverlayCounter(); }

int dealImagePart::overlayFrameCounter() { return overlayCounter(); }

bool dealImagePart::hasLook(const std::string& key, Table table) {
    // The overlay rule covers only "gif" keys that appear in no row of the full table. A "gif" key
    // that does have a row, such as "gif_beauty_chuanyue.jpg", is decided by that row alone.
    return findLook(key, table) != nullptr || (isOverlayKey(key) && !findLook(key, Table::WithOpacity));
}

kit::ImagePtr dealImagePart::afterDealImageWithSpecialColorFrame(const kit::ImagePtr& photo, const std::string&,
                                                                 const std::string& color, const std::string& frame,
                                                                 float alpha) {
    char line[64];
    // `snprintf` limits the alpha text to the 64-byte buffer.
    std::snprintf(line, sizeof line, " alpha :%f", alpha);
    kit::Log::debug("colorIndex : " + color + line);
    if (!photo) return nullptr;
    kit::ImagePtr base;
    kit::ImagePtr result = applyLook(photo, color, Table::WithOpacity, base);
    // The "none" key skips the mix. A failed mix falls back to the unprocessed photo, not to the
    // look.
    if (color != kNoEffect) {
        kit::ImagePtr mixed = get_image_by_alpha(&alpha, result, base);
        result = mixed ? mixed : photo;
    }
    // The frame is sized from the original photo, not from the look's result.
    return frameStep(result, frame, photo->size());
}

kit::ImagePtr dealImagePart::afterDealImageWithSpecialColorFrame(const kit::ImagePtr& photo, const std::string&,
                                                                 const std::string& color, const std::string& frame) {
    if (!photo) return nullptr;
    kit::ImagePtr base;
    // There is no mix here: the result is the look, or the photo when there is no look.
    kit::ImagePtr result = applyLook(photo, color, Table::WithoutOpacity, base);
    return frameStep(result, frame, photo->size());
}

namespace deal_image_part {
namespace {

// True when the picture lands on a w x h canvas pixel for pixel, opaque and in the canvas's
// own format: drawn last at full opacity it leaves exactly its own bytes, so the canvas
// would only copy it.
bool coversCanvasExactly(const kit::Image& img, int w, int h) {
    // Any orientation other than Up, any scale other than 1, or any pixel size other than w x h
    // rules out the shortcut.
    if (img.orientation() != kit::ImageOrientation::Up || img.scale() != 1.0 || img.pixelWidth() != w ||
        img.pixelHeight() != h)
        return false;
    kit::PixelFormat canvas;
    canvas.bytesPerRow = size_t(w) * 4;
    // The format must equal a default `PixelFormat` with rows of w * 4 bytes, and the buffer must
    // hold all h rows.
    if (!(img.format() == canvas) || img.byteCount() < canvas.bytesPerRow * size_t(h)) return false;
    const uint8_t* p = img.bytes();
    const size_t n = canvas.bytesPerRow * size_t(h);
    unsigned all = 255;
    // ANDs every fourth byte, starting at index 3, into `all`. A single byte of 254 drops the
    // result below 255.
    for (size_t i = 3; i < n; i += 4) all &= p[i];
    return all == 255;
}

}  // namespace
}  // namespace deal_image_part

kit::ImagePtr dealImagePart::get_image_by_alpha(const float* alpha, const kit::ImagePtr& des,
                                                const kit::ImagePtr& src) {
    if (!alpha || !des || !src) return nullptr;
    // A canvas the size of src holding src and, above it at the opacity, des; both fill it.
    const kit::Size size = src->size();
    // The editor's usual cases: at full opacity an opaque look of the photo's size covers
    // everything below it, and at none only src is drawn. The canvas would hand back the
    // same bytes.
    const int w = int(std::ceil(size.width)), h = int(std::ceil(size.height));
    // The shortcuts apply only to whole-number sizes. A width of 640.5 rounds up to 641, fails
    // this test, and always gets a new canvas.
    if (size.width == w && size.height == h) {
        // The input is returned as it is, with no new image made.
        if (double(*alpha) >= 1.0 && coversCanvasExactly(*des, w, h)) return des;
        if (double(*alpha) <= 0.01 && coversCanvasExactly(*src, w, h)) return src;
    }
    // Both drawn pixel for pixel: the canvas's bytes in one pass (des not drawn at all where
    // the view renderer would skip it).
    const double opacity = std::clamp(double(*alpha), 0.0, 1.0);
    // The opacity is clamped to 0..1, and any value of 0.01 or less counts as 0. When `mixedOver`
    // gives nothing, the view-like canvas draw is used instead.
    if (kit::ImagePtr mixed = kit::mixedOver(src, des, opacity <= 0.01 ? 0.0 : opacity)) return mixed;
    auto ctx = viewCanvas(size);
    if (!ctx) return nullptr;
    const kit::Rect whole(0, 0, size.width, size.height);
    drawImageViewLike(*ctx, whole, src);
    // The canvas path passes `*alpha` as given, without the clamp applied above.
    drawImageViewLike(*ctx, whole, des, *alpha);
    return ctx->makeImage();
}

double dealImagePart::return_color_toumin(const std::string& key) {
    // No flow fills the default opacity table.
    kit::Log::debug("default opacities: {}");
    (void)key;
    // The key is ignored: every key gets 1.0.
    return 1.0;
}
