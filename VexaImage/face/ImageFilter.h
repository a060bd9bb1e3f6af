#pragma once
// The pixel library's looks: each takes a picture and returns a new one made through a
// record (vexa::withRecord); nil in gives nil out.
#include <cstdint>
#include <functional>
#include <vector>

#include "VexaImage/base/VexaImage.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

class ImageFilter {
public:
    ImageFilter() = delete;

    // curves, blends, colour balance, colour spaces: declared below

    // Midtones shifted cyan-red by trunc(60 * value) and yellow-blue by trunc(-60 * value),
    // lightness kept: positive warms, negative cools. The same picture when |value| < 1e-5.
    static kit::ImagePtr whiteBalance(const kit::ImagePtr& image, float value);
    // Colour balance with the nine amounts (shadows, midtones, highlights per axis).
    static kit::ImagePtr colorBalance(const kit::ImagePtr& image, double cyan_red_l, double cyan_red_m,
                                      double cyan_red_h, double magenta_green_l, double magenta_green_m,
                                      double magenta_green_h, double yellow_blue_l, double yellow_blue_m,
                                      double yellow_blue_h, int preserve_luminosity);
    // A brightening tone curve and a little more saturation.
    static kit::ImagePtr foodLighten(const kit::ImagePtr& image);
    // Cooler highlights and warmer midtones, then a tone curve.
    static kit::ImagePtr foodWhite(const kit::ImagePtr& image);

    // --- blurs ---
    // Zoom blur of the rectangle around (cx, cy) (see vexa::zoomMotionBlur); quality is unused.
    static kit::ImagePtr zoomMotionBlur(const kit::ImagePtr& image, int x, int y, int width, int height, int cx, int cy,
                                        int length, int outward, int quality);

    // --- looks: classic ---
    // The size argument of the ...:size: looks is accepted and not used.
    static kit::ImagePtr xProIIFilter(const kit::ImagePtr& image, kit::Size size);
    static kit::ImagePtr LomoFi(const kit::ImagePtr& image, kit::Size size);
    // The bundle overlay "m1977.jpg", aspect-filled.
    static kit::ImagePtr f1977(const kit::ImagePtr& image, kit::Size size);
    static kit::ImagePtr studio(const kit::ImagePtr& image, kit::Size size);
    // The bundle overlay "cnm.JPG", stretched.
    static kit::ImagePtr cerbbeanNoon(const kit::ImagePtr& image, kit::Size size);
    static kit::ImagePtr polaroid_g(const kit::ImagePtr& image, kit::Size size);
    static kit::ImagePtr polaroid_y(const kit::ImagePtr& image, kit::Size size);
    static kit::ImagePtr lomo(const kit::ImagePtr& image, kit::Size size);
    static kit::ImagePtr foodColor(const kit::ImagePtr& image);
    static kit::ImagePtr magickPurple(const kit::ImagePtr& image);
    static kit::ImagePtr HDR(const kit::ImagePtr& image);
    static kit::ImagePtr HDRDarkenBlue(const kit::ImagePtr& image);
    static kit::ImagePtr HDRRed(const kit::ImagePtr& image);
    static kit::ImagePtr Brannan(const kit::ImagePtr& image);
    // Flags 0..3 pick a midtone colour balance, any other none; nil when the photo cannot
    // be converted.
    static kit::ImagePtr lomo4(const kit::ImagePtr& image, int flag);
    static kit::ImagePtr sketch(const kit::ImagePtr& image, kit::Size size);
    // White at both corners of the diagonal fading to transparent between 0.4 and 0.6.
    static kit::ImagePtr createMagicPurpleMask(int width, int height);

