#include "kit/media/CameraScene.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <vector>

#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Exif.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/graphics/QuarterTurn.h"

namespace kit {
namespace {

std::mutex gMutex;  // guards gFolder, gNext and the cache
std::string gFolder;
size_t gNext = 0;
// The last picture read, so the preview does not decode a photo at every frame.
struct Cached {
    std::string path;
    uint64_t bytes = 0;
    ImagePtr picture;
};
Cached gCache;

bool isPictureName(const std::string& name) {
    auto dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == "jpg" || ext == "jpeg" || ext == "png";
}

std::vector<std::string> pictureNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& name : files::list(folder))
        if (isPictureName(name)) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

ImagePtr load(const std::string& folder, const std::string& name) {
    auto path = files::safeJoin(folder, name);
    if (!path) return nullptr;
    auto bytes = files::size(*path);
    if (!bytes || *bytes > CameraScene::kMaxPictureFileBytes) {
        Log::warning("camera: skipping a picture too large to be a photo: " + name);
        return nullptr;
    }
    if (gCache.picture && gCache.path == *path && gCache.bytes == *bytes) return gCache.picture;
    auto picture = Image::fromFile(*path);
    if (!picture) {
        Log::warning("camera: skipping a picture that does not decode: " + name);
        return nullptr;
    }
    gCache = {*path, *bytes, uprightPixels(picture)};
    return gCache.picture;
}

// The picture at or after the folder's cursor; advance moves the cursor past it.
ImagePtr scene(bool advance) {
    const std::string folder = Settings::shared().get(Settings::kCameraPictureFolder);
    std::vector<std::string> names;
    if (!folder.empty()) names = pictureNames(folder);
    // Held while reading too: two shots never take the same picture.
    std::lock_guard<std::mutex> lock(gMutex);
    if (folder != gFolder) {
        gFolder = folder;
        gNext = 0;
    }
    for (size_t tried = 0; tried < names.size(); ++tried) {
        const size_t index = (gNext + tried) % names.size();
        if (auto picture = load(folder, names[index])) {
            gNext = advance ? index + 1 : index;
            return picture;
        }
    }
    static const ImagePtr card = CameraScene::testCard(640, 480);
    return card;
}

// The upright size of a folder picture from its header, without decoding it: the cached
// picture's when it is that one.
std::optional<Size> headerSize(const std::string& folder, const std::string& name) {
    auto path = files::safeJoin(folder, name);
    if (!path) return std::nullopt;
    auto bytes = files::size(*path);
    if (!bytes || *bytes > CameraScene::kMaxPictureFileBytes) return std::nullopt;
    if (gCache.picture && gCache.path == *path && gCache.bytes == *bytes) return gCache.picture->size();
    auto data = files::read(*path);
    if (!data) return std::nullopt;
    auto header = readPictureHeader(*data);
    if (!header || header->format == PictureFormat::Gif || header->width == 0 || header->height == 0)
        return std::nullopt;
    Size size{double(header->width), double(header->height)};
    if (header->format == PictureFormat::Jpeg) {
        auto props = exif::read(*data);
        // Orientations 5 to 8 stand the stored picture on its side.
        if (props && props->orientation >= 5) std::swap(size.width, size.height);
    }
    return size;
}

}  // namespace

ImagePtr CameraScene::current() { return scene(false); }

namespace {

// The folder's pictures in order, and where the cursor stands among them, without moving it.
struct Looking {
    std::string folder;
    std::vector<std::string> names;
    size_t next = 0;
};

Looking lookAtFolder() {
    Looking l;
    l.folder = Settings::shared().get(Settings::kCameraPictureFolder);
    if (!l.folder.empty()) l.names = pictureNames(l.folder);
    std::lock_guard<std::mutex> lock(gMutex);
    l.next = l.folder == gFolder ? gNext : 0;
    return l;
}

}  // namespace

Size CameraScene::currentSize() {
    const Looking l = lookAtFolder();
    std::lock_guard<std::mutex> lock(gMutex);  // the cache
    for (size_t tried = 0; tried < l.names.size(); ++tried)
        if (auto size = headerSize(l.folder, l.names[(l.next + tried) % l.names.size()])) return *size;
    return {640, 480};  // the test card's
}

