// The item-strip views' pipeline variants: an older key table without frames, a colour and
// frame dispatch at a size, frame-only and frame-picture operations reading the frame cache,
// and the collage pass. Keys and file names keep the spellings these variants always had.
#include <cmath>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/CameraNew/model/dealImagePartInternal.h"
#include "Classes/down_load_code/database_manager/DealImageDatabase.h"
#include "Classes/widgets/ImageUtilView.h"
#include "VexaImage/face/ImageBorder.h"
#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Files.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/View.h"

using namespace deal_image_part;

namespace {

// The size passed to the filters that take one.
const kit::Size k640{640, 640};
// When no ratio matches, paths use this code.
constexpr int kNoRatioCode = 169;

// Null when the bundle lacks the file.
kit::ImagePtr bundlePicture(const char* name) { return loadBundle(name); }

// The dispatches a row serves: the colour one only, or the colour-and-frame one as well.
enum class In { ColourOnly, Both };

// The key must equal a look's file name exactly for the look to be chosen.
struct Row {
    const char* key;
    Look look;
    In in;
};

// Rows shared by both tables.
kit::ImagePtr lomoFi(const kit::ImagePtr& p) { return ImageFilter::LomoFi(p, k640); }
kit::ImagePtr f1977(const kit::ImagePtr& p) { return ImageFilter::f1977(p, k640); }
kit::ImagePtr studio(const kit::ImagePtr& p) { return ImageFilter::studio(p, k640); }
kit::ImagePtr xPro(const kit::ImagePtr& p) { return ImageFilter::xProIIFilter(p, k640); }
kit::ImagePtr cerbbean(const kit::ImagePtr& p) { return ImageFilter::cerbbeanNoon(p, k640); }
kit::ImagePtr polaroidG(const kit::ImagePtr& p) { return ImageFilter::polaroid_g(p, k640); }
// The same fever filter family as the table's rows, with its own fire3.png overlay.
kit::ImagePtr feverRed2(const kit::ImagePtr& p) { return ImageFilter::colorFeverRed2(p, bundlePicture("fire3.png")); }
kit::ImagePtr redsun(const kit::ImagePtr& p) {
    return ImageFilter::redsun(p, bundlePicture("redsun_screen.png"), bundlePicture("redsun_overly.png"));
}
kit::ImagePtr grandBleu(const kit::ImagePtr& p) {
    return ImageFilter::grandBleu(p, bundlePicture("grandbleu_tb.png"), bundlePicture("grandbleu_m.png"));
}

// Colour dispatch; the first equal key decides. The colour-and-frame dispatch, applied to the
// sharpened photo, knows only the rows in both.
const Row kColours[] = {
    {"beauty_LomoFi.jpg", lomoFi, In::Both},
    {"beauty_f1997.jpg", f1977, In::Both},
    {"beauty_Studio.jpg", studio, In::Both},
    {"beauty_xProII.jpg", xPro, In::Both},
    {"beauty_Color_CerbbeanNoon.jpg", cerbbean, In::Both},
    {"beauty_Polariod_lightGreen.jpg", polaroidG, In::Both},
    {"beauty_Holyday.jpg", ImageFilter::toaster, In::Both},
    {"beauty_Polariod_lightYellow.jpg", [](const kit::ImagePtr& p) { return ImageFilter::polaroid_y(p, k640); },
     In::ColourOnly},
    {"beauty_serious_red.jpg",
     [](const kit::ImagePtr& p) { return ImageFilter::colorFeverRed(p, bundlePicture("fire.png")); }, In::ColourOnly},
    {"beauty_serious_yellow.jpg",
     [](const kit::ImagePtr& p) { return ImageFilter::colorFeverYellow(p, bundlePicture("fire.png")); },
     In::ColourOnly},
    {"beauty_sketch.jpg", [](const kit::ImagePtr& p) { return ImageFilter::sketch(p, k640); }, In::ColourOnly},
    {"beauty_turnAround.jpg",
     [](const kit::ImagePtr& p) { return ImageFilter::colorFeverRed3(p, bundlePicture("fire2.png")); }, In::ColourOnly},
    {"beauty_oldAndWhite.jpg",
     [](const kit::ImagePtr& p) { return ImageFilter::colorFeverGray(p, bundlePicture("fire.png")); }, In::ColourOnly},
    {"beauty_overFlowLight.jpg", feverRed2, In::Both},
    {"beauty_oldTimer.jpg",
     [](const kit::ImagePtr& p) { return ImageFilter::colorFeverGreen(p, bundlePicture("fire.png")); }, In::ColourOnly},
    {"beauty_greenIntoImage.jpg",
     [](const kit::ImagePtr& p) { return ImageFilter::colorFeverGreen2(p, bundlePicture("fire4.png")); },
     In::ColourOnly},
    {"beauty_sun.jpg", ImageFilter::addSunset, In::ColourOnly},
    {"beauty_viderOver.jpg",
     [](const kit::ImagePtr& p) { return ImageFilter::colorFeverYellow2(p, bundlePicture("fire.png")); },
     In::ColourOnly},
    {"kandrel_sp_effect_holiday.jpg", ImageFilter::toaster, In::ColourOnly},
    {"kandrel_sp_effect_whitening.jpg", ImageFilter::moreBeauteDefault, In::ColourOnly},
    {"gif_beauty_chuanyue.jpg", zoomBlur, In::ColourOnly},
    {"kandrel_sp_effect_lomo4.png", lomoDraw, In::ColourOnly},
    {"kandrel_sp_effect_lomo2.png", lomoDraw, In::ColourOnly},
    {"beauty_HDRBreak.jpg", ImageFilter::HDRDarkenBlue, In::ColourOnly},
    {"beauty_HDRRed.jpg", ImageFilter::HDRRed, In::ColourOnly},
    {"beauty_foodColor.jpg", ImageFilter::foodColor, In::Both},
    {"beauty_magicPurple.jpg", ImageFilter::magickPurple, In::Both},
    {"beauty_HDRSerious.jpg", ImageFilter::HDR, In::Both},
    {"beauty_redsunmask.jpg", redsun, In::Both},
    {"beauty_grandbleu.jpg", grandBleu, In::Both},
    {"beauty_brannan.png", ImageFilter::Brannan, In::Both},
    {"beauty_HDR.jpg", ImageFilter::portraitHDR, In::Both},
    {"beauty_moreWhite.jpg", ImageFilter::foodWhite, In::Both},
    {"beauty_moreHot.jpg", ImageFilter::hotRed, In::Both},
    {"beauty_moreLight.jpg", ImageFilter::foodLighten, In::Both},
};

// The look of the key's row, or the photo; `framed` keeps to the colour-and-frame rows.
kit::ImagePtr applyRow(const kit::ImagePtr& photo, const std::string& key, bool framed) {
    // The table is scanned in order and the first equal key decides. With framed set, ColourOnly
    // rows are skipped, so "beauty_sketch.jpg" returns the photo unchanged. A null look result, or
    // a key with no row, also returns the photo.
    for (const Row& row : kColours) {
        if (key != row.key || (framed && row.in != In::Both)) continue;
        kit::ImagePtr result = row.look(photo);
        return result ? result : photo;
    }
    return photo;
}

// The code is prefixed to the name, so 43 and "heart.png" give "43heart.png".
std::string codeName(int code, const std::string& key) { return std::to_string(code) + key; }

// Path of a frame cache file when it is there; keys that are not plain names find none.
std::optional<std::string> cacheFile(const std::string& name) {
    // The frame cache folder comes from DealImageDatabase, and a name safeJoin refuses finds
    // nothing.
    auto path = kit::files::safeJoin(DealImageDatabase::frameCacheFolder(), name);
    if (!path || !kit::files::exists(*path) || kit::files::isDirectory(*path)) return std::nullopt;
    return path;
}

kit::ImagePtr turned(const kit::ImagePtr& picture) {
    // Null stays null, and type 6 swaps width and height.
    return picture ? dealImagePart::rotateImage(picture, 6) : nullptr;
}

// The bundle's frame of the code and PNG form, else the turned code's turned.
kit::ImagePtr bundleFrame(int code, const std::string& key) {
    // Null when neither the code's file nor its twin's is in the bundle.
    const std::string png = dealImagePart::pngForm(key);
    if (bundleFile(codeName(code, png))) return loadBundle(codeName(code, png));
    const std::string other = codeName(turnedCode(code), png);
    if (bundleFile(other)) return turned(loadBundle(other));
    return nullptr;
}

// The frame picture when F is absent: the turned code's cache file of more than 200 bytes
// (a shorter one is an unfinished download), turned; else the bundle.
kit::ImagePtr turnedLookup(int code, const std::string& key, const std::optional<std::string>& exact) {
    // From framePicture, exact is always empty here, so code 11, whose twin is itself, goes
    // straight to the bundle. The twin is looked up by the key, not by the name.
    const auto turnedPath = code == 11 ? exact : cacheFile(codeName(turnedCode(code), key));
    if (turnedPath) {
        if (kit::files::size(*turnedPath).value_or(0) > 200) return turned(loadMaterial(*turnedPath));
    }
    return bundleFrame(code, key);
}

// The frame picture for a photo of the code: the cache file `name` under the code, else the
// turned lookup of the key.
kit::ImagePtr framePicture(int code, const std::string& name, const std::string& key) {
    // The exact lookup uses `name` while the fallback uses `key`, so callers can look up the PNG
    // form first and still fall back on the original key.
    const auto exact = cacheFile(codeName(code, name));
    return exact ? loadMaterial(*exact) : turnedLookup(code, key, exact);
}

kit::ImagePtr sharpened(const kit::ImagePtr& photo) {
    // Fixed settings applied before any colour row of the colour-and-frame dispatch.
    return ImageUtil::changeBrightnessContrastSaturation2(photo, 0, 0, 0.0f, 46);
}

}  // namespace

