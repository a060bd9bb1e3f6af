// GIF frames through giflib's record interface, so that each frame's size and the decoding
// work of all of them are checked before any raster is allocated. The records are first walked
// here, without the library, which would keep a record of every frame it passes. Frames are
// composed on the logical screen the way browsers do; the screen clips them, and rows below it
// are skipped undecoded.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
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

// The first pass walks only the records, byte by byte: how many frames, whether one of them
// covers the whole screen, that every frame's size is sound, and the decoding work (the pixels
// of the rows that will be decoded). Only the first maxFrames frames are counted, and checked;
// past them it looks only for a frame that fills the screen. Nothing is decoded or kept, and
// no more than kMaxGifRecords records are walked.
struct Layout {
    int frames = 0;  // of the first maxFrames
    bool screenFilled = false;
    uint64_t work = 0;
};

struct Walker {
    std::string_view d;
    size_t at = 0;

    bool has(size_t n) const { return d.size() - at >= n; }
    int u8(size_t off) const { return uint8_t(d[at + off]); }
    int le16(size_t off) const { return u8(off) | u8(off + 1) << 8; }
    // Data sub-blocks up to their empty one; false when they run past the end.
    bool skipSubBlocks() {
        for (;;) {
            if (!has(1)) return false;
            const size_t n = size_t(u8(0));
            if (!has(1 + n)) return false;
            at += 1 + n;
            if (n == 0) return true;
        }
    }
};

// A colour table of the packed field's size follows when its flag is set.
size_t colourTableBytes(int packed) { return packed & 0x80 ? 3 * (size_t(2) << (packed & 7)) : 0; }

std::optional<Layout> scan(std::string_view data, size_t maxFrames, std::string& error) {
    auto stop = [&error](const std::string& why) -> std::optional<Layout> {
        error = why;
        return std::nullopt;
    };
    Walker w{data};
    if (!looksLikeGif(data) || !w.has(13)) return stop("cannot open");
    const int sw = w.le16(6), sh = w.le16(8);
    w.at = 13 + colourTableBytes(w.u8(10));
    if (w.at > data.size()) return stop("truncated colour table");
    Layout layout;
    for (uint64_t records = 0;; ++records) {
        const bool counting = size_t(layout.frames) < maxFrames;
        if (!counting && layout.screenFilled) return layout;
        if (records == kMaxGifRecords) return stop("more records than a picture is walked for");
        if (decodeStopRequested()) return stop("stopped");
        if (!w.has(1)) return stop("truncated record");
        const int type = w.u8(0);
        ++w.at;
        if (type == ';') return layout;
        ++decodeWork().gifRecords;
        if (type == '!') {
            if (!w.has(1)) return stop("bad extension");
            ++w.at;
            if (!w.skipSubBlocks()) return stop("bad extension");
            continue;
        }
        if (type != ',') return stop("unknown record");
        if (!w.has(9)) return stop("bad image descriptor");
        GifImageDesc desc{};
        desc.Left = w.le16(0);
        desc.Top = w.le16(2);
        desc.Width = w.le16(4);
        desc.Height = w.le16(6);
        desc.Interlace = (w.u8(8) & 0x40) != 0;
        w.at += 9 + colourTableBytes(w.u8(8));
        if (w.at > data.size()) return stop("bad image descriptor");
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
        // The code size, then the compressed rows.
        if (!w.has(1)) return stop("truncated frame");
        ++w.at;
        if (!w.skipSubBlocks()) return stop("truncated frame");
    }
}

// The screen's size and the layout of the first maxFrames frames, checked against the limits.
struct Checked {
    int width, height;
    Layout layout;
};

std::optional<Checked> check(std::string_view data, size_t maxFrames, std::string& error) {
    const auto header = gifHeader(data);
    if (!header) {
        error = "cannot open";
        return std::nullopt;
    }
    const int sw = int(header->width), sh = int(header->height);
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
            if (decodeStopRequested()) return false;
            if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) return false;
            decodeWork().gifPixels += uint64_t(desc.Width);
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

std::optional<PictureHeader> gifHeader(std::string_view data) {
    // The logical screen's width and height, little-endian, follow the signature.
    if (!looksLikeGif(data) || data.size() < 13) return std::nullopt;
    const PictureHeader h{PictureFormat::Gif, uint32_t(uint8_t(data[6]) | uint8_t(data[7]) << 8),
                          uint32_t(uint8_t(data[8]) | uint8_t(data[9]) << 8)};
    if (h.width == 0 || h.height == 0) return std::nullopt;
    return h;
}

namespace {

// Beside the frames: a decoded line (a frame may be 65535 wide), the decoder's code tables and
// its one record of the frame being read, with its colour table.
constexpr uint64_t kGifFixedBytes = 128 << 10;
// Each frame made is a picture of its own: the picture's record and its place in the list of
// frames, beside its pixels.
constexpr uint64_t kGifFrameBytes = 512;

}  // namespace