    // --- looks: colour fever ---
    // The shader is stretched to the photo; only its size and alpha shape the result.
    static kit::ImagePtr colorFeverYellow(const kit::ImagePtr& image, const kit::ImagePtr& shader);
    static kit::ImagePtr colorFeverYellow2(const kit::ImagePtr& image, const kit::ImagePtr& shader);
    static kit::ImagePtr colorFeverRed(const kit::ImagePtr& image, const kit::ImagePtr& shader);
    static kit::ImagePtr colorFeverRed2(const kit::ImagePtr& image, const kit::ImagePtr& shader);
    static kit::ImagePtr colorFeverRed3(const kit::ImagePtr& image, const kit::ImagePtr& shader);
    static kit::ImagePtr colorFeverGray(const kit::ImagePtr& image, const kit::ImagePtr& shader);
    static kit::ImagePtr colorFeverGreen(const kit::ImagePtr& image, const kit::ImagePtr& shader);
    static kit::ImagePtr colorFeverGreen2(const kit::ImagePtr& image, const kit::ImagePtr& shader);
    // Mixing stages; a shader of another size than the photo is stretched to it first.
    static kit::ImagePtr addColorFeverYellow(const kit::ImagePtr& image, const kit::ImagePtr& shader);
    static kit::ImagePtr addColorFeverYellow2(const kit::ImagePtr& image, const kit::ImagePtr& shader);
    static kit::ImagePtr addColorFeverRed(const kit::ImagePtr& image, const kit::ImagePtr& shader);
    static kit::ImagePtr addColorFeverRed2(const kit::ImagePtr& image, const kit::ImagePtr& shader);
    static kit::ImagePtr addColorFeverRed3(const kit::ImagePtr& image, const kit::ImagePtr& shader);
    static kit::ImagePtr addColorFeverGray(const kit::ImagePtr& image, const kit::ImagePtr& shader);
    static kit::ImagePtr addColorFeverGreen(const kit::ImagePtr& image, const kit::ImagePtr& shader);
    static kit::ImagePtr addColorFeverGreen2(const kit::ImagePtr& image, const kit::ImagePtr& shader);
    // Fever layers of the shader's size: a gradient shaped by its alpha over a dark corner.
    static kit::ImagePtr drawColorFeverYellow(const kit::ImagePtr& shader);
    static kit::ImagePtr drawColorFeverYellow2(const kit::ImagePtr& shader);
    static kit::ImagePtr drawColorFeverYellow2b(const kit::ImagePtr& shader);
    static kit::ImagePtr drawColorFeverRed(const kit::ImagePtr& shader);
    static kit::ImagePtr drawColorFeverRed2(const kit::ImagePtr& shader);
    static kit::ImagePtr drawColorFeverRed3(const kit::ImagePtr& shader);
    static kit::ImagePtr drawColorFeverGray(const kit::ImagePtr& shader);
    static kit::ImagePtr drawColorFeverGreen(const kit::ImagePtr& shader);
    static kit::ImagePtr drawColorFeverGreen2(const kit::ImagePtr& shader);
    // A radial gradient from the centre to the half-diagonal, confined to the image's alpha
    // (source-in) / drawn over the whole image.
    static kit::ImagePtr createBlendingImage(const kit::ImagePtr& image, const uint32_t* colors,
                                             const float* locations, int gradient_num);
    static kit::ImagePtr createBlendingImageNew(const kit::ImagePtr& image, const uint32_t* colors,
                                                const float* locations, int gradient_num);
    // A red gradient lightening the photo, then a little more saturation.
    static kit::ImagePtr hotRed(const kit::ImagePtr& image);
    // Of the image's size: a radial gradient around (x, y) out to r, the last stop beyond;
    // a solid colour.
    static kit::ImagePtr drawColorFever(const kit::ImagePtr& image, int x, int y, int r, const uint32_t* colors,
                                        const float* locations, int gradient_num);
    static kit::ImagePtr drawColorFever(const kit::ImagePtr& image, uint32_t color);

    // --- looks: film and tone ---
    static kit::ImagePtr oldFilm(const kit::ImagePtr& image);
    static kit::ImagePtr toaster(const kit::ImagePtr& image);
    static kit::ImagePtr addSunset(const kit::ImagePtr& image);
    static kit::ImagePtr scratches(const kit::ImagePtr& image);
    static kit::ImagePtr nash(const kit::ImagePtr& image);
    static kit::ImagePtr vale(const kit::ImagePtr& image);
    static kit::ImagePtr walden(const kit::ImagePtr& image);
    static kit::ImagePtr amaro(const kit::ImagePtr& image);
    static kit::ImagePtr wbFilm(const kit::ImagePtr& image);
    static kit::ImagePtr brightGreen(const kit::ImagePtr& image);
    static kit::ImagePtr country(const kit::ImagePtr& image);
    // Of the image's size: a radial gradient between two circles, extended at both ends.
    static kit::ImagePtr createDarkMaskImage(const kit::ImagePtr& image, kit::Point start, kit::Point end,
                                             int startradius, int endradius, const uint32_t* colors,
                                             const float* locations, int gradient_num);