kit::ImagePtr dealImagePart::afterDealImageWithColor(const kit::ImagePtr& photo, const std::string& color) {
    // A null photo gives null, and no-effect gives the photo. Every row, ColourOnly or Both, can
    // apply here.
    if (!photo) return nullptr;
    if (color == kNoEffect) return photo;
    return applyRow(photo, color, false);
}

kit::ImagePtr dealImagePart::afterDealImageWithSpecialColorFrame(const kit::ImagePtr& photo, const std::string&,
                                                                 const std::string& color, const std::string& frame,
                                                                 kit::Size size) {
    if (!photo) return nullptr;
    // The ratio is taken from the photo's own size, not the size argument.
    const int found = aspectCode(photo->size().width, photo->size().height);
    const int code = found == 0 ? kNoRatioCode : found;
    // This key is handled before sharpening and returns without any frame, even when a frame is
    // asked for.
    if (color == "beauty_smart.jpg") return ImageUtil::changeBrightnessContrastSaturation2(photo, 18, 12, 8.0f, 64);
    kit::ImagePtr s = sharpened(photo);
    if (!s) s = photo;
    kit::ImagePtr r = applyRow(s, color, true);
    if (frame == kNoEffect) return r;
    if (found == 0) {
        kit::ImagePtr nine = makeImageFromNine(frame, r);
        // makeImageFromNine gives back its input when pieces are missing, so the sharpened
        // fallback is reached only for a null result.
        return nine ? nine : s;
    }
    // The frame key serves as both the cache name and the lookup key, unchanged. The border is
    // drawn at the size argument, and a null result falls back to the sharpened photo without its
    // colour.
    kit::ImagePtr framed = ImageBorder::addBlackBackgroundFixedBorder(r, framePicture(code, frame, frame), size);
    return framed ? framed : s;
}

