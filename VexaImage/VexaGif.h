#pragma once
// The animated-GIF encoder: a per-frame palette of at most 256 colours (a 6 x 6 x 6 cube of
// the histogram's bins, then the busiest bins), error diffusion, and GIF89a LZW.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexa {

// One frame's blocks (the header, screen descriptor, global table and loop extension too
// when first, the trailer when last). The pixels' colour bytes are changed by the error
// diffusion. Null (length 0) when the sizes are unusable.
unsigned char* gifEncode(unsigned char* pixels, int bytesPerPixel, int left, int top, int width, int height,
                         int screenWidth, int screenHeight, uint32_t transparentColor, bool transparent,
                         int frameTimeMs, int loopCount, bool first, bool last, size_t* outLength);
// Variable-length LZW of 8-bit indices, cut into sub-blocks of at most 254 bytes (no
// terminator). *length is the input length in and the output length out. Caller frees.
unsigned char* lzwEncode(const unsigned char* indices, size_t* length);
void gifCopyBytes(std::vector<unsigned char>& out, const void* bytes, size_t count);

}  // namespace vexa
