// Frames for photos: the aspect code, material lookups in the material folder and the
// bundle, the frame picture of a layer, the frame step of the dispatch and the four-piece
// frame.
#include <algorithm>
#include <array>
#include <cmath>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/CameraNew/model/dealImagePartInternal.h"
#include "Classes/CameraNew/model/MaterialPictures.h"
#include "VexaImage/face/ImageBorder.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/OutsidePictures.h"
#include "kit/ui/View.h"

namespace deal_image_part {

std::optional<std::string> materialFile(const std::string& name) {
    // safeJoin can refuse the name. A refused name, a missing file or a directory all give
    // nullopt, so a returned path always names an existing non-directory entry.
    auto path = kit::files::safeJoin(dealImagePart::materialFolder(), name);
    if (!path || !kit::files::exists(*path) || kit::files::isDirectory(*path)) return std::nullopt;
    return path;
}

std::optional<std::string> bundleFile(const std::string& name) {
    // The extension is passed empty, so the name must carry its own extension, as in
    // "34heart.png".
    return kit::Bundle::main().pathForResource(name, "");
}

// Material files were downloaded: decoded within the picture budget, which keeps the service's
// frames, pieces and stickers whole (a frame is drawn to the photo's size anyway). The step
// needs the picture before it goes on: the door decodes it here, counted with its own decodes.
kit::ImagePtr loadMaterial(const std::string& path) {
    return kit::outside_pictures::decodeHere(kit::PictureSource::fromFile(path), kit::PictureWish{});
}

kit::ImagePtr loadBundle(const std::string& name) {
    // The bundle is checked first, so a missing resource gives null rather than reaching
    // Image::named.
    if (!bundleFile(name)) return nullptr;
    return kit::Image::named(name);
}

// Swaps a portrait ratio code with its landscape twin (916 with 169, 34 with 43). The square 11
// and any other value come back unchanged.
int turnedCode(int code) {
    switch (code) {
        case 916: return 169;
        case 169: return 916;
        case 34: return 43;
        case 43: return 34;
        default: return code;
    }
}

std::unique_ptr<kit::BitmapContext> viewCanvas(kit::Size size) {
    // The size is rounded up to whole pixels, so 100.2 x 50 gives a 101 x 50 canvas. Any size that
    // rounds to zero or below gives null.
    const int w = int(std::ceil(size.width)), h = int(std::ceil(size.height));
    if (w <= 0 || h <= 0) return nullptr;
    auto ctx = kit::BitmapContext::create(w, h);
    if (!ctx) return nullptr;
    // The snapshot's y-down space in points at scale 1.
    ctx->translateCTM(0, h);
    // The flip is recorded as the base transform before any drawing.
    ctx->scaleCTM(1, -1);
    ctx->setBaseCTM(ctx->getCTM());
    return ctx;
}

void drawImageViewLike(kit::BitmapContext& ctx, const kit::Rect& frame, const kit::ImagePtr& image, double alpha) {
    // The two translations together move the origin to the frame's top-left corner. Save and
    // restore keep that move and the alpha from reaching the next draw.
    alpha = std::clamp(alpha, 0.0, 1.0);
    if (alpha <= 0.01 || !image) return;  // what the view renderer skips
    const kit::Rect bounds(0, 0, frame.width(), frame.height());
    ctx.saveGState();
    ctx.translateCTM(frame.x() + frame.width() / 2, frame.y() + frame.height() / 2);
    ctx.translateCTM(-(bounds.width() / 2), -(bounds.height() / 2));
    ctx.setAlpha(alpha);
    ctx.drawImageOriented(bounds, image);
    ctx.restoreGState();
}

kit::Size layerSize(kit::Size photo) {
    // The longer side becomes 640 and the other side is scaled to match, before fixSize: 1200 x
    // 900 gives 640 x 480, and a square goes to 640 x 640.
    if (photo.width > photo.height)
        return ImageUtil::fixSize({640, 640 * photo.height / photo.width});
    return ImageUtil::fixSize({640 * photo.width / photo.height, 640});
}

kit::ImagePtr transparent(kit::Size size) {
    // A clear picture of the size, with its sides truncated to whole numbers. It serves as the
    // empty base for drawn frames.
    return ImageUtil::CreateMask(unsigned(size.width), unsigned(size.height), kit::Color::clear());
}

namespace {

// Both orders list the same five codes. A hit is used only when exactly one code matches, so the
// order never changes which file is chosen.
constexpr std::array<int, 5> kDispatchOrder{11, 34, 43, 169, 916};
constexpr std::array<int, 5> kLayerOrder{43, 34, 11, 169, 916};
// Passed as both parts of the size that createRoundedRectImage takes for the built-in black and
// white frames.
constexpr double kBandWidth = 17;

// The code is prefixed to the key: 34 and "heart.jpg" give "34heart.jpg".
std::string frameName(int code, const std::string& key) { return std::to_string(code) + key; }

bool isBuiltIn(const std::string& key) {
    // These two keys are drawn in code and never looked up as files.
    return key == dealImagePart::kBlackFrame || key == dealImagePart::kWhiteFrame;
}

kit::Color bandColour(const std::string& key) {
    // Any key other than the black frame's gets white.
    return key == dealImagePart::kBlackFrame ? kit::Color::black() : kit::Color::white();
}

kit::ImagePtr banded(kit::Size size, const std::string& key) {
    return ImageBorder::createRoundedRectImage(transparent(size), size, {kBandWidth, kBandWidth}, bandColour(key));
}

// Type 6 turns the picture and swaps its width and height, which lets a frame made for the twin
// ratio fit.
kit::ImagePtr turned(const kit::ImagePtr& picture) { return dealImagePart::rotateImage(picture, 6); }

kit::ImagePtr bundleFrameFallback(int code, const std::string& key) {
    // Only the PNG form of the key is looked up, first under the code and then under its twin
    // turned. It gives null when neither exists.
    const std::string png = dealImagePart::pngForm(key);
    if (bundleFile(frameName(code, png))) return loadBundle(frameName(code, png));
    const int other = turnedCode(code);
    if (bundleFile(frameName(other, png))) return turned(loadBundle(frameName(other, png)));
    return nullptr;
}

// Steps 5-9 of the layer lookup: the folder by the code, a single ratio present, the
// turned code, the bundle, the plain frame.
material_pictures::Places layerFramePlaces(int code, const std::string& key) {
    // The first flag marks a material folder path rather than a bundle name, and the last marks a
    // picture that must be turned. The plain "b" frame is appended whenever the bundle has it,
    // even after a match, so it trails any earlier place as a last resort.
    material_pictures::Places places;
    if (auto path = materialFile(frameName(code, key))) {
        places.push_back({true, *path, false});
    } else {
        // The folder lookups use the key as given, while the bundle lookups below use its PNG
        // form.
        int found = 0;
        std::string only;
        for (int c : kLayerOrder) {
            if (auto path = materialFile(frameName(c, key))) {
                ++found;
                only = *path;
            }
        }
        const std::string png = dealImagePart::pngForm(key);
        // When exactly one ratio exists in the folder, it is used whatever the photo's code. Zero,
        // or two or more, move on to the turned code.
        if (found == 1) {
            places.push_back({true, only, false});
        } else if (auto path = materialFile(frameName(turnedCode(code), key))) {
            places.push_back({true, *path, true});
        } else if (bundleFile(frameName(code, png))) {
            places.push_back({false, frameName(code, png), false});
        } else if (bundleFile(frameName(turnedCode(code), png))) {
            places.push_back({false, frameName(turnedCode(code), png), true});
        }
    }
    const std::string plain = "b" + dealImagePart::pngForm(key);
    if (bundleFile(plain)) places.push_back({false, plain, false});
    return places;
}

// The frame picture of the dispatch's frame step for a photo of the code.
kit::ImagePtr dispatchFrameFile(int code, const std::string& key) {
    // Each code counts once, from the folder or else from the bundle under the unchanged key. The
    // resets leave only the place of the last hit, so exactly one of the two is set when found is
    // 1.
    int found = 0;
    std::optional<std::string> lastFolder;
    std::optional<std::string> lastBundle;
    for (int c : kDispatchOrder) {
        if (auto path = materialFile(frameName(c, key))) {
            ++found;
            lastFolder = path;
            lastBundle.reset();
        } else if (bundleFile(frameName(c, key))) {
            ++found;
            lastBundle = frameName(c, key);
            lastFolder.reset();
        }
    }
    if (found == 1) return lastFolder ? loadMaterial(*lastFolder) : loadBundle(*lastBundle);
    // With zero or several hits, the exact code is tried in the folder, then the twin code turned,
    // then bundleFrameFallback with the PNG form.
    if (auto path = materialFile(frameName(code, key))) return loadMaterial(*path);
    // An incomplete download (200 bytes or less) counts as absent here.
    if (auto path = materialFile(frameName(turnedCode(code), key))) {
        // A twin file of 200 bytes or less falls through to the bundle rather than being decoded.
        if (kit::files::size(*path).value_or(0) > 200) return turned(loadMaterial(*path));
    }
    return bundleFrameFallback(code, key);
}

}  // namespace

kit::ImagePtr frameStep(const kit::ImagePtr& processed, const std::string& key, kit::Size photoSize) {
    // The no-effect key returns the processed photo untouched. A photo of no known ratio gets the
    // four-piece frame, and the built-ins get a band drawn onto the photo itself.
    if (key == dealImagePart::kNoEffect) return processed;
    const int code = dealImagePart::aspectCode(photoSize.width, photoSize.height);
    if (code == 0) return dealImagePart::makeImageFromNine(key, processed);
    if (isBuiltIn(key))
        return ImageBorder::createRoundedRectImage(processed, photoSize, {kBandWidth, kBandWidth}, bandColour(key));
    kit::ImagePtr frame = dispatchFrameFile(code, key);
    // The frame can be null here when no file is found anywhere; it is passed on as is.
    return ImageBorder::addBlackBackgroundFixedBorder(processed, frame, photoSize);
}

}  // namespace deal_image_part

