#pragma once
// The arithmetic of the crop steps, apart from their views: the ratio boxes for a photo, the
// photo's fit into its area, the cover snap that keeps the box over the photo, the re-fit after
// a turn, the two cut rectangles, the box and shade pictures, the slider bubble and the sizes
// the cut photo is brought to. Frames are in the screen's points, pictures in pixels.
#include <optional>
#include <string>

#include "kit/graphics/Color.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

namespace crop_geometry {

// The three boxes of a photo and the photo view's frame size that goes with them.
struct Boxes {
    double side = 0;       // 1:1
    kit::Size box43;       // 4:3 or 3:4
    kit::Size box169;      // 16:9 or 9:16
    kit::Size photoView;
};

// The first crop step: a 320 x 425 photo area.
Boxes firstStepBoxes(kit::Size photo);
// The second crop step: area side `s` (310 on a full screen), taller photos against `t`; photos
// below 639.5 on both sides are shown at `scale` (their longer side / 640), which the box sizes
// carry too. The photo view's frame size is the unscaled one.
struct SecondStepBoxes {
    Boxes boxes;
    double scale = 1;
};
SecondStepBoxes secondStepBoxes(kit::Size photo, double s, double t);

// The photo aspect-fitted into the layout frame around its centre, never enlarged; with
// `whole`, width and height cut to whole points.
kit::Rect aspectFit(const kit::Rect& layout, kit::Size photo, bool whole);
// The photo view's size once fitted into the 320 x 425 area.
kit::Size fitToArea(kit::Size frame);

// The photo frame moved (size kept) so that it covers the box: the right and bottom gaps are
// closed by whole points, the left and top edges matched exactly.
kit::Rect coverSnap(const kit::Rect& photo, const kit::Rect& box);

// Which ratio the screen shows.
enum class Ratio { None, Square, FourThree, SixteenNine };

// The re-fit after a turn: the photo view's new size and the new box sizes; `side` and the
// other two keep the given values where no rule matches.
struct TurnFit {
    kit::Size photoView;
    Boxes boxes;
};
TurnFit refitAfterTurn(kit::Size turnedFrame, const Boxes& before);

// The ratio cut of an unturned picture of `picture` pixels: the box mapped onto it, the ratio
// kept; the rectangle may start outside the picture. Nothing for a degenerate frame.
std::optional<kit::Rect> ratioCutRect(const kit::Rect& photoFrame, const kit::Rect& box, kit::Size picture);
// The rotated cut's rectangle in the turned picture, for a picture of `picture` pixels turned
// by `angle` degrees (a multiple of 90). Nothing for a degenerate frame.
std::optional<kit::Rect> rotatedCutRect(const kit::Rect& photoFrame, const kit::Rect& box, kit::Size picture,
                                        int angle);
bool isQuarterTurn(int angle);

// The part of the picture inside the rectangle (pixels, top-left origin), cut to the picture:
// nothing when the two do not meet in a whole pixel.
kit::ImagePtr cutInside(const kit::ImagePtr& picture, const kit::Rect& rect);
// The cut of the ratio cut, 640 at most on its longer side.
kit::ImagePtr ratioCut(const kit::ImagePtr& picture, const kit::Rect& photoFrame, const kit::Rect& box);
// The picture turned by the angle and cut by the rotated cut's rectangle.
kit::ImagePtr rotatedCut(const kit::ImagePtr& picture, const kit::Rect& photoFrame, const kit::Rect& box, int angle);
// The picture redrawn with its longer side exactly 640.
kit::ImagePtr longerSideTo640(const kit::ImagePtr& picture);
// The second step's size for the editor: pictures above 641 on a side are filled to the
// nearest of the five editor sizes (640 x 640 for any other shape); others keep theirs.
std::optional<kit::Size> editorSize(kit::Size picture);

// A whole-point frame: each value + 0.5, truncated.
kit::Rect snapped(const kit::Rect& r);
// The ratio box: a clear picture with its four edges stroked.
kit::ImagePtr boxPicture(double width, double height, double lineWidth, const kit::Color& colour);
// The shade: black at 0.4 everywhere on a 320-wide picture except inside the (snapped) box.
kit::ImagePtr shadePicture(const kit::Rect& box, double shadeHeight);

// The slider bubble's text: the value's whole part (doubled for brightness), signed "+" when the
// value is above 0 ("+50%", "+0%", "0%", "-20%").
std::string bubbleText(double value, bool doubled);
// The preview copy's size for the sliders.
kit::Size previewSize(kit::Size picture);

}  // namespace crop_geometry
