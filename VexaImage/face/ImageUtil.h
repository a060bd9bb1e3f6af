#pragma once
// Picture utilities of the pixel library: the crossing between platform pictures and
// records, and the adjustments. Every operation given nil returns nil.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VexaImage/base/VexaImage.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

namespace kit {
class PixelBuffer;
}

class ImageUtil {
public:
    ImageUtil() = delete;

    // --- the bridge ---
    // Width and height each truncated toward zero.
    static kit::Size fixSize(kit::Size size);
    // The picture drawn into fresh RGBA premultiplied-last bytes of its size in points
    // (width * 4 per row). The caller owns the buffer (std::free); null when it could
    // not be made, and *length is then left alone.
    static unsigned char* GetPixData(const kit::ImagePtr& image, unsigned* length);
    // Fills the record (size in points, 32 bits per pixel) with straight-alpha pixels.
    // When no buffer could be made pData is null; callers test it.
    static void UIImage2stImage(const kit::ImagePtr& image, vexa::_VexaImage* stImage);
    // Premultiplies and turns the record into a picture. Consumes the buffer whatever
    // happens and leaves pData null. Nil for a record without pixels.
    static kit::ImagePtr stImage2UIImage(vexa::_VexaImage* stImage);
    static kit::ImagePtr stImage2UIImage_alloced(vexa::_VexaImage* stImage);
    // Frees the buffer once; a record without one is left alone.
    static void freeStImage(vexa::_VexaImage* stImage);
    // RGBA premultiplied-last bytes (width * 4 per row, from std::malloc) to a picture;
    // the buffer is always consumed.
    static kit::ImagePtr imageWithBits(unsigned char* bits, kit::Size size);
    static kit::ImagePtr alloc_imageWithBits(unsigned char* bits, kit::Size size);
    // Straight-alpha RGBA bytes to a picture (copied); nil when length is too short.
    static kit::ImagePtr FromPixData(const unsigned char* bytes, unsigned length, unsigned width, unsigned height);
    // width x height (scale 1) filled entirely with the colour; nil for an empty size.
    static kit::ImagePtr CreateMask(unsigned width, unsigned height, const kit::Color& color);
    // A redrawn copy at the picture's own size.
    static kit::ImagePtr copyImage(const kit::ImagePtr& image);

    // --- adjustments ---
    // The editor's adjustment: brightness, saturation matrix and contrast table, sharpen.
    // The same picture when all four are neutral.
    static kit::ImagePtr changeBrightnessContrastSaturation2(const kit::ImagePtr& image, int brightness, int contrast,
                                                             float saturationValue, int sharpen);
    // Brightness then contrast on the colour bytes of 4-byte pixels, layout kept.
    static kit::ImagePtr changeBrightnessContrast(const kit::ImagePtr& image, int brightness, int contrast);
    static kit::ImagePtr changeBrightness(const kit::ImagePtr& image, int brightness);
    static kit::ImagePtr changeContrast(const kit::ImagePtr& image, float contrast);
    // Brightness and contrast as above; saturation and sharpen (50 is neutral here) as the
    // editor's adjustment applies them.
    static kit::ImagePtr changeBrightnessContrastSaturationSharpen(const kit::ImagePtr& image, int brightness,
                                                                   int contrast, float saturationValue, int sharpen);

    // curves, blends, colour balance, colour spaces: declared below

    // --- geometry, drawing, gradient masks and focus masks ---
    // Never enlarges: scaled to the box height when taller, then to the box width when wider.
    static kit::Size fitSize(kit::Size size, kit::Size box);
    // The fitted size centred in the box.
    static kit::Rect frameSize(kit::Size size, kit::Size box);
    // Box-size pictures: letterboxed; unscaled and centred; covering the box, cut evenly.
    static kit::ImagePtr fitInSize(const kit::ImagePtr& image, kit::Size size);
    static kit::ImagePtr centerInSize(const kit::ImagePtr& image, kit::Size size);
    static kit::ImagePtr fillSize(const kit::ImagePtr& image, kit::Size size);
    static kit::ImagePtr resizeHalf(const kit::ImagePtr& image);
    // The same picture when either side is within 1e-5 of 0; else stretched to the size.
    static kit::ImagePtr ScaleSize(const kit::ImagePtr& image, kit::Size size);
    // Drawn at its own size in coordinates scaled by (x, y), in a context of the size.
    static kit::ImagePtr ScaleImage(const kit::ImagePtr& image, kit::Size size, float x, float y);
    // The second picture stretched over the first, at the first's size.
    static kit::ImagePtr CombineImage(const kit::ImagePtr& image, const kit::ImagePtr& img2);
    // 0xAARRGGBB to a colour.
    static kit::Color colorFromInt(uint32_t argb);
    // A circle of diameter r whose bounding box starts at (x, y), on transparent.
    static kit::ImagePtr drawCircle(kit::Size size, float x, float y, int r, const kit::Color& color);
    // The text (clipped lines, left-aligned) in the text colour on transparent; an italic
    // face when is_english. A size within 1e-4 of 0 in either side becomes the text's own
    // width + 50 by its height. The background colour is not used. Nil for a nil text.
    static kit::ImagePtr drawTextSize(kit::Size size, int font_size, const std::string* content,
                                      const kit::Color& color, const kit::Color& bg_color, bool is_english);
    static kit::ImagePtr drawTextSize(kit::Size size, int font_size, const std::string* content,
                                      const kit::Color& color, const kit::Color& bg_color);
    // The picture at its size with one line of text whose baseline starts at (x, y).
    static kit::ImagePtr addFont(const kit::ImagePtr& image, const std::string& FontType, float FontSize, float x,
                                 float y, uint32_t color, const std::string& FontText);
    // Clipped to a rounded rectangle with 6-pixel corners / drawn without a clip.
    static kit::ImagePtr createRoundedRectImage(const kit::ImagePtr& image, kit::Size size);
    static kit::ImagePtr createNomalRectImage(const kit::ImagePtr& image, kit::Size size);
    // Radial stop masks (colours 0xAARRGGBB at locations 0..1); nil for an empty size or
    // no stops.
    static kit::ImagePtr createDarkCornerMask(int width, int height, const uint32_t* colors, const float* locations,
                                              int gradient_num);
    static kit::ImagePtr createMagickHour(int width, int height, const uint32_t* colors, const float* locations,
                                          int gradient_num);
    // random: three uniform numbers in 0..1 are drawn from it (ObjVexaMath::random by default).
    static kit::ImagePtr createDazzle(int width, int height, const uint32_t* colors, const float* locations,
                                      int gradient_num, const std::function<float()>& random = {});
    // A blurred disc of the colour.
    static kit::ImagePtr createMagickHour(int width, int height, uint32_t color, int blur);

