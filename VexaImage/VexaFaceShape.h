#pragma once
// Automatic face shapes: fixed sequences of radial-angular warps (and for two shapes the
// cheek lift) centred between the eyes and the mouth. Shapes return 1 when done and 0 when
// refused; a warp inside a shape that cannot run (factor 0, a profile that would divide
// by zero, eyes that coincide) leaves the image as the earlier steps left it.
#include "VexaImage/base/VexaImage.h"

namespace vexa {

struct FaceRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// From the eyes (ordered by x) and the mouth's y; 0 unless pointCount is 4.
int faceRect(const _VexaImage* image, FaceRect* out, int pointCount, IntPoint leftEye, IntPoint rightEye,
             int mouthY);

// point1 the mouth, point2 the left eye, point3 the right eye; refused for s = 0.
int faceShapeOval(_VexaImage* image, FaceRect rect, IntPoint point1, IntPoint point2, IntPoint point3, int s);
int faceShapeSquare(_VexaImage* image, FaceRect rect, IntPoint point1, IntPoint point2, IntPoint point3, int s);
int faceShapeCircle(_VexaImage* image, FaceRect rect, IntPoint point1, IntPoint point2, IntPoint point3, int s);
int faceShapeCone(_VexaImage* image, FaceRect rect, IntPoint point1, IntPoint point2, IntPoint point3, int s);
// point1 and point2 the eyes, point3 the mouth. output[0] = 1 when the proportions were
// left alone, output[1] the proportion code (10 kept, 15 eyes wide, 5 eyes narrow).
int faceShapeGold(_VexaImage* image, FaceRect rect, IntPoint point1, IntPoint point2, IntPoint point3, int mode,
                  int* output);
// Refused for s = 10.
int faceShapeGoldDoing(_VexaImage* image, FaceRect rect, IntPoint point1, IntPoint point2, IntPoint point3, int s);

// The warp members, for the tests: centre, radius, factor, tilt (radians).
enum class FaceWarp {
    Oval1, Oval2, Oval3, Square2, Square3, Round1, Round2, Cone1, Cone2, Cone3, Gold1, Gold2Falling, Gold2Rising
};
int faceWarp(_VexaImage* image, FaceWarp which, int cx, int cy, int radius, int factor, double tilt);

}  // namespace vexa
