// GIF frames through giflib's record interface, so that each frame's size and the decoding
// work of all of them are checked before any raster is allocated. Frames are composed on the
// logical screen the way browsers do; the screen clips them, and rows below it are skipped
// undecoded.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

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

std::unique_ptr<GifFileType, GifCloser> open(Reader& reader, std::string& error) {
    int code = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, readGif, &code));
    if (!gif) error = GifErrorString(code) ? GifErrorString(code) : "cannot open";
    return gif;
}

// Reads past the extension whose record type was just read; false on a broken block.
bool readExtension(GifFileType* gif, Control* control) {
    int code = 0;
    GifByteType* ext = nullptr;
    if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return false;
    // The library reads only a block of exactly four bytes; any other length is ignored and
    // the frame keeps the defaults.
    if (control && code == GRAPHICS_EXT_FUNC_CODE && ext) {
        GraphicsControlBlock gcb{};
        if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK)
            *control = {gcb.DisposalMode, gcb.TransparentColor, gcb.DelayTime};
    }
    while (ext) {
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return false;
    }
    return true;
}

bool frameSizeValid(const GifImageDesc& desc) {
    return desc.Width > 0 && desc.Height > 0 && sizeAllowed(desc.Width, desc.Height);
}

// The rows of a frame that are decoded: the screen clips a frame, and the rows of a plain
// frame below the screen's bottom are skipped undecoded. Interlaced frames spread their rows
// over the whole height in every pass, so they decode whole unless wholly off the screen.
int rowsToDecode(const GifImageDesc& desc, int sw, int sh) {
    if (desc.Left >= sw || desc.Top >= sh) return 0;
    if (desc.Interlace) return desc.Height;
    return std::min(desc.Height, sh - desc.Top);
}

// Skips what is left of the frame's pixel data without decoding it.
bool skipFrameData(GifFileType* gif, bool started) {
    GifByteType* block = nullptr;
    if (!started) {
        int codeSize = 0;
        if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR) return false;
    } else if (DGifGetCodeNext(gif, &block) == GIF_ERROR) {
        return false;
    }
    while (block) {
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
    }
    return true;
}

thread_local uint64_t decodedPixels = 0;

// The first pass reads only the records: how many frames, whether one of them covers the
// whole screen, that every frame's size is sound, and the decoding work (the pixels of the
// rows that will be decoded). Only the first maxFrames frames are counted, and checked; past
// them it looks only for a frame that fills the screen. No raster is decoded and nothing the
// size of the screen is allocated.
struct Layout {
    int frames = 0;  // of the first maxFrames
    bool screenFilled = false;
    uint64_t work = 0;
};

std::optional<Layout> scan(std::string_view data, size_t maxFrames, std::string& error) {
    Reader reader{data};
    auto gif = open(reader, error);
    if (!gif) return std::nullopt;
    const int sw = gif->SWidth, sh = gif->SHeight;
    auto stop = [&error](const std::string& why) -> std::optional<Layout> {
        error = why;
        return std::nullopt;
    };
    Layout layout;
    for (;;) {
        const bool counting = size_t(layout.frames) < maxFrames;
        if (!counting && layout.screenFilled) return layout;
        GifRecordType type;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return stop("truncated record");
        if (type == TERMINATE_RECORD_TYPE) return layout;
        if (type == EXTENSION_RECORD_TYPE) {
            if (!readExtension(gif.get(), nullptr)) return stop("bad extension");
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return stop("bad image descriptor");
        const GifImageDesc& desc = gif->Image;
        if (!frameSizeValid(desc))
            return stop("frame size " + std::to_string(desc.Width) + "x" + std::to_string(desc.Height));
        if (counting) {
            ++layout.frames;
            layout.work += uint64_t(rowsToDecode(desc, sw, sh)) * uint64_t(desc.Width);
            if (layout.work > Image::kMaxGifPixels) return stop("frames exceed the animation decoding limit");
        }
        if (desc.Left <= 0 && desc.Top <= 0 && int64_t{desc.Left} + desc.Width >= sw &&
            int64_t{desc.Top} + desc.Height >= sh) {
            layout.screenFilled = true;
        }
        if (!skipFrameData(gif.get(), false)) return stop("truncated frame");
    }
}

// The screen's size and the layout of the first maxFrames frames, checked against the limits.
struct Checked {
    int width, height;
    Layout layout;
};

std::optional<Checked> check(std::string_view data, size_t maxFrames, std::string& error) {
    Reader reader{data};
    auto gif = open(reader, error);
    if (!gif) return std::nullopt;
    const int sw = gif->SWidth, sh = gif->SHeight;
    if (!sizeAllowed(sw, sh)) {
        error = "screen size " + std::to_string(sw) + "x" + std::to_string(sh);
        return std::nullopt;
    }
    auto layout = scan(data, maxFrames, error);
    if (!layout) return std::nullopt;
    if (layout->frames == 0) {
        error = "no frames";
        return std::nullopt;
    }
    // Every frame comes out at the screen's size; a screen no frame fills is a header that
    // claims far more than the file holds.
    if (!layout->screenFilled) {
        error = "no frame fills the screen";
        return std::nullopt;
    }
    if (uint64_t(layout->frames) * uint64_t(sw) * uint64_t(sh) > Image::kMaxGifPixels) {
        error = "frames exceed the animation pixel limit";
        return std::nullopt;
    }
    return Checked{sw, sh, *layout};
}

// Paints a decoded row's opaque indices onto the RGBA canvas, clipped to the screen.
void paintRow(std::vector<uint8_t>& canvas, int sw, int sh, const GifImageDesc& desc, int y, const ColorMapObject* map,
              const GifByteType* line, int transparent) {
    const int cy = desc.Top + y;
    if (cy < 0 || cy >= sh) return;
    for (int x = 0; x < desc.Width; ++x) {
        const int cx = desc.Left + x;
        if (cx < 0 || cx >= sw) break;
        const int index = line[x];
        if (index == transparent) continue;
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

// Decodes the frame's rows and paints each onto the canvas as it comes, so nothing the size
// of the frame is held; rows no one sees are skipped (see rowsToDecode). False on a
// decoding error.
bool paintFrame(GifFileType* gif, std::vector<uint8_t>& canvas, int sw, int sh, const GifImageDesc& desc,
                const ColorMapObject* map, int transparent) {
    const int rows = rowsToDecode(desc, sw, sh);
    if (rows == 0) return skipFrameData(gif, false);
    std::vector<GifByteType> line(size_t(desc.Width));
    static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    const int passes = desc.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int first = desc.Interlace ? start[pass] : 0, by = desc.Interlace ? step[pass] : 1;
        for (int y = first; y < rows; y += by) {
            if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) return false;
            decodedPixels += uint64_t(desc.Width);
            paintRow(canvas, sw, sh, desc, y, map, line.data(), transparent);
        }
    }
    // The library ends the frame's data itself once every row is read.
    return rows == desc.Height || skipFrameData(gif, true);
}

}  // namespace

