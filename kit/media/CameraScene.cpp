#include "kit/media/CameraScene.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Exif.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/graphics/QuarterTurn.h"

namespace kit {
namespace {

constexpr Size kCardSize{640, 480};

// A shot holds gTurn while it reads and decodes, so two shots never take the same picture.
// gMutex is only held to look at or change the state below, never across a read or a decode:
// the main thread asks for the size and the name under it and must never wait for a photo.
std::mutex gTurn;
std::mutex gMutex;  // guards everything below
std::string gFolder;
size_t gNext = 0;
// The last picture read, so the preview does not decode a photo at every frame.
struct Cached {
    std::string path;
    uint64_t bytes = 0;
    ImagePtr picture;
};
Cached gCache;
// What is known of the folder's pictures without reading them again, by path: the upright
// size, or nothing for a file that is no picture. The byte count tells a rewritten file.
struct Known {
    uint64_t bytes = 0;
    std::optional<Size> size;
};
std::string gKnownFolder;
std::map<std::string, Known> gKnown;
std::optional<Size> gLastSize;   // the size last answered for gKnownFolder
std::set<std::string> gLearning;  // paths whose header a worker is reading
std::function<void(const std::string&)> gReadHook;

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

// The byte count of a file that may be a photo: a regular file (a pipe or a device would
// never end) of at most the photo cap.
enum class FileCheck { Fine, Missing, NotAFile, TooLarge };
FileCheck checkFile(const std::string& path, uint64_t& bytes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return FileCheck::Missing;
    if (!S_ISREG(st.st_mode)) return FileCheck::NotAFile;
    bytes = uint64_t(st.st_size);
    return bytes > CameraScene::kMaxPictureFileBytes ? FileCheck::TooLarge : FileCheck::Fine;
}

// The upright size a picture's bytes tell from its header; the camera shows no GIF.
std::optional<Size> shownSize(std::string_view bytes) {
    const auto header = readPictureHeader(bytes);
    if (!header || header->format == PictureFormat::Gif) return std::nullopt;
    return headerShownSize(bytes);
}

// Under gMutex: what is known of the folder's pictures starts afresh with another folder.
std::map<std::string, Known>& knownIn(const std::string& folder) {
    if (folder != gKnownFolder) {
        gKnownFolder = folder;
        gKnown.clear();
        gLastSize.reset();
        gLearning.clear();
    }
    return gKnown;
}

void remember(const std::string& folder, const std::string& path, uint64_t bytes, std::optional<Size> size) {
    std::lock_guard<std::mutex> lock(gMutex);
    knownIn(folder)[path] = {bytes, size};
}

ImagePtr load(const std::string& folder, const std::string& name) {
    auto path = files::safeJoin(folder, name);
    if (!path) return nullptr;
    uint64_t bytes = 0;
    switch (checkFile(*path, bytes)) {
        case FileCheck::Fine: break;
        case FileCheck::Missing: return nullptr;
        case FileCheck::NotAFile:
            Log::warning("camera: skipping what is not a picture file: " + name);
            return nullptr;
        case FileCheck::TooLarge:
            Log::warning("camera: skipping a picture too large to be a photo: " + name);
            return nullptr;
    }
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (gCache.picture && gCache.path == *path && gCache.bytes == bytes) return gCache.picture;
        hook = gReadHook;
    }
    if (hook) hook(*path);
    auto data = files::readStart(*path, CameraScene::kMaxPictureFileBytes + 1);
    ImagePtr picture;
    if (data && data->size() <= CameraScene::kMaxPictureFileBytes) picture = uprightPixels(Image::decode(*data));
    if (!picture) {
        Log::warning("camera: skipping a picture that does not decode: " + name);
        remember(folder, *path, bytes, std::nullopt);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(gMutex);
    gCache = {*path, bytes, picture};
    knownIn(folder)[*path] = {bytes, picture->size()};
    return picture;
}

// The picture at or after the folder's cursor; advance moves the cursor past it.
ImagePtr scene(bool advance) {
    const std::string folder = Settings::shared().get(Settings::kCameraPictureFolder);
    std::vector<std::string> names;
    if (!folder.empty()) names = pictureNames(folder);
    std::lock_guard<std::mutex> turn(gTurn);
    size_t next = 0;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (folder != gFolder) {
            gFolder = folder;
            gNext = 0;
        }
        next = gNext;
    }
    for (size_t tried = 0; tried < names.size(); ++tried) {
        const size_t index = (next + tried) % names.size();
        if (auto picture = load(folder, names[index])) {
            std::lock_guard<std::mutex> lock(gMutex);
            gNext = advance ? index + 1 : index;
            return picture;
        }
    }
    static const ImagePtr card = CameraScene::testCard(int(kCardSize.width), int(kCardSize.height));
    return card;
}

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

// A worker reads the whole header of a picture whose head did not hold it, then the preview
// asks again. One read per picture at a time.
void learnSize(const std::string& folder, const std::string& path, uint64_t bytes) {
    {
        std::lock_guard<std::mutex> lock(gMutex);
        knownIn(folder);
        if (!gLearning.insert(path).second) return;
    }
    const bool posted = WorkerPool::shared().post([folder, path, bytes] {
        auto data = files::readStart(path, CameraScene::kMaxPictureFileBytes);
        const bool same = data && data->size() == bytes;  // else rewritten meanwhile: asked again
        {
            std::lock_guard<std::mutex> lock(gMutex);
            if (folder == gKnownFolder) {
                gLearning.erase(path);
                if (same) gKnown[path] = {bytes, shownSize(*data)};
            }
        }
        RunLoop::main().post([] { NotificationCenter::defaultCenter().post(CameraScene::kDidChangeNotification); });
    });
    if (!posted) {
        std::lock_guard<std::mutex> lock(gMutex);
        if (folder == gKnownFolder) gLearning.erase(path);
    }
}

enum class Sized { Known, NoPicture, NotYet };

// The size of one folder picture as far as it can be told here: known, read from the file's
// head, or not yet (a worker reads it).
Sized sizeOf(const std::string& folder, const std::string& name, Size& size) {
    auto path = files::safeJoin(folder, name);
    uint64_t bytes = 0;
    if (!path || checkFile(*path, bytes) != FileCheck::Fine) return Sized::NoPicture;  // as scene() skips it
    {
        std::lock_guard<std::mutex> lock(gMutex);
        auto& known = knownIn(folder);
        if (auto it = known.find(*path); it != known.end() && it->second.bytes == bytes) {
            if (!it->second.size) return Sized::NoPicture;
            size = *it->second.size;
            return Sized::Known;
        }
    }
    const auto head = files::readStart(*path, CameraScene::kHeaderBytes);
    if (!head) return Sized::NoPicture;
    if (auto shown = shownSize(*head)) {
        remember(folder, *path, bytes, shown);
        size = *shown;
        return Sized::Known;
    }
    if (head->size() < CameraScene::kHeaderBytes) {  // the whole file, and no picture
        remember(folder, *path, bytes, std::nullopt);
        return Sized::NoPicture;
    }
    learnSize(folder, *path, bytes);
    return Sized::NotYet;
}

}  // namespace

ImagePtr CameraScene::current() { return scene(false); }

Size CameraScene::currentSize() {
    const Looking l = lookAtFolder();
    for (size_t tried = 0; tried < l.names.size(); ++tried) {
        Size size;
        switch (sizeOf(l.folder, l.names[(l.next + tried) % l.names.size()], size)) {
            case Sized::Known: {
                std::lock_guard<std::mutex> lock(gMutex);
                if (l.folder == gKnownFolder) gLastSize = size;
                return size;
            }
            case Sized::NoPicture: continue;
            case Sized::NotYet: {
                std::lock_guard<std::mutex> lock(gMutex);
                return l.folder == gKnownFolder && gLastSize ? *gLastSize : kCardSize;
            }
        }
    }
    return kCardSize;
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

void CameraScene::setReadHook(std::function<void(const std::string& path)> hook) {
    std::lock_guard<std::mutex> lock(gMutex);
    gReadHook = std::move(hook);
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