kit::ImagePtr dealImagePart::afterDealImageWithFrame(const kit::ImagePtr& photo, const std::string& frame,
                                                     kit::Size size) {
    if (!photo) return nullptr;
    const std::string png = pngForm(frame);
    // Here the ratio comes from the size argument, while the border below is drawn at the photo's
    // own size.
    const int found = aspectCode(size.width, size.height);
    const int code = found == 0 ? kNoRatioCode : found;
    if (frame == kNoEffect) return photo;
    if (found == 0) return makeImageFromNine(frame, photo);
    // The exact cache file is looked up under the PNG form, and the twin and bundle lookups use
    // the key as given.
    return ImageBorder::addBlackBackgroundFixedBorder(photo, framePicture(code, png, frame), photo->size());
}

kit::ImagePtr dealImagePart::getVEXAFrame(const std::string& key, const kit::ImagePtr&, kit::Size size) {
    // An unmatched ratio gives null.
    const int code = aspectCode(size.width, size.height);
    if (code == 0) return nullptr;
    if (key == kNoEffect) {
        const kit::Size whole = layerSize(size);
        // No-effect gives a clear picture at layer size with a clear 1 x 1 band.
        return ImageBorder::createRoundedRectImage(transparent(whole), whole, {1, 1}, kit::Color::clear());
    }
    const std::string png = pngForm(key);
    kit::ImagePtr picture;
    const auto exact = cacheFile(codeName(code, png));
    if (exact) {
        picture = loadMaterial(*exact);
    } else {
        // Only reached when the exact file is absent. The count uses the raw key, and a single hit
        // is used whatever the photo's code.
        int count = 0;
        std::optional<std::string> only;
        for (int c : {43, 34, 11, 169, 916}) {
            if (auto path = cacheFile(codeName(c, key))) {
                ++count;
                only = path;
            }
        }
        if (count == 1) {
            picture = loadMaterial(*only);
        } else if (auto path = code == 11 ? exact : cacheFile(codeName(turnedCode(code), key))) {
            picture = turned(loadMaterial(*path));
        } else {
            picture = bundleFrame(code, key);
        }
    }
    // The plain "b" frame is the last resort when every lookup above gave nothing.
    if (!picture) picture = loadBundle("b" + png);
    return picture;
}

