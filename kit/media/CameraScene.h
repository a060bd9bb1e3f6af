#pragma once
// What the stand-in camera looks at: the pictures of the folder the "cameraPictureFolder"
// setting names, in name order, one per shot and cycling; without a usable picture, a
// generated test card. Pictures that do not decode, whose file is too large to be a photo, or
// that are no plain file (a pipe, a device), are skipped (logged). Safe from any thread; the size and the name never wait for a
// picture being read or decoded.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"

namespace kit {

class CameraScene {
public:
    // Posted on the main thread once a shot has moved the cursor on to the next picture, and
    // once a worker has read a size that currentSize() could not read from a file's head.
    static constexpr const char* kDidChangeNotification = "CameraSceneDidChange";

    // The largest still the stand-in makes (the Photo preset's cap), and the file size above
    // which a folder picture is not read.
    static constexpr int kMaxStillWidth = 3264;
    static constexpr int kMaxStillHeight = 2448;
    static constexpr uint64_t kMaxPictureFileBytes = 40ull * 1024 * 1024;

    // The picture the next shot takes (the preview shows it); upright pixels.
    static ImagePtr current();
    // The upright size of current(): known once it was decoded or its header read, else read
    // from the header in the first kHeaderBytes of the file (cheap enough for the main thread).
    // A header beyond them is read by a worker meanwhile, and the size last answered for the
    // folder (or the test card's) stands in; the test card's when no picture is usable.
    static Size currentSize();
    static constexpr size_t kHeaderBytes = 64 * 1024;
    // The picture for a shot: current(), then the next one is lined up (read and decoded).
    static ImagePtr take();
    // What current() would give, named without reading it: the picture file at the folder's
    // cursor, or empty for the test card. It changes when a shot moves the cursor on.
    static std::string currentName();

    // Runs on the reading thread with a folder picture's path before a shot (or the preview's
    // worker) reads it, inside the part that only one of them runs at a time: tests hold a read
    // in flight with it. An empty function for none.
    static void setReadHook(std::function<void(const std::string& path)> hook);

    // A 4:3 card of the size: grey bars and four coloured corners (top left red, top right
    // green, bottom left blue, bottom right yellow), so a turn or mirror shows.
    static ImagePtr testCard(int width, int height);

    // The landscape size a sensor gives for a picture under the Photo preset: its long side
    // by its short side, scaled down to fit 3264 x 2448.
    static Size photoSensorSize(Size picture);

    // A still as the camera encodes it: the scene aspect-filled into the sensor size turned
    // for the way the phone is held, stored landscape (sensorSize) and tagged with the EXIF
    // orientation (1, 3, 6 or 8) that shows it upright. Nothing when it cannot be encoded.
    static std::optional<std::string> stillJpeg(const ImagePtr& scene, Size sensorSize, int exifOrientation);

    // The scene aspect-filled into a picture of the size, upright (the preview's frame).
    static ImagePtr filled(const ImagePtr& scene, int width, int height);
};

}  // namespace kit
