/*
 * Encodes one RGB or RGBA frame as GIF89a blocks. buildPalette reduces the frame's colours to at
 * most 256 entries. mapPixels dithers the pixels onto that palette in place and writes one index
 * per pixel. lzwEncode compresses the indices through LzwWriter's bit packer and sub-blocks, and
 * gifEncode wraps the result in the screen, loop, control and image blocks. Each call builds its
 * own palette, so the first frame's table becomes the global one and later frames carry a local
 * table; every returned buffer comes from malloc through handOut.
 */
#include "VexaImage/VexaGif.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "VexaImage/base/VexaImage.h"

namespace vexa {

namespace {

// The two control codes follow the 256 literal indices, so new string codes start at 258; 4096 is
// the 12-bit ceiling at which the dictionary is cleared.
constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
constexpr int kMaxCode = 4096;
constexpr int kHashSize = 5003;

// Packs codes least significant bit first into a 32-bit accumulator and cuts the bytes into GIF
// sub-blocks. lzwEncode owns nextCode_ and sets clearPending_ just before it writes a clear code,
// so that put returns to 9 bits after that code.
class LzwWriter {
public:
    void put(int code) {
        // At most 7 bits remain from earlier codes and the width is at most 12, so the shifted
        // code still fits in 32 bits.
        accum_ |= static_cast<uint32_t>(code) << bits_;
        bits_ += width_;
        while (bits_ >= 8) {
            byte(static_cast<unsigned char>(accum_ & 0xFF));
            accum_ >>= 8;
            bits_ -= 8;
        }
        // The decoder widens once the next code no longer fits.
        if (nextCode_ > maxCode_ || clearPending_) {
            if (clearPending_) {
                width_ = 9;
                maxCode_ = (1 << 9) - 1;
                clearPending_ = false;
            } else {
                ++width_;
                // At 12 bits the ceiling becomes kMaxCode, which nextCode_ never passes, so the
                // width stops growing there.
                maxCode_ = width_ == 12 ? kMaxCode : (1 << width_) - 1;
            }
        }
        // The end code flushes any partial byte, zero padded, and closes the last sub-block;
        // gifEncode appends the zero terminator.
        if (code == kEndCode) {
            while (bits_ > 0) {
                byte(static_cast<unsigned char>(accum_ & 0xFF));
                accum_ >>= 8;
                bits_ = bits_ > 8 ? bits_ - 8 : 0;
            }
            flushBlock();
        }
    }
    int nextCode_ = kClearCode + 2;
    bool clearPending_ = false;
    std::vector<unsigned char> out;

private:
    void byte(unsigned char b) {
        block_[count_++] = b;
        // Each sub-block holds up to 254 data bytes; flushBlock writes its length byte in front.
        if (count_ >= 254) flushBlock();
    }
    void flushBlock() {
        if (count_ == 0) return;
        out.push_back(static_cast<unsigned char>(count_));
        out.insert(out.end(), block_.begin(), block_.begin() + count_);
        count_ = 0;
    }
    uint32_t accum_ = 0;
    int bits_ = 0;
    int width_ = 9;
    int maxCode_ = (1 << 9) - 1;
    std::array<unsigned char, 256> block_{};
    int count_ = 0;
};

void putLE16(std::vector<unsigned char>& out, int v) {
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

struct Palette {
    int size = 0;
    unsigned char rgb[256][3] = {};
};

// The histogram bin comes from the top 4 bits of each channel: (255, 128, 0) lands in 15 * 256 + 8
// * 16 + 0 = 3968.
int binOf(int r, int g, int b) { return (r >> 4) * 256 + (g >> 4) * 16 + (b >> 4); }

Palette buildPalette(const unsigned char* pixels, size_t count, int step) {
    struct Bin {
        int64_t n = 0, r = 0, g = 0, b = 0;
    };
    std::vector<Bin> bins(4096);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = pixels + i * step;
        Bin& bin = bins[binOf(p[0], p[1], p[2])];
        ++bin.n, bin.r += p[0], bin.g += p[1], bin.b += p[2];
    }
    struct Cell {
        int64_t n = 0, r = 0, g = 0, b = 0;
    };
    std::vector<Cell> cells(216);
    for (const Bin& bin : bins) {
        if (bin.n == 0) continue;
        const int r = static_cast<int>(bin.r / bin.n), g = static_cast<int>(bin.g / bin.n),
                  b = static_cast<int>(bin.b / bin.n);
        // Each bin's mean colour joins one of 216 cells, with channel / 48 giving 0..5 per axis
        // (255 / 48 = 5).
        Cell& c = cells[(r / 48) * 36 + (g / 48) * 6 + b / 48];
        ++c.n, c.r += r, c.g += g, c.b += b;
    }
    Palette pal;
    std::vector<bool> taken(4096, false);
    for (const Cell& c : cells) {
        if (c.n == 0) continue;
        const int r = static_cast<int>(c.r / c.n), g = static_cast<int>(c.g / c.n), b = static_cast<int>(c.b / c.n);
        pal.rgb[pal.size][0] = static_cast<unsigned char>(r);
        pal.rgb[pal.size][1] = static_cast<unsigned char>(g);
        pal.rgb[pal.size][2] = static_cast<unsigned char>(b);
        ++pal.size;
        // The bin holding each cell mean is marked, so the filling pass below does not add that
        // colour again.
        taken[binOf(r, g, b)] = true;
    }
    // The remaining slots go to bins holding more than count / 256 pixels, and the bar halves
    // after each pass; a 640 x 480 frame starts at 1200. The loop stops once 256 entries exist, or
    // after a pass at threshold 0, which admits every nonempty bin left.
    int64_t threshold = static_cast<int64_t>(count / 256);
    while (pal.size < 256) {
        for (int i = 0; i < 4096 && pal.size < 256; ++i) {
            const Bin& bin = bins[i];
            if (bin.n > threshold && !taken[i]) {
                pal.rgb[pal.size][0] = static_cast<unsigned char>(bin.r / bin.n);
                pal.rgb[pal.size][1] = static_cast<unsigned char>(bin.g / bin.n);
                pal.rgb[pal.size][2] = static_cast<unsigned char>(bin.b / bin.n);
                ++pal.size;
                taken[i] = true;
            }
        }
        if (threshold == 0) break;
        threshold /= 2;
    }
    return pal;
}

void mapPixels(unsigned char* pixels, int width, int height, int step, const Palette& pal,
               std::vector<unsigned char>& indices) {
    // Nearest-entry cache keyed by the top 5 bits per channel. Colours sharing those bits reuse
    // the first match, and -1 marks an empty slot.
    std::vector<int16_t> cache(32 * 32 * 32, -1);
    // Adds num / 2^shift of the error to a neighbour and skips positions outside the frame. No y <
    // 0 test is needed because error only moves right and down.
    auto spread = [&](int x, int y, const int* err, int num, int shift) {
        if (x < 0 || x >= width || y >= height) return;
        unsigned char* q = pixels + (static_cast<size_t>(y) * width + x) * step;
        for (int c = 0; c < 3; ++c) q[c] = clampByte(q[c] + ((num * err[c]) >> shift));
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = pixels + (static_cast<size_t>(y) * width + x) * step;
            // The key is taken after the error of earlier pixels has already been added to this
            // one.
            const int key = (p[0] >> 3) * 1024 + (p[1] >> 3) * 32 + (p[2] >> 3);
            int best = cache[key];
            if (best < 0) {
                int bestDistance = std::numeric_limits<int>::max();
                best = 0;
                for (int i = 0; i < pal.size; ++i) {
                    const int dr = p[0] - pal.rgb[i][0], dg = p[1] - pal.rgb[i][1], db = p[2] - pal.rgb[i][2];
                    const int d = dr * dr + dg * dg + db * db;
                    if (d < bestDistance) bestDistance = d, best = i;
                }
                cache[key] = static_cast<int16_t>(best);
            }
            indices[static_cast<size_t>(y) * width + x] = static_cast<unsigned char>(best);
            const int err[3] = {p[0] - pal.rgb[best][0], p[1] - pal.rgb[best][1], p[2] - pal.rgb[best][2]};
            // Error shares: right 4/16, below-left 2/16, below 3/16, below-right 1/16.
            spread(x + 1, y, err, 1, 2);
            spread(x - 1, y + 1, err, 1, 3);
            spread(x, y + 1, err, 3, 4);
            spread(x + 1, y + 1, err, 1, 4);
        }
    }
}

// Always writes 256 entries (768 bytes), zero-padded past pal.size, which matches the table size
// that the 0xF7 and 0x87 fields declare.
void putTable(std::vector<unsigned char>& out, const Palette& pal) {
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) out.push_back(i < pal.size ? pal.rgb[i][c] : 0);
}

