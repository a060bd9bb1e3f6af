// Colour-fever looks: a fever layer drawn from the shader, mixed into the photo.
#include <algorithm>
#include <cmath>

#include "VexaImage/VexaKernels.h"
#include "VexaImage/blend/VexaBlend.h"
#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"
#include "VexaImage/looks/LookFrame.h"
#include "VexaImage/looks/LookGeometry.h"
#include "VexaImage/looks/VexaLooks.h"

using vexa::_VexaImage;
using vexa::ScopedImage;
namespace look = vexa::look;

namespace {

// Blend of a whole layer over the photo's rectangle, all channels.
int blendWhole(_VexaImage* photo, const _VexaImage* layer, vexa::BlendModeCode mode, int opacity) {
    // Blends the layer over the whole photo on every channel: the source and destination
    // rectangles are both the photo's full width and height at the origin, so the layer's pixels
    // are read over that same area.
    const int w = photo->nWidth, h = photo->nHeight;
    return vexa::blendLayerRect(photo, layer, 0, 0, w, h, 0, 0, w, h, vexa::kChannelsAll, mode, opacity);
}

// Stretches levels on all channels between the given black and white points, with the middle value
// held at 1.0 in every call from this file.
int levels(_VexaImage* photo, int black, int white) {
    return vexa::adjustLevels(photo, vexa::kChannelsAll, black, white, 1.0);
}

// A dark-corner ground of the shader's size with the blending image over it.
kit::ImagePtr feverLayer(const kit::ImagePtr& shader, uint32_t corner0, uint32_t corner1, uint32_t blend0,
                         uint32_t blend1) {
    // Builds a fever layer at the shader's pixel size: the dark-corner ground is drawn first, then
    // the blending image made from the shader is drawn on top. Both use two-stop gradients placed
    // at 0 and 1. Returns null when no drawing context can be opened.
    const look::PixelSize size = look::pixelSizeOf(shader);
    const float locations[] = {0.0f, 1.0f};
    const uint32_t corner[] = {corner0, corner1};
    const uint32_t blend[] = {blend0, blend1};
    const kit::ImagePtr ground = ImageUtil::createDarkCornerMask(size.width, size.height, corner, locations, 2);
    const kit::ImagePtr blending = ImageFilter::createBlendingImage(shader, blend, locations, 2);
    auto context = look::beginDrawing(size.width, size.height);
    if (!context) return nullptr;
    look::drawPicture(context.get(), ground, size.width, size.height);
    // The blending image goes over the ground with a normal blend, so the order of the two draws
    // decides which one shows on top.
    context->setBlendMode(kit::BlendMode::Normal);
    look::drawPicture(context.get(), blending, size.width, size.height);
    return context->makeImage();
}

// Draws the image and then, with the chosen blend mode, a radial gradient centred on the canvas
// whose end circle reaches the corners. The ends are extended, so the colours go on past both ends
// of the gradient.
kit::ImagePtr blendingImage(const kit::ImagePtr& image, const uint32_t* colors, const float* locations, int count,
                            kit::BlendMode mode) {
    const look::PixelSize size = look::pixelSizeOf(image);
    auto context = look::beginDrawing(size.width, size.height);
    if (!context) return nullptr;
    // Clears the canvas first, so only the image and the gradient end up in the result.
    context->clearRect(kit::Rect(0, 0, size.width, size.height));
    look::drawPicture(context.get(), image, size.width, size.height);
    context->setBlendMode(mode);
    // The radius is half the diagonal, truncated. For 640×480: 0.25·409600 + 0.25·230400 = 160000,
    // and its square root is 400, so the gradient's last stop falls exactly on the corners.
    const double radius = std::trunc(std::sqrt(0.25 * size.width * size.width + 0.25 * size.height * size.height));
    const kit::Point centre{size.width * 0.5, size.height * 0.5};
    context->drawRadialGradient(look::gradientFromWords(colors, locations, count), centre, 0, centre, radius,
                                look::kExtendBothEnds);
    return context->makeImage();
}

// The second layer of the yellow and red stages.
kit::ImagePtr sideGlow(const kit::ImagePtr& layer, int w, int h, uint32_t inner, uint32_t outer) {
    // The glow's centre and radius come from the placement for the photo's width and height. Its x
    // and y are truncated to whole pixels before the radial gradient is drawn at the fever layer's
    // size.
    const uint32_t colors[] = {inner, outer};
    const float locations[] = {0.0f, 1.0f};
    const look::RadialPlacement at = look::feverGlowPlacement(w, h);
    return ImageFilter::drawColorFever(layer, static_cast<int>(at.x), static_cast<int>(at.y), at.radius, colors,
                                       locations, 2);
}

// One fever look as a short recipe. mixingStage draws the fever layer, blends it with first, then,
// if second is set, builds a second layer and blends it with secondBlend.
struct Stage {
    // Builds the fever layer from the shader, which has already been brought to the photo's size.
    kit::ImagePtr (*draw)(const kit::ImagePtr&);
    // Blends the fever layer into the photo record in place. It is called only when the photo and
    // the layer both have pixel records.
    void (*first)(_VexaImage* photo, const _VexaImage* layer);
    // The second layer from the fever layer and the shader, or nil for none.
    kit::ImagePtr (*second)(const kit::ImagePtr& layer, const kit::ImagePtr& shader, int w, int h);
    // mixingStage calls this whenever second is set and its result has a record, without checking
    // it for null, so a stage with a second must also set secondBlend.
    void (*secondBlend)(_VexaImage* photo, const _VexaImage* layer);
};

// Runs one Stage over a record of the photo and turns the record back into an image. A null photo
// gives null. Each blend is skipped when the photo or its layer has no pixel record.
kit::ImagePtr mixingStage(const kit::ImagePtr& image, const kit::ImagePtr& shaderIn, const Stage& stage) {
    if (!image) return nullptr;
    kit::ImagePtr shader = shaderIn;
    // The stages blend over the photo's rectangle: bring a shader of any other size to it.
    const look::PixelSize photoSize = look::pixelSizeOf(image), shaderSize = look::pixelSizeOf(shader);
    // Only a shader that exists and differs in either dimension is rescaled. A null shader goes on
    // to stage.draw as it is.
    if (shader && (shaderSize.width != photoSize.width || shaderSize.height != photoSize.height)) {
        shader = ImageUtil::ScaleSize(shader, image->size());
    }
    // The layer is built from the scaled shader, so its size follows the photo rather than the
    // shader handed in.
    const kit::ImagePtr layer = stage.draw(shader);
    _VexaImage photo;
    ImageUtil::UIImage2stImage(image, &photo);
    {
        // The fever record lives only inside this block, so it is released before the second layer
        // is drawn and recorded.
        ScopedImage fever = look::recordOf(layer);
        if (photo.pData && fever) stage.first(&photo, fever.get());
    }
    if (stage.second) {
        // The second layer is given the photo record's dimensions, which the glow placements and
        // the flat fills use to size and place themselves.
        ScopedImage second = look::recordOf(stage.second(layer, shader, photo.nWidth, photo.nHeight));
        if (photo.pData && second) stage.secondBlend(&photo, second.get());
    }
    // The converted record is returned even when a step was skipped, so a missing layer leaves
    // that part of the look out instead of failing.
    return ImageUtil::stImage2UIImage(&photo);
}

// The shader is ignored: the side glow is drawn from the fever layer's size and the photo's
// dimensions alone.
kit::ImagePtr yellowGlow(const kit::ImagePtr& layer, const kit::ImagePtr&, int w, int h) {
    return sideGlow(layer, w, h, 0xFFF8E6FE, 0xFFD2BED8);
}
kit::ImagePtr redGlow(const kit::ImagePtr& layer, const kit::ImagePtr&, int w, int h) {
    return sideGlow(layer, w, h, 0xFFF5D2F5, 0xFFC8A5C8);
}
// A darken blend of the second layer at opacity 255, shared by the yellow, red and grey stages.
void darkenFull(_VexaImage* photo, const _VexaImage* layer) { blendWhole(photo, layer, vexa::kBlendDarken, 255); }

// Screen and then overlay with the same layer, then levels. Changing the order changes the result,
// because each blend works on the output of the one before it.
const Stage kYellow = {
    ImageFilter::drawColorFeverYellow,
    [](_VexaImage* p, const _VexaImage* l) {
        blendWhole(p, l, vexa::kBlendScreen, 153);
        blendWhole(p, l, vexa::kBlendOverlay, 178);
        levels(p, 20, 185);
    },
    yellowGlow, darkenFull};

// Here the second layer is drawn straight from the shader, not from the fever layer, and is laid
// on with an overlay.
const Stage kYellow2 = {
    ImageFilter::drawColorFeverYellow2,
    [](_VexaImage* p, const _VexaImage* l) { vexa::mixLayerByBrightness(p, l); },
    [](const kit::ImagePtr&, const kit::ImagePtr& shader, int, int) {
        return ImageFilter::drawColorFeverYellow2b(shader);
    },
    [](_VexaImage* p, const _VexaImage* l) { blendWhole(p, l, vexa::kBlendOverlay, 255); }};

const Stage kRed = {
    ImageFilter::drawColorFeverRed,
    [](_VexaImage* p, const _VexaImage* l) {
        blendWhole(p, l, vexa::kBlendScreen, 178);
        blendWhole(p, l, vexa::kBlendOverlay, 204);
        levels(p, 20, 200);
    },
    redGlow, darkenFull};

// With second set to null, mixingStage stops after the first blend, so secondBlend can stay null
// as well.
const Stage kRed2 = {ImageFilter::drawColorFeverRed2,
                     [](_VexaImage* p, const _VexaImage* l) {
                         vexa::addLayerByAlpha(p, l);
                         blendWhole(p, l, vexa::kBlendOverlay, 255);
                         levels(p, 30, 255);
                     },
                     nullptr, nullptr};

const Stage kRed3 = {ImageFilter::drawColorFeverRed3,
                     [](_VexaImage* p, const _VexaImage* l) {
                         vexa::addLayerByAlpha(p, l);
                         blendWhole(p, l, vexa::kBlendOverlay, 255);
                         levels(p, 30, 235);
                     },
                     nullptr, nullptr};

const Stage kGray = {
    ImageFilter::drawColorFeverGray,
    [](_VexaImage* p, const _VexaImage* l) {
        blendWhole(p, l, vexa::kBlendOverlay, 255);
        levels(p, 0, 215);
    },
    [](const kit::ImagePtr& layer, const kit::ImagePtr&, int, int) {
        // The grey stage's second layer is one flat colour filling a canvas of the fever layer's
        // size.
        return ImageFilter::drawColorFever(layer, 0xFFE3F7FEu);
    },
    darkenFull};

const Stage kGreen = {ImageFilter::drawColorFeverGreen,
                      [](_VexaImage* p, const _VexaImage* l) {
                          vexa::mixLayerByGrey(p, l);
                          levels(p, 30, 215);
                      },
                      nullptr, nullptr};

const Stage kGreen2 = {
    ImageFilter::drawColorFeverGreen2,
    [](_VexaImage* p, const _VexaImage* l) {
        vexa::addLayerProduct(p, l);
        blendWhole(p, l, vexa::kBlendOverlay, 255);
    },
    [](const kit::ImagePtr& layer, const kit::ImagePtr&, int, int) {
        return ImageFilter::drawColorFever(layer, 0xFFF4FCFEu);
    },
    [](_VexaImage* p, const _VexaImage* l) {
        blendWhole(p, l, vexa::kBlendDarken, 178);
        levels(p, 30, 255);
    }};

// Rescales the shader to the photo's size whenever one is given, even if the sizes already match.
// A null shader stays null.
kit::ImagePtr stretchedShader(const kit::ImagePtr& image, const kit::ImagePtr& shader) {
    return shader ? ImageUtil::ScaleSize(shader, image->size()) : nullptr;
}

}  // namespace