bool looksLikeGif(std::string_view d) {
    return d.size() >= 6 && (d.substr(0, 6) == "GIF87a" || d.substr(0, 6) == "GIF89a");
}

uint64_t decodedGifPixels() { return decodedPixels; }

std::optional<DecodeCost> gifDecodeCost(std::string_view data, size_t maxFrames, std::string* why) {
    std::string error;
    const auto checked = check(data, maxFrames, error);
    if (!checked) {
        if (why) *why = "GIF " + error;
        return std::nullopt;
    }
    // The canvas, the copy kept for a frame disposed to the previous picture, a decoded line
    // and the decoder's tables; each frame made is a copy of the canvas.
    const uint64_t screen = uint64_t(checked->width) * uint64_t(checked->height) * 4;
    DecodeCost cost;
    cost.width = uint32_t(checked->width);
    cost.height = uint32_t(checked->height);
    cost.pictureBytes = screen * uint64_t(checked->layout.frames);
    cost.decoderBytes = 2 * screen + 65536 + (64 << 10);
    return cost;
}

ImagePtr decodeFirstGifFrame(std::string_view data, double scale) {
    auto frames = decodeGif(data, 1);
    if (frames.empty()) return nullptr;
    ImagePtr first = frames.front().image;
    if (scale == 1.0) return first;
    return first->withScaleAndOrientation(scale, ImageOrientation::Up);
}

std::vector<GifFrame> decodeGif(std::string_view data, size_t maxFrames) {
    std::string error;
    if (maxFrames == 0) return fail("no frames asked for");
    const auto checked = check(data, maxFrames, error);
    if (!checked) return fail(error);
    Reader reader{data};
    auto gif = open(reader, error);
    if (!gif) return fail(error);
    const int sw = checked->width, sh = checked->height;

    std::vector<uint8_t> canvas;  // RGBA straight, transparent to start; made with the first frame
    std::vector<uint8_t> previous;
    std::vector<GifFrame> frames;
    Control control;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return fail("truncated record");
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            if (!readExtension(gif.get(), &control)) return fail("bad extension");
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return fail("bad image descriptor");
        const GifImageDesc& desc = gif->Image;
        if (!frameSizeValid(desc))
            return fail("frame size " + std::to_string(desc.Width) + "x" + std::to_string(desc.Height));
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map) return fail("no colour map");
        if (canvas.empty()) canvas.assign(size_t(sw) * sh * 4, 0);
        if (control.disposal == DISPOSE_PREVIOUS) previous = canvas;
        if (!paintFrame(gif.get(), canvas, sw, sh, desc, map, control.transparent)) return fail("truncated frame");
        PixelFormat f;
        f.alpha = AlphaInfo::Last;
        f.bytesPerRow = size_t(sw) * 4;
        ImagePtr image = Image::create(sw, sh, f, canvas);
        if (!image) return fail("frame not made");
        frames.push_back({image, control.delay / 100.0});
        if (frames.size() >= maxFrames) break;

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
