// Pictures from outside bytes: a decoded picture is whole and consistent, or there is none.
#include <string_view>

#include "kit/graphics/Codecs.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/OutsidePicture.h"
#include "tests/fuzz/FuzzTargets.h"

namespace razoz::fuzz {

namespace {

void checkPicture(const kit::ImagePtr& image) {
    check(image->pixelWidth() > 0 && image->pixelHeight() > 0, "a decoded picture has a size");
    check(uint64_t(image->pixelWidth()) * uint64_t(image->pixelHeight()) <= kit::Image::kMaxPixels,
          "a decoded picture is within the pixel cap");
    check(image->byteCount() >= size_t(image->pixelHeight()) * image->bytesPerRow(), "a decoded picture has its rows");
    check(image->rgbaPremultipliedBytes().size() == size_t(image->pixelWidth()) * image->pixelHeight() * 4,
          "a decoded picture converts to RGBA");
}

}  // namespace

int imageDecode(const uint8_t* data, size_t size) {
    quietLog();
    // The decoders themselves, called directly: no screen here to keep answering.
    kit::codecs::allowMainThreadDecodes(true);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (kit::ImagePtr image = kit::Image::decode(bytes)) {
        checkPicture(image);
        // A small picture goes out and back in as PNG with its size.
        if (uint64_t(image->pixelWidth()) * image->pixelHeight() <= 64 * 64) {
            auto png = image->pngData();
            check(png.has_value(), "a decoded picture encodes as PNG");
            kit::ImagePtr again = kit::Image::decode(*png);
            check(again && again->pixelWidth() == image->pixelWidth() && again->pixelHeight() == image->pixelHeight(),
                  "the PNG of a decoded picture decodes to its size");
        }
    }
    // Within a small budget, a picture comes reduced to it or not at all.
    constexpr uint64_t kBudget = 32 * 32;
    if (kit::ImagePtr small = kit::decodeOutsidePicture(bytes, kBudget)) {
        checkPicture(small);
        check(uint64_t(small->pixelWidth()) * uint64_t(small->pixelHeight()) <= kBudget,
              "a bounded picture is within its budget");
    }
    // An animation from outside: whole frames of its screen, no more of them than the budget holds.
    uint64_t played = 0;
    for (const auto& frame : kit::decodeOutsideGif(bytes, 4 * kBudget)) {
        check(frame.image != nullptr, "every outside GIF frame has a picture");
        checkPicture(frame.image);
        played += uint64_t(frame.image->pixelWidth()) * uint64_t(frame.image->pixelHeight());
    }
    check(played <= 4 * kBudget, "an outside animation is within its budget");
    const uint64_t decodedBefore = kit::codecs::decodeWork().gifPixels;
    const auto frames = kit::Image::decodeGif(bytes);
    check(kit::codecs::decodeWork().gifPixels - decodedBefore <= kit::Image::kMaxGifPixels,
          "GIF decoding stays within the animation budget");
    for (const auto& frame : frames) {
        check(frame.image != nullptr, "every GIF frame has a picture");
        checkPicture(frame.image);
        check(frame.image->pixelWidth() == frames.front().image->pixelWidth() &&
                  frame.image->pixelHeight() == frames.front().image->pixelHeight(),
              "every GIF frame has the screen's size");
        check(frame.delay >= 0, "GIF delays are not negative");
    }
    return 0;
}

}  // namespace razoz::fuzz

#ifdef RAZOZ_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return razoz::fuzz::imageDecode(data, size); }
#endif