kit::ImagePtr ImageFilter::addColorFeverYellow(const kit::ImagePtr& image, const kit::ImagePtr& shader) {
    return mixingStage(image, shader, kYellow);
}
kit::ImagePtr ImageFilter::addColorFeverYellow2(const kit::ImagePtr& image, const kit::ImagePtr& shader) {
    return mixingStage(image, shader, kYellow2);
}
kit::ImagePtr ImageFilter::addColorFeverRed(const kit::ImagePtr& image, const kit::ImagePtr& shader) {
    return mixingStage(image, shader, kRed);
}
kit::ImagePtr ImageFilter::addColorFeverRed2(const kit::ImagePtr& image, const kit::ImagePtr& shader) {
    return mixingStage(image, shader, kRed2);
}
kit::ImagePtr ImageFilter::addColorFeverRed3(const kit::ImagePtr& image, const kit::ImagePtr& shader) {
    return mixingStage(image, shader, kRed3);
}
kit::ImagePtr ImageFilter::addColorFeverGray(const kit::ImagePtr& image, const kit::ImagePtr& shader) {
    return mixingStage(image, shader, kGray);
}
kit::ImagePtr ImageFilter::addColorFeverGreen(const kit::ImagePtr& image, const kit::ImagePtr& shader) {
    return mixingStage(image, shader, kGreen);
}
kit::ImagePtr ImageFilter::addColorFeverGreen2(const kit::ImagePtr& image, const kit::ImagePtr& shader) {
    return mixingStage(image, shader, kGreen2);
}