DecodeCost gifCost(uint32_t width, uint32_t height, uint64_t frames) {
    // The canvas, and the copy kept for a frame disposed to the previous picture; each frame
    // made is a copy of the canvas.
    const uint64_t screen = uint64_t(width) * height * 4;
    DecodeCost cost;
    cost.width = width;
    cost.height = height;
    cost.pictureBytes = screen * frames;
    cost.decoderBytes = 2 * screen + kGifFixedBytes + kGifFrameBytes * frames;
    return cost;
}

uint64_t gifFramesWithin(uint32_t width, uint32_t height, uint64_t maxPixels, uint64_t working) {
    const uint64_t pixels = uint64_t(width) * height;
    if (pixels == 0) return 0;
    const DecodeCost none = gifCost(width, height, 0), one = gifCost(width, height, 1);
    if (none.total() >= working) return 0;
    const uint64_t byWorking = (working - none.total()) / (one.total() - none.total());
    return std::min({maxPixels / pixels, byWorking, kMaxGifFrames});
}

std::optional<DecodeCost> gifDecodeCost(std::string_view data, size_t maxFrames, std::string* why) {
    std::string error;
    std::optional<Checked> checked;
    try {
        checked = check(data, std::min<uint64_t>(maxFrames, kMaxGifFrames), error);
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    if (!checked) {
        if (why) *why = "GIF " + error;
        return std::nullopt;
    }
    return gifCost(uint32_t(checked->width), uint32_t(checked->height), uint64_t(checked->layout.frames));
}

ImagePtr decodeFirstGifFrame(std::string_view data, double scale) {
    auto frames = decodeGif(data, 1);
    if (frames.empty()) return nullptr;
    ImagePtr first = frames.front().image;
    if (scale == 1.0) return first;
    return first->withScaleAndOrientation(scale, ImageOrientation::Up);
}

namespace {
std::vector<GifFrame> decodeGifUnguarded(std::string_view data, size_t maxFrames, uint64_t maxWorkingBytes);
}

// Out of memory part-way gives no frames, as for a broken file, and frees what it made.
std::vector<GifFrame> decodeGif(std::string_view data, size_t maxFrames, uint64_t maxWorkingBytes) {
    try {
        return decodeGifUnguarded(data, maxFrames, maxWorkingBytes);
    } catch (const std::bad_alloc&) {
        return fail("out of memory");
    }
}

namespace {
std::vector<GifFrame> decodeGifUnguarded(std::string_view data, size_t maxFrames, uint64_t maxWorkingBytes) {
    std::string error;
    if (maxFrames == 0) return fail("no frames asked for");
    maxFrames = std::min<uint64_t>(maxFrames, kMaxGifFrames);
    const auto checked = check(data, maxFrames, error);
    if (!checked) return fail(error);
    if (const auto cost = gifCost(uint32_t(checked->width), uint32_t(checked->height), uint64_t(checked->layout.frames));
        cost.total() > maxWorkingBytes) {
        return fail("decoding it takes " + std::to_string(cost.total() >> 20) + " MiB, more than the " +
                    std::to_string(maxWorkingBytes >> 20) + " MiB a picture may hold");
    }
    Reader reader{data};
    auto gif = open(reader, error);
    if (!gif) return fail(error);
    const int sw = checked->width, sh = checked->height;

    std::vector<uint8_t> canvas;  // RGBA straight, transparent to start; made with the first frame
    std::vector<uint8_t> previous;
    std::vector<GifFrame> frames;
    Control control;
    for (;;) {
        if (decodeStopRequested()) return fail("stopped");
        GifRecordType type;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return fail("truncated record");
        if (type == TERMINATE_RECORD_TYPE) break;
        ++decodeWork().gifRecords;
        if (type == EXTENSION_RECORD_TYPE) {
            if (!readExtension(gif.get(), &control)) return fail("bad extension");
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return fail("bad image descriptor");
        // The library keeps a record of every frame it reads, and a copy of its colour table,
        // beside the frame's own: let go of each as soon as it is made.
        GifFreeSavedImages(gif.get());
        gif->ImageCount = 0;
        const GifImageDesc& desc = gif->Image;
        if (!frameSizeValid(desc))
            return fail("frame size " + std::to_string(desc.Width) + "x" + std::to_string(desc.Height));
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map) return fail("no colour map");
        if (canvas.empty()) canvas.assign(size_t(sw) * sh * 4, 0);
        if (control.disposal == DISPOSE_PREVIOUS) previous = canvas;
        if (!paintFrame(gif.get(), canvas, sw, sh, desc, map, control.transparent))
            return fail(decodeStopRequested() ? "stopped" : "truncated frame");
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

}  // namespace

}  // namespace kit::codecs