using namespace deal_image_part;

int dealImagePart::aspectCode(double width, double height) {
    // A zero height gives 0 before the division. The first ratio within 0.1 wins: 1080 x 1920
    // gives 0.5625 and code 916, while 3000 x 2000 gives 1.5, which is too far from both 1.333 and
    // 1.778 and so gives 0.
    if (!(height != 0)) return 0;
    const double r = width / height;
    static constexpr std::array<std::pair<double, int>, 5> kRatios{
        {{1.0, 11}, {0.75, 34}, {1.3333334, 43}, {0.5625, 916}, {1.7777778, 169}}};
    for (auto [target, code] : kRatios)
        if (std::fabs(r - target) < 0.1) return code;
    return 0;
}

int dealImagePart::get_rate_by_data(std::string_view data) {
    // The stored size is the decoded one (no turn is applied), so the header is enough.
    const auto header = kit::readPictureHeader(data);
    // An unreadable header gives 0, the same as an unmatched ratio.
    if (!header) return 0;
    return aspectCode(header->width, header->height);
}

std::string dealImagePart::materialFolder() { return kit::files::join(kit::Paths::documents(), kMaterialFolder); }

namespace {

std::optional<std::string> otherExtension(const std::string& name) {
    // Only the last three characters are compared, with no dot check: "34a.jpg" gives "34a.png".
    // Any other ending gives nullopt.
    if (name.size() < 3) return std::nullopt;
    const std::string tail = name.substr(name.size() - 3);
    if (tail == "jpg") return name.substr(0, name.size() - 3) + "png";
    if (tail == "png") return name.substr(0, name.size() - 3) + "jpg";
    return std::nullopt;
}

}  // namespace