kit::ImagePtr ImageFilter::colorFeverYellow(const kit::ImagePtr& image, const kit::ImagePtr& shader) {
    if (!image) return nullptr;
    // The shader is stretched here first, so the size check in mixingStage finds matching sizes
    // and does not scale it again.
    return addColorFeverYellow(image, stretchedShader(image, shader));
}
kit::ImagePtr ImageFilter::colorFeverYellow2(const kit::ImagePtr& image, const kit::ImagePtr& shader) {
    if (!image) return nullptr;
    return addColorFeverYellow2(image, stretchedShader(image, shader));
}
kit::ImagePtr ImageFilter::colorFeverRed(const kit::ImagePtr& image, const kit::ImagePtr& shader) {
    if (!image) return nullptr;
    return addColorFeverRed(image, stretchedShader(image, shader));
}
kit::ImagePtr ImageFilter::colorFeverRed2(const kit::ImagePtr& image, const kit::ImagePtr& shader) {
    if (!image) return nullptr;
    const kit::ImagePtr stretched = stretchedShader(image, shader);
    // When a shader exists it is first combined with the photo. A failed combine, or no shader at
    // all, falls back to the photo itself.
    const kit::ImagePtr merged = stretched ? ImageUtil::CombineImage(image, stretched) : image;
    // The stage still gets the stretched shader on its own, so the fever layer is drawn from the
    // shader while the blends work on the merged photo.
    return addColorFeverRed2(merged ? merged : image, stretched);
}
kit::ImagePtr ImageFilter::colorFeverRed3(const kit::ImagePtr& image, const kit::ImagePtr& shader) {
    if (!image) return nullptr;
    const kit::ImagePtr stretched = stretchedShader(image, shader);
    const kit::ImagePtr merged = stretched ? ImageUtil::CombineImage(image, stretched) : image;
    return addColorFeverRed3(merged ? merged : image, stretched);
}
kit::ImagePtr ImageFilter::colorFeverGray(const kit::ImagePtr& image, const kit::ImagePtr& shader) {
    if (!image) return nullptr;
    // Desaturates a copy of the photo before the stage runs. If no copy can be made, the colour
    // photo is used instead.
    kit::ImagePtr grey = vexa::withRecord(image, [](_VexaImage* r) { vexa::desaturate(r, 0); });
    // The shader is stretched to the original photo's size, which the desaturated copy keeps.
    return addColorFeverGray(grey ? grey : image, stretchedShader(image, shader));
}
kit::ImagePtr ImageFilter::colorFeverGreen(const kit::ImagePtr& image, const kit::ImagePtr& shader) {
    if (!image) return nullptr;
    return addColorFeverGreen(image, stretchedShader(image, shader));
}
kit::ImagePtr ImageFilter::colorFeverGreen2(const kit::ImagePtr& image, const kit::ImagePtr& shader) {
    if (!image) return nullptr;
    return addColorFeverGreen2(image, stretchedShader(image, shader));
}