    // --- looks: masks ---
    // Masks are aspect-filled to the photo unless said; a nil mask only skips its blend.
    static kit::ImagePtr redsun(const kit::ImagePtr& image, const kit::ImagePtr& mask_screen,
                                const kit::ImagePtr& mask_over);
    static kit::ImagePtr grandBleu(const kit::ImagePtr& image, const kit::ImagePtr& gb_mask_tb,
                                   const kit::ImagePtr& gb_mask_m);
    static kit::ImagePtr vivo(const kit::ImagePtr& image, const kit::ImagePtr& vivo_mask);
    static kit::ImagePtr pro(const kit::ImagePtr& image, const kit::ImagePtr& pro_mask);
    // Masks at their own size: blended only when that is the photo's size.
    static kit::ImagePtr pureWhite(const kit::ImagePtr& image, const kit::ImagePtr& pure_mask);
    static kit::ImagePtr simpleElegant(const kit::ImagePtr& image, const kit::ImagePtr& simple_mask,
                                       const kit::ImagePtr& simple_mask1);
    // Nil unless the photo and both masks convert; second mask in overlay, first in screen.
    static kit::ImagePtr trudirect(const kit::ImagePtr& image, const kit::ImagePtr& trud_mask,
                                   const kit::ImagePtr& trud_mask1);
    // The mask is converted and released, never blended.
    static kit::ImagePtr darkGreen(const kit::ImagePtr& image, const kit::ImagePtr& dark_mask);
    static kit::ImagePtr pinkWorld(const kit::ImagePtr& image, const kit::ImagePtr& pink_mask,
                                   const kit::ImagePtr& pink_mask1);
    static kit::ImagePtr split(const kit::ImagePtr& image, const kit::ImagePtr& split_mask,
                               const kit::ImagePtr& split_mask1);
    static kit::ImagePtr lomo2(const kit::ImagePtr& image, const kit::ImagePtr& lomo2_mask);
    static kit::ImagePtr gradientBlue(const kit::ImagePtr& image);
    static kit::ImagePtr lightengreen(const kit::ImagePtr& image);
    static kit::ImagePtr lightengreen2(const kit::ImagePtr& image);
    static kit::ImagePtr simpleElegant3(const kit::ImagePtr& image);
    // Of the image's size: a linear gradient from start to end, extended at both ends, over
    // the image itself when isdrawImage is set.
    static kit::ImagePtr createMaskImage(const kit::ImagePtr& image, const uint32_t* i_colors, const float* locations,
                                         int num, kit::Point start, kit::Point end, bool isdrawImage);

    // --- skin beautify ---
    static kit::ImagePtr moreBeauteDefault(const kit::ImagePtr& image);
    // light, blur and sharpen (the third value) with a neutral hue.
    static kit::ImagePtr moreBeaute(const kit::ImagePtr& image, int light, int blur, int hue);
    static kit::ImagePtr moreBeauteUser(const kit::ImagePtr& image, int light, int blur, int hue);
    static kit::ImagePtr moreBeauteGray(const kit::ImagePtr& image);
    static kit::ImagePtr moreBeauteMoonlight(const kit::ImagePtr& image);
    static kit::ImagePtr moreBeauteSlight(const kit::ImagePtr& image);
    static kit::ImagePtr moreBeauteFresh(const kit::ImagePtr& image);
    static kit::ImagePtr moreBeauteCountryside(const kit::ImagePtr& image);
    static kit::ImagePtr moreBeauteSexy(const kit::ImagePtr& image);
    // The mask is aspect-filled to the photo.
    static kit::ImagePtr moreBeauteMoon(const kit::ImagePtr& image, const kit::ImagePtr& maskimage);
    static kit::ImagePtr moreBeauteSweet(const kit::ImagePtr& image);
    static kit::ImagePtr moreBeauteABS(const kit::ImagePtr& image);
    static kit::ImagePtr moreBeauteClear(const kit::ImagePtr& image);
    static kit::ImagePtr moreBeauteLittle(const kit::ImagePtr& image);
    static kit::ImagePtr moreBeauteMidd(const kit::ImagePtr& image);
    static kit::ImagePtr moreBeauteQx(const kit::ImagePtr& image);
    static kit::ImagePtr moreBeauteCandy(const kit::ImagePtr& image);
    static kit::ImagePtr moreBeauteWB(const kit::ImagePtr& image);
    // The conversion round trip only.
    static kit::ImagePtr moreBeauteNo(const kit::ImagePtr& image);
    // Nil for a nil photo or decoration; the decoration itself for a cosmetic type above 1;
    // else the decoration with the styled photo's colours under its visible pixels. The
    // frame and the face list do not influence the result.
    static kit::ImagePtr moreBeauteCosmetics(const kit::ImagePtr& image, const kit::ImagePtr& decorateImage, int style,
                                             kit::Rect decorateFrame, const std::vector<kit::Rect>& faceDeterInfo,
                                             int cosmeticType);
    static void faceDeter();
    // Unsharp mask, then a curve on red and green.
    static kit::ImagePtr portraitHDR(const kit::ImagePtr& image);

