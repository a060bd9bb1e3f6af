#pragma once
// Fixed-point square root, integer points, clamps and the one checked path from a
// floating-point result to an integer.
#include <cstdint>

namespace vexa {

struct IntPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// floor(sqrt(x * 4^(count - 15))); count 15 is the integer square root, count 19 gives
// floor(16 * sqrt(x)). Stops the process when x < 0 or count is outside 1..30.
int vexaSqrtBits(int x, int count);
// The same as vexaSqrtBits(x, 15) (the floor of the square root), through the FPU.
int vexaSqrtFloor(int x);

IntPoint* setPoint(IntPoint* point, int x, int y);
int pointsEqual(int ax, int ay, int bx, int by);
IntPoint* pointDifference(IntPoint* point, int ax, int ay, int bx, int by);

// Truncates toward zero like a cast; NaN gives 0 and values beyond the int range
// saturate, so no float result can reach an undefined conversion.
int checkedInt(double v);
inline int checkedInt(float v) { return checkedInt(static_cast<double>(v)); }

inline int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline uint8_t clampByte(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }
inline float clampFloat(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline double clampDouble(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Truncating conversion of a float result to a byte, clamped to 0..255.
inline uint8_t byteFromFloat(double v) { return clampByte(checkedInt(v)); }

// Prints "file:line: message" and aborts: the library's programming-error stop.
[[noreturn]] void vexaFatal(const char* message, const char* file, int line);

}  // namespace vexa

// The library's uniform random number; never seeded here.
class ObjVexaMath {
public:
    ObjVexaMath() = delete;
    // The C random() times 2^-31, in single precision.
    static float random();
};