std::string dealImagePart::pngForm(const std::string& name) {
    // The comparison is case-sensitive: "x.jpg" gives "x.png", while "x.JPG" and other names come
    // back unchanged.
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, "jpg") == 0) return name.substr(0, name.size() - 3) + "png";
    return name;
}

std::string dealImagePart::jpgForm(const std::string& name) {
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, "png") == 0) return name.substr(0, name.size() - 3) + "jpg";
    return name;
}

bool dealImagePart::_is_file_exist(const std::string& name) {
    // The folder and bundle are searched under the name first, then under the name with jpg and
    // png swapped.
    if (materialFile(name) || bundleFile(name)) return true;
    auto other = otherExtension(name);
    return other && (materialFile(*other) || bundleFile(*other));
}

kit::ImagePtr dealImagePart::get_img_by_key(const std::string& name) {
    return material_pictures::loadNow(material_pictures::ofKey(name));
}

bool dealImagePart::isMultipleFrame(const std::string& key) {
    // Only the 11, 34 and 43 codes are counted, in either extension and either place. Two of them,
    // or a built-in key, make the key count as a multiple frame.
    int present = 0;
    for (int code : {11, 34, 43})
        if (_is_file_exist(frameName(code, key))) ++present;
    return present >= 2 || isBuiltIn(key);
}

kit::ImagePtr dealImagePart::getVEXAFrame(const std::string& key, const kit::ImagePtr& photo) {
    // A null photo gives null, and no-effect gives a clear picture of the photo's fixed size. An
    // unmatched ratio gets a white band whatever the key. Only file keys reach the place list, at
    // layer size rather than photo size.
    if (!photo) return nullptr;
    const kit::Size size = photo->size();
    if (key == kNoEffect) return transparent(ImageUtil::fixSize(size));
    const int code = aspectCode(size.width, size.height);
    if (code == 0) return banded(layerSize(size), kWhiteFrame);
    if (isBuiltIn(key)) return banded(layerSize(size), key);
    return material_pictures::loadNow(layerFramePlaces(code, key));
}

