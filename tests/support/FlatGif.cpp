/*
 * Builds a GIF in memory with giflib: the encoder writes through appendGifBytes into a string, a
 * two-entry global colour table is set on the screen, and each rectangle becomes one image whose
 * rows are all colour index 0.
 */
#include "tests/support/FlatGif.h"

#include <gif_lib.h>

namespace razoz::test {

namespace {

// The returned count is what giflib takes as the number of bytes written.
int appendGifBytes(GifFileType* gif, const GifByteType* data, int len) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size_t(len));
    return len;
}

}  // namespace

std::string flatGif(int screenWidth, int screenHeight, const std::vector<GifRect>& frames) {
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendGifBytes, &error);
    if (!gif) return {};
    GifColorType colours[2] = {{255, 0, 0}, {0, 0, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    EGifPutScreenDesc(gif, screenWidth, screenHeight, 1, 0, map);
    for (const GifRect& r : frames) {
        EGifPutImageDesc(gif, r.left, r.top, r.width, r.height, false, nullptr);
        // Zero-filled rows, so every pixel uses index 0; a frame 10 pixels wide sends 10 zero
        // bytes per row, whatever its height.
        std::vector<GifByteType> row(size_t(r.width), 0);
        for (int y = 0; y < r.height; ++y) EGifPutLine(gif, row.data(), r.width);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

}  // namespace razoz::test