unsigned char* handOut(const std::vector<unsigned char>& bytes, size_t* length) {
    // An empty buffer still gets one byte, so success always returns non-null; the caller releases
    // it with free.
    auto* block = static_cast<unsigned char*>(std::malloc(bytes.empty() ? 1 : bytes.size()));
    if (block == nullptr) {
        *length = 0;
        return nullptr;
    }
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    *length = bytes.size();
    return block;
}

}  // namespace

void gifCopyBytes(std::vector<unsigned char>& out, const void* bytes, size_t count) {
    const auto* b = static_cast<const unsigned char*>(bytes);
    out.insert(out.end(), b, b + count);
}

// Looks up (prefix, next index) pairs in an open hash. fcode packs the index above the 12-bit
// prefix code. On a miss, the search probes backwards by a fixed step until it finds a match or an
// empty slot, and that empty slot receives the new code. Null indices give a stream holding only
// the clear and end codes.
unsigned char* lzwEncode(const unsigned char* indices, size_t* length) {
    if (length == nullptr) return nullptr;
    const size_t n = indices == nullptr ? 0 : *length;
    std::vector<int> hashKeys(kHashSize, -1);
    std::vector<int> hashCodes(kHashSize, 0);
    LzwWriter w;
    w.put(kClearCode);
    if (n > 0) {
        int ent = indices[0];
        for (size_t k = 1; k < n; ++k) {
            const int c = indices[k];
            const int fcode = (c << 12) + ent;
            // With an index up to 255 and a prefix below 4096, the primary slot stays below 4096,
            // inside the 5003-slot table.
            int i = (c << 4) ^ ent;
            bool found = false;
            if (hashKeys[i] == fcode) {
                found = true;
            } else if (hashKeys[i] >= 0) {
                const int disp = i == 0 ? 1 : kHashSize - i;
                do {
                    i -= disp;
                    if (i < 0) i += kHashSize;
                    if (hashKeys[i] == fcode) {
                        found = true;
                        break;
                    }
                } while (hashKeys[i] >= 0);
            }
            if (found) {
                ent = hashCodes[i];
                continue;
            }
            w.put(ent);
            ent = c;
            if (w.nextCode_ < kMaxCode) {
                hashCodes[i] = w.nextCode_++;
                hashKeys[i] = fcode;
            } else {
                std::fill(hashKeys.begin(), hashKeys.end(), -1);
                w.nextCode_ = kClearCode + 2;
                w.clearPending_ = true;
                w.put(kClearCode);
            }
        }
        w.put(ent);
    }
    w.put(kEndCode);
    return handOut(w.out, length);
}

