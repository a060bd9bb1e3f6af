#pragma once
// A flat one-bit grey PNG at the strongest compression, every row the same: a picture of
// 8000 x 8000 pixels in a few kilobytes, as a hostile service may send one.
#include <cstdint>
#include <string>
#include <vector>

namespace razoz::test {

// Every byte of every row is rowByte (0xFF white, 0 black); empty when the PNG cannot be made.
// Interlaced: its rows come in the seven passes, as a decoder must put them together.
std::string flatPng(uint32_t width, uint32_t height, uint8_t rowByte = 0xFF, bool interlaced = false);
// Every row is `row`: packed pixels, the first in the highest bit, (width + 7) / 8 bytes.
std::string flatPng(uint32_t width, uint32_t height, const std::vector<uint8_t>& row, bool interlaced = false);

}  // namespace razoz::test
