#pragma once
// The generators' integer mixer: every bit of the input stirs every bit of the output, so
// neighbouring seeds and lattice points draw far apart. Integers only: the same on every machine.
#include <cstdint>

namespace resgen {

constexpr uint32_t mixBits(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    return h ^ (h >> 16);
}

}  // namespace resgen
