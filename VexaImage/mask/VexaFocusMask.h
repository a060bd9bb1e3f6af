#pragma once
// Pixel-buffer focus masks: packed RGBA bytes (width * 4 per row) whose alpha says where
// the blurred copy shows, and the mix of a sharp and a blurred buffer by that alpha.
#include <cstdint>
#include <vector>

namespace vexa {

// 32-bit ARGB values (alpha in the top byte), rows top first.
struct MaskBuffer {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
};

// Band lengths are taken within +-kMaxBandLength, far beyond any record's side, so the
// row arithmetic stays in range.
constexpr int kMaxBandLength = 1 << 22;

// A band mask of width x height: alpha falls from 255 to 0 over the first outer rows,
// stays 0 for inner rows and rises again over the next outer. Empty when refused.
MaskBuffer linearBandMask(int width, int height, int inner, int outer);
// The mask turned by angle radians about its centre into its bounding box; what lies
// outside the source is opaque black. Empty when refused.
MaskBuffer rotateMaskBuffer(const MaskBuffer& band, double angle);
// ANDs the alpha bytes with the band mask (inner clear rows between two outer ramps, as
// long as the diagonal) turned by angle degrees and centred on (cenx, ceny); pixels the
// turned band does not reach keep their alpha. inner and outer are taken within +-L (L
// the diagonal), the centre within kMaxSide of the buffer. 1 done, 0 refused.
int linearMask(unsigned char* bytes, int width, int height, int inner, int outer, float angle, int cenx, int ceny);
// Alpha 0 inside radius1 around (cenx, ceny), 255 outside; radius2 is not used. The
// centre is taken within kMaxSide of the buffer. 1 / 0.
int circleMask(unsigned char* bytes, int width, int height, int radius1, int radius2, int cenx, int ceny);
// sharp = blurred * a / 255 + sharp * (255 - a) / 255 per colour byte, a the blurred
// alpha; alpha becomes 255. 1 / 0.
int mixByMask(unsigned char* sharp, const unsigned char* blurred, int width, int height);

}  // namespace vexa
