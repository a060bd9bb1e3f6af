// GIF frames through giflib's record interface, so that each frame's size is checked before
// any raster is allocated. Frames are composed on the logical screen the way browsers do.
#include <algorithm>
#include <cstring>

#include <gif_lib.h>

#include "kit/foundation/Log.h"
#include "kit/graphics/Codecs.h"

namespace kit::codecs {

namespace {

struct Reader {
    std::string_view data;
    size_t at = 0;
};

int readGif(GifFileType* gif, GifByteType* buf, int len) {
    auto* r = static_cast<Reader*>(gif->UserData);
    const size_t n = std::min<size_t>(size_t(len), r->data.size() - r->at);
    std::memcpy(buf, r->data.data() + r->at, n);
    r->at += n;
    return int(n);
}

struct GifCloser {
    void operator()(GifFileType* g) const {
        int error = 0;
        DGifCloseFile(g, &error);
    }
};

struct Control {
    int disposal = DISPOSAL_UNSPECIFIED;
    int transparent = NO_TRANSPARENT_COLOR;
    int delay = 0;  // hundredths of a second
};

std::vector<GifFrame> fail(const std::string& why) {
    Log::warning("Image: GIF not decoded: " + why);
    return {};
}

}  // namespace

bool looksLikeGif(std::string_view d) {
    return d.size() >= 6 && (d.substr(0, 6) == "GIF87a" || d.substr(0, 6) == "GIF89a");
}

std::vector<GifFrame> decodeGif(std::string_view data) {
    Reader reader{data};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, readGif, &error));
    if (!gif) return fail(GifErrorString(error) ? GifErrorString(error) : "cannot open");
    const int sw = gif->SWidth, sh = gif->SHeight;
    if (!sizeAllowed(sw, sh)) return fail("screen size " + std::to_string(sw) + "x" + std::to_string(sh));

    const size_t canvasBytes = size_t(sw) * sh * 4;
    std::vector<uint8_t> canvas(canvasBytes, 0);  // RGBA straight; transparent to start
    std::vector<uint8_t> previous;
    std::vector<GifFrame> frames;
    uint64_t totalPixels = 0;
    Control control;
    std::vector<GifByteType> line;

    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return fail("truncated record");
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) return fail("bad extension");
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
                GraphicsControlBlock gcb;
                DGifExtensionToGCB(ext[0], ext + 1, &gcb);
                control = {gcb.DisposalMode, gcb.TransparentColor, gcb.DelayTime};
            }
            while (ext) {
                if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) return fail("bad extension");
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return fail("bad image descriptor");
        const GifImageDesc& desc = gif->Image;
        if (desc.Width <= 0 || desc.Height <= 0 || !sizeAllowed(desc.Width, desc.Height))
            return fail("frame size " + std::to_string(desc.Width) + "x" + std::to_string(desc.Height));
        totalPixels += uint64_t(sw) * sh;
        if (totalPixels > Image::kMaxPixels) return fail("too many frames for the pixel limit");
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map) return fail("no colour map");

        if (control.disposal == DISPOSE_PREVIOUS) previous = canvas;
        // Rows in file order; interlaced frames come in four passes.
        std::vector<int> rows;
        rows.reserve(desc.Height);
        if (desc.Interlace) {
            static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < desc.Height; y += step[pass]) rows.push_back(y);
        } else {
            for (int y = 0; y < desc.Height; ++y) rows.push_back(y);
        }
        line.resize(desc.Width);
        for (int y : rows) {
            if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) return fail("truncated frame");
            const int cy = desc.Top + y;
            if (cy < 0 || cy >= sh) continue;
            for (int x = 0; x < desc.Width; ++x) {
                const int cx = desc.Left + x;
                if (cx < 0 || cx >= sw) continue;
                const int index = line[x];
                if (index == control.transparent) continue;
                uint8_t* p = canvas.data() + (size_t(cy) * sw + cx) * 4;
                if (index >= map->ColorCount) {
                    p[0] = p[1] = p[2] = 0;
                } else {
                    p[0] = map->Colors[index].Red;
                    p[1] = map->Colors[index].Green;
                    p[2] = map->Colors[index].Blue;
                }
                p[3] = 255;
            }
        }
        PixelFormat f;
        f.alpha = AlphaInfo::Last;
        f.bytesPerRow = size_t(sw) * 4;
        ImagePtr image = Image::create(sw, sh, f, canvas);
        if (!image) return fail("frame not made");
        frames.push_back({image, control.delay / 100.0});

        if (control.disposal == DISPOSE_BACKGROUND) {
            for (int y = std::max(0, desc.Top); y < std::min(sh, desc.Top + desc.Height); ++y) {
                const int x0 = std::max(0, desc.Left), x1 = std::min(sw, desc.Left + desc.Width);
                if (x1 > x0) std::memset(canvas.data() + (size_t(y) * sw + x0) * 4, 0, size_t(x1 - x0) * 4);
            }
        } else if (control.disposal == DISPOSE_PREVIOUS && !previous.empty()) {
            canvas = previous;
        }
        control = Control{};
    }
    if (frames.empty()) return fail("no frames");
    return frames;
}

}  // namespace kit::codecs
