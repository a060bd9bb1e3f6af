#pragma once
// A GIF whose frames are all one colour: a frame far larger than its screen, or many of them,
// in a few kilobytes, as a hostile service may send one.
#include <string>
#include <vector>

namespace razoz::test {

struct GifRect {
    int left, top, width, height;
};

// The frames (left, top, width, height) are colour 0 (red) of a red and blue table, on a screen
// of the given size.
std::string flatGif(int screenWidth, int screenHeight, const std::vector<GifRect>& frames);

}  // namespace razoz::test