std::string CameraScene::currentName() {
    const Looking l = lookAtFolder();
    if (l.names.empty()) return {};
    return files::safeJoin(l.folder, l.names[l.next % l.names.size()]).value_or("");
}

ImagePtr CameraScene::take() {
    auto taken = scene(true);
    // Shots are taken on workers: read the next picture here too, so the preview that shows it
    // next finds it decoded instead of decoding it on the main thread.
    scene(false);
    RunLoop::main().post([] { NotificationCenter::defaultCenter().post(CameraScene::kDidChangeNotification); });
    return taken;
}

ImagePtr CameraScene::testCard(int width, int height) {
    auto ctx = BitmapContext::create(width, height);
    if (!ctx) return nullptr;
    const Color bars[] = {Color::fromWords(235, 235, 235), Color::fromWords(200, 200, 200),
                          Color::fromWords(160, 160, 160), Color::fromWords(120, 120, 120)};
    const double w = double(width) / 4;
    for (int i = 0; i < 4; ++i) {
        ctx->setFillColor(bars[i]);
        ctx->fillRect({i * w, 0, w + 1, double(height)});
    }
    // y-up space: the top of the card is at height.
    const double cw = width / 4.0, ch = height / 4.0;
    const std::pair<Rect, Color> corners[] = {
        {{0, height - ch, cw, ch}, Color::fromWords(220, 40, 40)},
        {{width - cw, height - ch, cw, ch}, Color::fromWords(40, 180, 60)},
        {{0, 0, cw, ch}, Color::fromWords(40, 70, 210)},
        {{width - cw, 0, cw, ch}, Color::fromWords(240, 210, 40)},
    };
    for (const auto& [rect, colour] : corners) {
        ctx->setFillColor(colour);
        ctx->fillRect(rect);
    }
    return ctx->makeImage();
}

Size CameraScene::photoSensorSize(Size picture) {
    double longSide = std::max(picture.width, picture.height), shortSide = std::min(picture.width, picture.height);
    if (longSide <= 0 || shortSide <= 0) return {double(kMaxStillWidth), double(kMaxStillHeight)};
    const double k = std::min({1.0, kMaxStillWidth / longSide, kMaxStillHeight / shortSide});
    return {std::max(1.0, std::floor(longSide * k)), std::max(1.0, std::floor(shortSide * k))};
}

ImagePtr CameraScene::filled(const ImagePtr& scene, int width, int height) {
    if (!scene || width <= 0 || height <= 0) return nullptr;
    const Size s = scene->size();
    if (s.width <= 0 || s.height <= 0) return nullptr;
    auto ctx = BitmapContext::create(width, height);
    if (!ctx) return nullptr;
    const double k = std::max(width / s.width, height / s.height);
    const double w = s.width * k, h = s.height * k;
    // A y-down space, where the oriented draw keeps the picture upright.
    ctx->translateCTM(0, height);
    ctx->scaleCTM(1, -1);
    ctx->drawImageOriented({(width - w) / 2, (height - h) / 2, w, h}, scene);
    return ctx->makeImage();
}

std::optional<std::string> CameraScene::stillJpeg(const ImagePtr& scene, Size sensorSize, int exifOrientation) {
    const int sw = int(sensorSize.width), sh = int(sensorSize.height);
    // The stored bitmap is turned back from what the tag shows: 6 shows it a quarter
    // clockwise, 8 a quarter anticlockwise, 3 a half turn.
    int quarters = 0;
    bool portrait = false;
    switch (exifOrientation) {
        case 6: quarters = 3, portrait = true; break;
        case 8: quarters = 1, portrait = true; break;
        case 3: quarters = 2; break;
        default: exifOrientation = 1; break;
    }
    auto shown = portrait ? filled(scene, sh, sw) : filled(scene, sw, sh);
    auto stored = turnedClockwise(shown, quarters);
    if (!stored) return std::nullopt;
    auto jpeg = stored->jpegData(0.9);
    if (!jpeg) return std::nullopt;
    ExifProperties properties;
    properties.orientation = exifOrientation;
    return exif::write(*jpeg, properties);
}

}  // namespace kit