std::optional<material_pictures::Places> dealImagePart::getVEXAFramePlaces(const std::string& key, kit::Size photo) {
    // nullopt marks the cases that are drawn in code rather than loaded from files.
    if (key == kNoEffect || isBuiltIn(key)) return std::nullopt;
    const int code = aspectCode(photo.width, photo.height);
    if (code == 0) return std::nullopt;
    return layerFramePlaces(code, key);
}

kit::ImagePtr dealImagePart::makeImageFromNine(const std::string& key, const kit::ImagePtr& photo) {
    if (!photo) return nullptr;
    const std::string jpg = jpgForm(key), png = pngForm(key);
    kit::ImagePtr top, middle, bottom, background;
    // When the bundle has the top piece, all four pieces come from the bundle in PNG form.
    // Otherwise they come from the material folder in JPG form.
    if (bundleFile("up_" + png)) {
        top = loadBundle("up_" + png);
        bottom = loadBundle("down_" + png);
        middle = loadBundle("center_" + png);
        background = loadBundle("bf_" + png);
    } else {
        auto piece = [&](const char* prefix) -> kit::ImagePtr {
            auto path = materialFile(prefix + jpg);
            return path ? loadMaterial(*path) : nullptr;
        };
        top = piece("up_");
        bottom = piece("down_");
        middle = piece("center_");
        background = piece("bf_");
    }
    auto height = [](const kit::ImagePtr& p) { return p ? p->size().height : 0.0; };
    // A missing or flat top, middle or bottom returns the photo unchanged; the background is
    // optional.
    if (height(top) < 0.1 || height(middle) < 0.1 || height(bottom) < 0.1) return photo;

    const kit::Size size = photo->size();
    const double W = size.width, topH = height(top), midH = height(middle), botH = height(bottom);
    std::vector<kit::Rect> middles;
    double left = size.height - topH - botH;
    // A middle is added while the space left is at least a fifth of its height, so the last one
    // may overhang. A 1000-high photo with top 100, bottom 100 and middle 300 gets three middles
    // and H = 1100.
    while (left >= midH / 5) {
        middles.emplace_back(0, topH + double(middles.size()) * midH, W, midH);
        left -= midH;
    }
    const double H = topH + botH + double(middles.size()) * midH;
    // Drawn as the container view would render: pattern background, photo, then pieces.
    auto ctx = viewCanvas({W, H});
    if (!ctx) return photo;
    if (background) {
        ctx->saveGState();
        ctx->setFillColor(kit::Color::withPattern(background));
        ctx->fillRect(kit::Rect(0, 0, W, H));
        ctx->restoreGState();
    }
    // W equals the photo's width, so x is 0 and only the height is centred: 50 above and below in
    // the example above.
    drawImageViewLike(*ctx, kit::Rect((W - size.width) / 2, (H - size.height) / 2, size.width, size.height), photo);
    drawImageViewLike(*ctx, kit::Rect(0, 0, W, topH), top);
    for (const kit::Rect& r : middles) drawImageViewLike(*ctx, r, middle);
    drawImageViewLike(*ctx, kit::Rect(0, topH + double(middles.size()) * midH, W, botH), bottom);
    return ctx->makeImage();
}

kit::ImagePtr dealImagePart::fillImageTo34(const kit::ImagePtr& photo) {
    if (!photo) return nullptr;
    const kit::Size s = photo->size();
    // The crop is 3:4 by default, at the photo's full height. A photo at least as tall as 3:4 is
    // cut by height instead: 900 x 1600 gives 900 x 1200, while 1600 x 900 gives 675 x 900.
    kit::Size crop{s.height * 3 / 4, s.height};
    if (s.width < s.height && s.height >= s.width * 4 / 3) crop = {s.width, s.width * 4 / 3};
    return ImageUtil::centerInSize(photo, crop);
}

bool dealImagePart::isPingJie(const kit::ImagePtr& picture) {
    // True only for a non-null picture whose ratio matches none of the five codes.
    return picture && aspectCode(picture->size().width, picture->size().height) == 0;
}

void dealImagePart::changeViewSizeDivideNine(const std::vector<std::shared_ptr<kit::View>>& views,
                                             const std::vector<kit::ImagePtr>& pictures) {
    // Empty or unequal lists do nothing, and null entries are skipped. Each view gets its picture
    // as a tiled pattern background.
    if (views.empty() || views.size() != pictures.size()) return;
    for (size_t i = 0; i < views.size(); ++i)
        if (views[i] && pictures[i]) views[i]->setBackgroundColor(kit::Color::withPattern(pictures[i]));
}