kit::ImagePtr dealImagePart::dealView(const std::shared_ptr<kit::View>& collage, const std::string& color,
                                      const std::string& special, const std::string& frame,
                                      const std::vector<kit::ImagePtr>& tiles) {
    if (!collage) return nullptr;
    // Called before any tile is processed.
    initIndex();
    std::vector<std::pair<kit::View*, kit::Rect>> frames;
    size_t i = 0;
    for (const auto& sub : collage->subviews()) {
        // Only image views count as tiles, and they are matched to `tiles` in subview order. The
        // index advances past tiles with no picture, so the pairing stays in step.
        auto* tile = dynamic_cast<kit::ImageView*>(sub.get());
        if (!tile) continue;
        if (i < tiles.size()) {
            kit::ImagePtr done =
                afterDealImageWithSpecialColorFrame(tiles[i], special, color, kNoEffect, tile->frame().size);
            if (done) tile->setImage(done);
        }
        ++i;
        frames.emplace_back(tile, tile->frame());
    }
    const kit::Rect whole = collage->frame();
    // The collage and its image tiles are doubled so the snapshot comes out at twice the size;
    // other subviews keep their frames.
    collage->setFrame({whole.x(), whole.y(), whole.width() * 2, whole.height() * 2});
    for (auto& [tile, r] : frames) tile->setFrame({r.x() * 2, r.y() * 2, r.width() * 2, r.height() * 2});
    const kit::Size doubled{whole.width() * 2, whole.height() * 2};
    kit::ImagePtr picture = ImageUtilView::ViewToImage(collage, doubled);
    // The frame is applied once to the whole snapshot, with kNoEffect passed as the colour.
    kit::ImagePtr framed = afterDealImageWithSpecialColorFrame(picture, special, kNoEffect, frame, doubled);
    // The original frames are restored after the snapshot, so the on-screen layout ends as it
    // began.
    collage->setFrame(whole);
    for (auto& [tile, r] : frames) tile->setFrame(r);
    return framed;
}