    // The whole photo through the direct mask Gaussian; alpha 255.
    static kit::ImagePtr CreateGaussBlur(const kit::ImagePtr& image, int sigma, int radius);
    // Blurred copy, transparent in the sharp band or disc, alpha rising linearly to opaque
    // through the transition. angle in degrees. Lengths and the disc's centre are taken
    // within +-vexa::kMaxBandLength.
    static kit::ImagePtr createLinearMask(const kit::ImagePtr& image, int inner, int outer, float angle, int cenx,
                                          int ceny, int sigma, int radius);
    static kit::ImagePtr createCircleMask(const kit::ImagePtr& image, int radius1, int radius2, int cenx, int ceny,
                                          int sigma, int radius);
    // Pixel-buffer forms of the same effect, composited onto the photo.
    static kit::ImagePtr linearBlur(const kit::ImagePtr& image, int inner, int outer, float angle, int cenx, int ceny,
                                    int sigma, int radius);
    static kit::ImagePtr circleBlur(const kit::ImagePtr& image, int radius1, int radius2, int cenx, int ceny,
                                    int sigma, int radius);
    // Transparent picture with the fade-in gradient below ceny + inner / 2.
    static kit::ImagePtr OplinearMask(int width, int height, int inner, int outer, int cenx, int ceny);

    // --- GIF and movie writers ---
    struct GifParams {
        int gif_width = 0;          // logical screen
        int gif_height = 0;
        double gif_frame_time = 0;  // milliseconds, truncated
    };
    // An animated GIF of the picture files, centred on the screen, written atomically. 0 when
    // written; -1 when an argument is missing, the list is empty, a frame cannot be loaded or
    // encoded, or the file cannot be written (no file is left then).
    static int MakeGif(const std::vector<std::string>* paths, const GifParams* make_param,
                       const std::string* dest_path);
    // An H.264 QuickTime movie of the picture files, frame n at n * frameRate seconds,
    // written on the writer's own thread and then offered to the photo album. Returns at
    // once; the completion (optional) gets the outcome on that thread.
    static void writeImagesToMovieAtPath(const std::vector<std::string>& paths, const std::string& destPath,
                                         kit::Size size, float frameRate,
                                         std::function<void(bool written)> completion = {});
    // 32-bit ARGB (premultiplied, alpha first) buffers: stretched to the size / drawn at
    // the picture's own pixel size with alpha skipped. Null when it cannot be made.
    static std::shared_ptr<kit::PixelBuffer> pixelBufferFromCGImage(const kit::ImagePtr& image, kit::Size size);
    static std::shared_ptr<kit::PixelBuffer> pixelBufferFromCGImageAndSize(const kit::ImagePtr& image,
                                                                           kit::Size size);
    // Each picture fitted into the size (aspect kept, centred on black), its file rewritten
    // atomically in its own format.
    static void resizeImageFitMovie(const std::vector<std::string>& paths, kit::Size size);
    static bool resizeOneImg(const std::string& path, kit::Size size);
};

namespace kit {
class BitmapContext;
}

namespace vexa {

// A zero-filled RGBA premultiplied-last bitmap of the sizes truncated to whole pixels;
// null, with the platform's message on standard error, when it cannot be made.
std::unique_ptr<kit::BitmapContext> createRGBABitmapContext(double width, double height);

// The record pattern of every face operation: convert, run the recipe when the record
// received pixels, convert back. Nil in gives nil out; nil when no buffer could be made.
kit::ImagePtr withRecord(const kit::ImagePtr& image, const std::function<void(_VexaImage*)>& recipe);

}  // namespace vexa