unsigned char* gifEncode(unsigned char* pixels, int bytesPerPixel, int left, int top, int width, int height,
                         int screenWidth, int screenHeight, uint32_t transparentColor, bool transparent,
                         int frameTimeMs, int loopCount, bool first, bool last, size_t* outLength) {
    if (outLength == nullptr) return nullptr;
    *outLength = 0;
    if (pixels == nullptr || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return nullptr;
    // Both 3- and 4-byte pixels are read as RGB; any size above 3 is stepped as 4, and the fourth
    // byte is skipped.
    const int step = bytesPerPixel <= 3 ? 3 : 4;
    const size_t count = static_cast<size_t>(width) * height;
    const Palette pal = buildPalette(pixels, count, step);
    std::vector<unsigned char> indices(count);
    mapPixels(pixels, width, height, step, pal, indices);
    // lzwEncode reads the index count from lzwLength and replaces it with the compressed length.
    size_t lzwLength = count;
    unsigned char* lzw = lzwEncode(indices.data(), &lzwLength);
    if (lzw == nullptr) return nullptr;

    std::vector<unsigned char> out;
    out.reserve(lzwLength + 1600);
    if (first) {
        gifCopyBytes(out, "GIF89a", 6);
        putLE16(out, screenWidth);
        putLE16(out, screenHeight);
        // Screen flags: global table present, 8-bit colour resolution, 256 entries; then
        // background index 0 and aspect 0.
        out.push_back(0xF7);
        out.push_back(0);
        out.push_back(0);
        putTable(out, pal);
        // A negative loopCount leaves the loop extension out; any other value is written as the
        // repeat count.
        if (loopCount >= 0) {
            const unsigned char ext[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01};
            gifCopyBytes(out, ext, sizeof ext);
            putLE16(out, loopCount);
            out.push_back(0);
        }
    }
    // transparentColor is 0xRRGGBB. The entry nearest to it by summed channel differences becomes
    // the transparent index.
    int transparentIndex = 0;
    if (transparent) {
        int bestDistance = std::numeric_limits<int>::max();
        const int tr = (transparentColor >> 16) & 0xFF, tg = (transparentColor >> 8) & 0xFF, tb = transparentColor & 0xFF;
        for (int i = 0; i < pal.size; ++i) {
            const int d = std::abs(pal.rgb[i][0] - tr) + std::abs(pal.rgb[i][1] - tg) + std::abs(pal.rgb[i][2] - tb);
            if (d < bestDistance) bestDistance = d, transparentIndex = i;
        }
    }
    // 0x09 sets disposal method 2 (restore to background) together with the transparency flag.
    const unsigned char control[] = {0x21, 0xF9, 0x04, static_cast<unsigned char>(transparent ? 0x09 : 0x00)};
    gifCopyBytes(out, control, sizeof control);
    // The delay is in hundredths of a second: 125 ms becomes 12.
    putLE16(out, frameTimeMs / 10);
    out.push_back(static_cast<unsigned char>(transparentIndex));
    out.push_back(0);
    out.push_back(0x2C);
    putLE16(out, left);
    putLE16(out, top);
    putLE16(out, width);
    putLE16(out, height);
    // Only the first frame uses the global table. Later frames flag a local 256-entry table (0x87)
    // and write it straight after the descriptor.
    out.push_back(first ? 0x00 : 0x87);
    if (!first) putTable(out, pal);
    // LZW minimum code size 8, matching the 9-bit start of LzwWriter.
    out.push_back(8);
    gifCopyBytes(out, lzw, lzwLength);
    std::free(lzw);
    // A zero-length block ends the image data, and 0x3B ends the file on the last frame.
    out.push_back(0);
    if (last) out.push_back(0x3B);
    return handOut(out, outLength);
}

}  // namespace vexa