    // --- warps (the record operations of VexaLiquefy2); points given as floats are truncated ---
    // Start and end as fractions of the width and height.
    static kit::ImagePtr liquefy(const kit::ImagePtr& image, int radius, float fx1, float fy1, float fx2, float fy2,
                                 int strength);
    static kit::ImagePtr liquefy_i(const kit::ImagePtr& image, int radius, double startPointX, double startPointY,
                                   double endPointX, double endPointY, int strength);
    static kit::ImagePtr liquefy_i_alloced(const kit::ImagePtr& image, int radius, float startPointX,
                                           float startPointY, float endPointX, float endPointY, int strength);
    static kit::ImagePtr liquefy_i_alloced_pool(const kit::ImagePtr& image, int radius, float startPointX,
                                                float startPointY, float endPointX, float endPointY, int strength);
    static kit::ImagePtr diffuse(const kit::ImagePtr& image, kit::Point centerPoint, int radius, int strength);
    static kit::ImagePtr diffuse_i(const kit::ImagePtr& image, kit::Point centerPoint, int radius, int strength);
    static kit::ImagePtr diffuse_i_alloced(const kit::ImagePtr& image, kit::Point centerPoint, int radius,
                                           int strength);
    static kit::ImagePtr diffuse_i_alloced_pool(const kit::ImagePtr& image, kit::Point centerPoint, int radius,
                                                int strength);
    static kit::ImagePtr diffuse_big_eye(const kit::ImagePtr& image, kit::Point centerPoint1, kit::Point centerPoint2,
                                         int strength);
    static kit::ImagePtr shrink_i(const kit::ImagePtr& image, kit::Point centerPoint, kit::Rect rect,
                                  kit::Point leftEyePoint, kit::Point rightEyePoint, int strength);
    static kit::ImagePtr smile(const kit::ImagePtr& image, kit::Point point1, kit::Point point2, kit::Point point3,
                               int strength);
    static kit::ImagePtr autocheekUp(const kit::ImagePtr& image, kit::Point lefteye, kit::Point righteye,
                                     kit::Point mouth, int level);
    // The two warp pools, sized for a photo of this picture's size (none: 20-byte buckets).
    static void startPool(const kit::ImagePtr& image);
    static void cleanPool();

    // --- face shapes; point roles as in VexaFaceShape.h ---
    static kit::ImagePtr autoFaceBeuaty_oval(const kit::ImagePtr& image, kit::Rect rect, kit::Point point1,
                                             kit::Point point2, kit::Point point3, int firstScale);
    static kit::ImagePtr autoFaceBeuaty_square(const kit::ImagePtr& image, kit::Rect rect, kit::Point point1,
                                               kit::Point point2, kit::Point point3, int firstScale);
    static kit::ImagePtr autoFaceBeuaty_circle(const kit::ImagePtr& image, kit::Rect rect, kit::Point point1,
                                               kit::Point point2, kit::Point point3, int firstScale);
    static kit::ImagePtr autoFaceBeuaty_cone(const kit::ImagePtr& image, kit::Rect rect, kit::Point point1,
                                             kit::Point point2, kit::Point point3, int firstScale);
    // The picture and the proportion code (0 when the shape did not run).
    struct GoldResult {
        kit::ImagePtr image;
        int code = 0;
    };
    static GoldResult autoFaceBeuaty_gold(const kit::ImagePtr& image, kit::Rect rect, kit::Point point1,
                                          kit::Point point2, kit::Point point3);
    static kit::ImagePtr autoFaceBeuaty_gold_doing(const kit::ImagePtr& image, kit::Rect rect, kit::Point point1,
                                                   kit::Point point2, kit::Point point3, int firstScale);
    // Logs its arguments and returns the picture unchanged.
    static kit::ImagePtr autoFaceBeuaty(const kit::ImagePtr& image, kit::Rect rect, kit::Point point1,
                                        kit::Point point2, kit::Point point3, float firstScale, float secondScale);