kit::ImagePtr ImageFilter::drawColorFeverYellow(const kit::ImagePtr& shader) {
    // Each drawColorFever* passes four colours to feverLayer: two for the dark-corner ground and
    // two for the blending image drawn over it.
    return feverLayer(shader, 0x33000000, 0xE5000000, 0x80F2F380, 0xE5F2F380);
}
kit::ImagePtr ImageFilter::drawColorFeverYellow2(const kit::ImagePtr& shader) {
    return feverLayer(shader, 0xFFF7FBFE, 0xFFF7FBFE, 0xFFF7FBFE, 0xFFFAEF86);
}
kit::ImagePtr ImageFilter::drawColorFeverYellow2b(const kit::ImagePtr& shader) {
    return feverLayer(shader, 0x00000000, 0xFF000000, 0x00FAEF86, 0xFFFAEF86);
}
kit::ImagePtr ImageFilter::drawColorFeverRed(const kit::ImagePtr& shader) {
    return feverLayer(shader, 0x33000000, 0xE5000000, 0x33F2DBDB, 0xCCF55516);
}
kit::ImagePtr ImageFilter::drawColorFeverRed2(const kit::ImagePtr& shader) {
    return feverLayer(shader, 0x80F2ACAC, 0xCC161A1A, 0x80F2ACAC, 0xCCF2ACAC);
}
kit::ImagePtr ImageFilter::drawColorFeverRed3(const kit::ImagePtr& shader) {
    return feverLayer(shader, 0x80F2ACAC, 0xCCF2ACAC, 0x80F2ACAC, 0xCC161A1A);
}
kit::ImagePtr ImageFilter::drawColorFeverGray(const kit::ImagePtr& shader) {
    return feverLayer(shader, 0xB2161637, 0xCC161637, 0xCCDCF4FE, 0xCCDCF4FE);
}
kit::ImagePtr ImageFilter::drawColorFeverGreen(const kit::ImagePtr& shader) {
    return feverLayer(shader, 0xFFD9F8B4, 0xFF204154, 0xBFD9F8B4, 0xE5D9F8B4);
}
kit::ImagePtr ImageFilter::drawColorFeverGreen2(const kit::ImagePtr& shader) {
    return feverLayer(shader, 0xBFD9F8B4, 0xE5D9F8B4, 0x80B7C0AD, 0xFF071C15);
}

