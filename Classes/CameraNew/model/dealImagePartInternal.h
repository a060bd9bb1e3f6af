#pragma once
// Pieces the pipeline's files share: the class-wide state, material and bundle lookups,
// the frame step, and the drawing that stands in for rendering a small view tree on a
// bitmap (so that workers never build views).
#include <memory>
#include <optional>
#include <string>

#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/Image.h"

namespace deal_image_part {

// --- state under the class-wide lock
// A flag 0..3 from a slot of the lomo flag table, emptying it; a table with all four slots
// empty is refilled first, so a draw never waits.
int drawLomoFlag();
// A uniform number 0 .. upper - 1 from the current random source.
int randomBelow(int upper);
// Reads the overlay frame counter; sets it to 0; adds 1.
int overlayCounter();
void resetOverlayCounter();
void advanceOverlayCounter();

// --- looks the key tables share
using Look = kit::ImagePtr (*)(const kit::ImagePtr&);
// A zoom blur centred on the photo, a third of its width long.
kit::ImagePtr zoomBlur(const kit::ImagePtr& p);
// The lomo look with a flag drawn from the lomo flag table.
kit::ImagePtr lomoDraw(const kit::ImagePtr& p);

// --- lookups; names that are not plain file names find nothing
// Path of the name in the material folder when the file is there.
std::optional<std::string> materialFile(const std::string& name);
// Path of the bundle resource when it is there.
std::optional<std::string> bundleFile(const std::string& name);
// A downloaded material file, decoded within the picture budget.
kit::ImagePtr loadMaterial(const std::string& path);
// A bundle picture through the named cache.
kit::ImagePtr loadBundle(const std::string& name);
// The code 916 <-> 169, 34 <-> 43, 11 stays.
int turnedCode(int code);

// The size of a frame layer: 640 on the photo's longer side, its ratio on the other, whole
// pixels.
kit::Size layerSize(kit::Size photo);
// A fully transparent picture of the size.
kit::ImagePtr transparent(kit::Size size);

// The frame step after a look: the processed picture R framed by the key for a photo of
// the size; kNoEffect gives R itself.
kit::ImagePtr frameStep(const kit::ImagePtr& processed, const std::string& frameKey, kit::Size photoSize);

// --- a view tree's bytes on a bitmap
// A canvas as a root view of the size is rendered: y down, origin at the top left, scale 1
// (sizes rounded up to whole pixels as a snapshot does). Null for an empty size.
std::unique_ptr<kit::BitmapContext> viewCanvas(kit::Size size);
// What an image view (scale-to-fill) of the frame with the alpha draws into its parent.
void drawImageViewLike(kit::BitmapContext& ctx, const kit::Rect& frame, const kit::ImagePtr& image, double alpha = 1);

}  // namespace deal_image_part