    // --- eye, nose and teeth retouch ---
    static kit::ImagePtr autoRemove_Circle(const kit::ImagePtr& image, kit::Point lefteye, kit::Point righteye,
                                           int level);
    static kit::ImagePtr autobrightEye(const kit::ImagePtr& image, kit::Point lefteye, kit::Point righteye, int level);
    static kit::ImagePtr autoBaseHno(const kit::ImagePtr& image, kit::Point lefteye, kit::Point righteye,
                                     kit::Point mouth, int level);
    // Stop points as pairs x, y.
    static kit::ImagePtr toothWhite(const kit::ImagePtr& image, const std::vector<int>& point);

    // --- decorative generators and spare looks ---
    // The two random sources of the generated decorations: uniform numbers in [0, 1) for
    // positions (ObjVexaMath::random when empty) and the C random() for choosing among
    // images (::random when empty). Tests inject fixed sequences.
    struct DecorRandom {
        std::function<float()> uniform;
        std::function<long()> choice;
        float nextUniform() const;
        long nextChoice() const;
    };
    // Tinted photo with snowflakes / light orbs and halos / sparkles over it; nil for nil
    // or a photo without pixels.
    static kit::ImagePtr feelgoodSnow(const kit::ImagePtr& image, kit::Size size, const DecorRandom& random = {});
    static kit::ImagePtr addSnow(const kit::ImagePtr& image, const DecorRandom& random = {});
    // A disc of diameter trunc(min(width / 2, height / 2) * 0.75) centred in width x height,
    // blurred by the sigma blur; nil for a size without pixels.
    static kit::ImagePtr createSnowflake(int width, int height, const kit::Color& color, int blur);
    static kit::ImagePtr magicHour(const kit::ImagePtr& image, kit::Size size);
    static kit::ImagePtr addMagickHour(const kit::ImagePtr& image);
    // Three white orbs near the top left and a glow from the corner (0, 0).
    static kit::ImagePtr createMagickLight(int width, int height);
    static kit::ImagePtr partyDazzle(const kit::ImagePtr& image, kit::Size size, const DecorRandom& random = {});
    static kit::ImagePtr addDazzle(const kit::ImagePtr& image, const DecorRandom& random = {});
    // The seven sparkle images of addDazzle for a picture of this size (squares of side
    // 2 * trunc(M * k / 750), M the longer side); images that cannot be made are left out.
    static std::vector<kit::ImagePtr> createDazzles(int width, int height, const DecorRandom& random = {});
    // count sparkles, each chosen through the index table (entries outside the array are
    // skipped), screened into the region (x, y, w, h), kept inside the record's right and
    // bottom edges where they fit. Always true.
    static bool drawDazzle(vexa::_VexaImage* image, const std::vector<kit::ImagePtr>& dazzles, int count,
                           const int* indexs, int indexs_len, int x, int y, int w, int h,
                           const DecorRandom& random = {});
    static kit::ImagePtr polaroid(const kit::ImagePtr& image, kit::Size size);
    // Radial gradients of the stops from radius 0, extended at both ends: centred at
    // (2w / 5, 2h / 5) / near the top-left corner. Nil for no stops or no pixels.
    static kit::ImagePtr drawSunset(int w, int h, const uint32_t* colors, const float* locations, int gradient_num);
    static kit::ImagePtr drawSunset2(int w, int h, const uint32_t* colors, const float* locations, int gradient_num);
    static kit::ImagePtr sharpenImage(const kit::ImagePtr& image, int percent);
    // The ornament placed by cutOp (1..12) and blended in mode comOp at opacity percent;
    // other placements blend nothing. Nil when the photo or the ornament is nil.
    static kit::ImagePtr ornamentComposition(const kit::ImagePtr& image, const kit::ImagePtr& mask, int comOp,
                                             int cutOp, int opacity);
    static kit::ImagePtr dePurple(const kit::ImagePtr& image);
    // flat != 0: top-bottom mirror; 0: left-right mirror.
    static kit::ImagePtr tranformImage(const kit::ImagePtr& image, int flat);
    // Up to five 4-byte groups from the end backward, to the log at debug level.
    static void dump_mem(const unsigned char* bytes, int length);
};