kit::ImagePtr ImageFilter::createBlendingImage(const kit::ImagePtr& image, const uint32_t* colors,
                                               const float* locations, int gradient_num) {
    // Draws the gradient with the SourceIn mode. createBlendingImageNew differs only in drawing
    // the same gradient with a normal blend.
    return blendingImage(image, colors, locations, gradient_num, kit::BlendMode::SourceIn);
}

kit::ImagePtr ImageFilter::createBlendingImageNew(const kit::ImagePtr& image, const uint32_t* colors,
                                                  const float* locations, int gradient_num) {
    return blendingImage(image, colors, locations, gradient_num, kit::BlendMode::Normal);
}

kit::ImagePtr ImageFilter::hotRed(const kit::ImagePtr& image) {
    if (!image) return nullptr;
    const uint32_t colors[] = {0x73FF0000, 0x00000000};
    const float locations[] = {0.0f, 1.0f};
    // The glow is built before the photo record, at the photo's size, with a two-stop radial
    // gradient over it.
    const kit::ImagePtr glow = createBlendingImageNew(image, colors, locations, 2);
    return vexa::withRecord(image, [&](_VexaImage* photo) {
        {
            // The glow record is released before the saturation step. If it has no record, only
            // the saturation change is applied.
            ScopedImage layer = look::recordOf(glow);
            if (layer) blendWhole(photo, layer.get(), vexa::kBlendLighten, 250);
        }
        // Saturation is raised after the lighten blend, so the glow's colours are saturated too.
        vexa::adjustSaturation(photo, 12);
    });
}

// Only the image's size is used: the result is a radial gradient centred at (x, y) with end radius
// r on a canvas of that size, extended past both ends.
kit::ImagePtr ImageFilter::drawColorFever(const kit::ImagePtr& image, int x, int y, int r, const uint32_t* colors,
                                          const float* locations, int gradient_num) {
    const look::PixelSize size = look::pixelSizeOf(image);
    auto context = look::beginDrawing(size.width, size.height);
    if (!context) return nullptr;
    const kit::Point centre{static_cast<double>(x), static_cast<double>(y)};
    context->drawRadialGradient(look::gradientFromWords(colors, locations, gradient_num), centre, 0, centre, r,
                                look::kExtendBothEnds);
    return context->makeImage();
}

// A canvas of the image's size filled with one colour turned from a packed 32-bit value. The
// image's pixels are not drawn.
kit::ImagePtr ImageFilter::drawColorFever(const kit::ImagePtr& image, uint32_t color) {
    const look::PixelSize size = look::pixelSizeOf(image);
    auto context = look::beginDrawing(size.width, size.height);
    if (!context) return nullptr;
    context->setFillColor(ImageUtil::colorFromInt(color));
    context->fillRect(kit::Rect(0, 0, size.width, size.height));
    return context->makeImage();
}
