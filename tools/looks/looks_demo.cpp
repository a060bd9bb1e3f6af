// Shows the pixel library's decorative looks and face warps, which no screen calls: the
// snow, magic-hour and party looks of a photo, a drawn portrait liquefied and shaped to an
// oval, and those five frames as an animated GIF and a QuickTime movie (which the photo
// album of $RAZOZ_HOME then holds as well).
//
//   razoz-looks-demo PHOTO OUTPUT_FOLDER
//
// Every frame is 480 x 640. Exits 0 when every file was written.
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Files.h"
#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/ImageContext.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 640;

// Where the drawn portrait's features are.
constexpr kit::Point kLeftEye{190, 270};
constexpr kit::Point kRightEye{290, 270};
constexpr kit::Point kMouth{240, 420};
const kit::Rect kFace(110, 130, 260, 360);

kit::ImagePtr drawPortrait() {
    kit::ImageContextScope scope(kit::Size{double(kWidth), double(kHeight)});
    kit::BitmapContext* ctx = scope.context();
    if (ctx == nullptr) return nullptr;
    kit::Gradient backdrop;
    backdrop.colors = {kit::Color::rgba(0.55, 0.70, 0.85, 1), kit::Color::rgba(0.20, 0.30, 0.45, 1)};
    backdrop.locations = {0, 1};
    ctx->drawLinearGradient(backdrop, {0, 0}, {0, double(kHeight)}, 0);
    // Shoulders, neck, face, hair.
    ctx->setFillColor(kit::Color::rgba(0.75, 0.25, 0.20, 1));
    ctx->fillEllipseInRect(kit::Rect(40, 540, 400, 260));
    ctx->setFillColor(kit::Color::rgba(0.93, 0.76, 0.62, 1));
    ctx->fillRect(kit::Rect(200, 440, 80, 120));
    ctx->fillEllipseInRect(kFace);
    ctx->setFillColor(kit::Color::rgba(0.22, 0.14, 0.10, 1));
    ctx->fillEllipseInRect(kit::Rect(100, 90, 280, 120));
    // Eyes with pupils, brows, nose, mouth, cheeks.
    for (const kit::Point eye : {kLeftEye, kRightEye}) {
        ctx->setFillColor(kit::Color::rgba(1, 1, 1, 1));
        ctx->fillEllipseInRect(kit::Rect(eye.x - 26, eye.y - 14, 52, 28));
        ctx->setFillColor(kit::Color::rgba(0.25, 0.18, 0.12, 1));
        ctx->fillEllipseInRect(kit::Rect(eye.x - 11, eye.y - 11, 22, 22));
        ctx->fillRect(kit::Rect(eye.x - 28, eye.y - 40, 56, 8));
    }
    ctx->setFillColor(kit::Color::rgba(0.85, 0.62, 0.50, 1));
    ctx->fillEllipseInRect(kit::Rect(225, 300, 30, 70));
    ctx->setFillColor(kit::Color::rgba(0.75, 0.22, 0.25, 1));
    ctx->fillEllipseInRect(kit::Rect(kMouth.x - 45, kMouth.y - 14, 90, 28));
    ctx->setFillColor(kit::Color::rgba(0.95, 0.55, 0.55, 0.45));
    ctx->fillEllipseInRect(kit::Rect(140, 330, 60, 40));
    ctx->fillEllipseInRect(kit::Rect(280, 330, 60, 40));
    return scope.image();
}

bool writePng(const kit::ImagePtr& image, const std::string& path) {
    const auto data = image ? image->pngData() : std::nullopt;
    if (!data || !kit::files::writeAtomic(path, *data, 0644)) {
        std::fprintf(stderr, "razoz-looks-demo: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("razoz-looks-demo: wrote %s\n", path.c_str());
    return true;
}

// The movie is written on the writer's own thread; this waits for its outcome.
bool writeMovie(const std::vector<std::string>& frames, const std::string& path) {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false, written = false;  // guarded by mutex
    ImageUtil::writeImagesToMovieAtPath(frames, path, kit::Size{double(kWidth), double(kHeight)}, 1.0f,
                                        [&](bool ok) {
                                            std::lock_guard lock(mutex);
                                            finished = true;
                                            written = ok;
                                            done.notify_one();
                                        });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
    if (!written) std::fprintf(stderr, "razoz-looks-demo: cannot write %s\n", path.c_str());
    else std::printf("razoz-looks-demo: wrote %s\n", path.c_str());
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: razoz-looks-demo PHOTO OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[2];
    if (!kit::files::makeDirectories(folder, 0755)) {
        std::fprintf(stderr, "razoz-looks-demo: cannot make %s\n", folder.c_str());
        return 1;
    }
    const kit::ImagePtr source = kit::Image::fromFile(argv[1]);
    if (!source) {
        std::fprintf(stderr, "razoz-looks-demo: cannot read %s\n", argv[1]);
        return 1;
    }
    const kit::Size size{double(kWidth), double(kHeight)};
    const kit::ImagePtr photo = ImageUtil::fillSize(source, size);
    const kit::ImagePtr portrait = drawPortrait();
    // A push of the chin line downward, then the oval shape of the whole face.
    const kit::ImagePtr liquefied =
        ImageFilter::liquefy_i_alloced(portrait, 90, kMouth.x, kMouth.y + 40, kMouth.x, kMouth.y + 90, 80);
    const kit::ImagePtr oval = ImageFilter::autoFaceBeuaty_oval(portrait, kFace, kMouth, kLeftEye, kRightEye, 20);

    struct Frame {
        const char* name;
        kit::ImagePtr image;
    };
    const Frame frames[] = {
        {"snow.png", ImageFilter::feelgoodSnow(photo, size)},
        {"magic_hour.png", ImageFilter::magicHour(photo, size)},
        {"party.png", ImageFilter::partyDazzle(photo, size)},
        {"portrait_liquefied.png", liquefied},
        {"portrait_oval.png", oval},
    };
    bool ok = writePng(portrait, folder + "/portrait.png");
    std::vector<std::string> paths;
    for (const Frame& f : frames) {
        const std::string path = folder + "/" + f.name;
        if (writePng(f.image, path)) paths.push_back(path);
        else ok = false;
    }
    if (paths.empty()) return 1;
    const ImageUtil::GifParams params{kWidth, kHeight, 1000};
    const std::string gif = folder + "/looks.gif";
    if (ImageUtil::MakeGif(&paths, &params, &gif) == 0) {
        std::printf("razoz-looks-demo: wrote %s\n", gif.c_str());
    } else {
        std::fprintf(stderr, "razoz-looks-demo: cannot write %s\n", gif.c_str());
        ok = false;
    }
    ok = writeMovie(paths, folder + "/looks.mov") && ok;
    return ok ? 0 : 1;
}
