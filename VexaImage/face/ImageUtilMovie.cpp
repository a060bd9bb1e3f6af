// The movie writer: frames from picture files, encoded on the serial "mediaInputQueue".
#include <cmath>
#include <cstdio>
#include <memory>

#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/BitmapContext.h"
#include "kit/media/MovieWriter.h"
#include "kit/media/PhotoAlbum.h"

namespace {

// Presentation times are n * frameRate seconds in this timescale.
constexpr int32_t kMovieTimescale = 600;

// One queue shared by every movie call, so movies are encoded one after another off the caller's
// thread.
kit::SerialQueue& mediaInputQueue() {
    // Lives for the process; its destructor finishes the queued movies and joins the thread.
    static kit::SerialQueue queue("mediaInputQueue");
    return queue;
}

// Makes a width by height buffer and draws the image into `into` through a context writing
// directly into the buffer's memory; nil when the buffer, the image or the context is missing.
std::shared_ptr<kit::PixelBuffer> drawnBuffer(const kit::ImagePtr& image, int width, int height, kit::Rect into,
                                              kit::AlphaInfo alpha) {
    auto buffer = kit::PixelBuffer::create(width, height);
    if (!buffer || !image) return nullptr;
    kit::PixelFormat format;
    format.alpha = alpha;
    format.order = kit::ByteOrder::Default;
    // The stride comes from the buffer, not width * 4, so the context's rows line up with the
    // buffer's.
    format.bytesPerRow = static_cast<size_t>(buffer->bytesPerRow());
    auto ctx = kit::BitmapContext::create(buffer->data(), width, height, format);
    if (!ctx) return nullptr;
    ctx->drawImage(into, image);
    return buffer;
}

void writeMovie(const std::vector<std::string>& paths, const std::string& dest, int width, int height,
                float frameRate, const std::function<void(bool)>& completion) {
    // Capturing by reference is enough: every use of `done` happens before writeMovie returns.
    auto done = [&](bool ok) {
        if (completion) completion(ok);
    };
    auto writer = kit::AssetWriter::create(dest, width, height);
    if (!writer) {
        kit::Log::warning("movie: the writer could not be made for " + dest);
        return done(false);
    }
    const kit::Size size{static_cast<double>(width), static_cast<double>(height)};
    int appended = 0;
    for (size_t n = 0; n < paths.size(); ++n) {
        const kit::ImagePtr image = kit::Image::fromFile(paths[n]);
        kit::Log::debug("write f:" + std::to_string(n) + " img:" + paths[n]);
        auto buffer = image ? ImageUtil::pixelBufferFromCGImage(image, size) : nullptr;
        // With frameRate 0.5, frame 3 is at 3 * 0.5 * 600 = 900 ticks, 1.5 s; rounding puts
        // fractional products on the nearest tick.
        const int64_t value = std::llround(static_cast<double>(n) * frameRate * kMovieTimescale);
        // A frame that fails to load, convert or append is logged and skipped; later frames keep
        // their own times, leaving a gap.
        if (buffer && writer->append(*buffer, value, kMovieTimescale)) {
            ++appended;
            kit::Log::debug("Success:" + std::to_string(n));
        } else {
            kit::Log::warning("movie: FAIL at frame " + std::to_string(n));
        }
    }
    // A movie with no appended frame is reported as a failure even when finish succeeds.
    if (!writer->finish() || appended == 0) {
        kit::Log::warning("movie: nothing written to " + dest);
        return done(false);
    }
    kit::Log::debug("url:file://" + dest);
    kit::PhotoAlbum& album = kit::PhotoAlbum::shared();
    // The album save is best effort: an incompatible file or a failed save still ends in
    // done(true).
    if (album.videoAtPathIsCompatibleWithSavedPhotosAlbum(dest)) {
        if (auto url = album.saveVideoAtPath(dest)) {
            kit::Log::debug("assetURLasd " + *url);
        } else {
            kit::Log::warning("error:the movie could not be saved to the album");
        }
    } else {
        kit::Log::debug("release clipURL");
    }
    done(true);
}

}  // namespace

std::shared_ptr<kit::PixelBuffer> ImageUtil::pixelBufferFromCGImage(const kit::ImagePtr& image, kit::Size size) {
    const int w = vexa::checkedInt(size.width), h = vexa::checkedInt(size.height);
    // The image is scaled to fill the whole buffer, with premultiplied alpha first.
    return drawnBuffer(image, w, h, kit::Rect(0, 0, w, h), kit::AlphaInfo::PremultipliedFirst);
}

std::shared_ptr<kit::PixelBuffer> ImageUtil::pixelBufferFromCGImageAndSize(const kit::ImagePtr& image,
                                                                           kit::Size size) {
    if (!image) return nullptr;
    const int w = vexa::checkedInt(size.width), h = vexa::checkedInt(size.height);
    // Here the image is drawn unscaled at its own pixel size from the origin, and alpha is
    // skipped.
    return drawnBuffer(image, w, h, kit::Rect(0, 0, image->pixelWidth(), image->pixelHeight()),
                       kit::AlphaInfo::NoneSkipFirst);
}

void ImageUtil::writeImagesToMovieAtPath(const std::vector<std::string>& paths, const std::string& destPath,
                                         kit::Size size, float frameRate, std::function<void(bool)> completion) {
    kit::Log::debug("Write Started img:" + std::to_string(paths.size()) + " " + std::to_string(frameRate));
    const int width = vexa::checkedInt(size.width), height = vexa::checkedInt(size.height);
    // A frame time that is not a positive number gives no valid presentation time.
    if (!(frameRate > 0) || !std::isfinite(frameRate) || paths.empty()) {
        kit::Log::warning("movie: nothing to write (frame time or frames missing)");
        // Even the failure is delivered on the queue, so completion always runs there, after any
        // movie queued before it.
        if (completion) mediaInputQueue().post([completion] { completion(false); });
        return;
    }
    // Paths and destination are copied into the task, as the caller's may be gone before it runs.
    mediaInputQueue().post([paths, destPath, width, height, frameRate, completion = std::move(completion)] {
        writeMovie(paths, destPath, width, height, frameRate, completion);
    });
    kit::Log::debug("outside for loop");
}

bool ImageUtil::resizeOneImg(const std::string& path, kit::Size size) {
    const kit::ImagePtr image = kit::Image::fromFile(path);
    const int w = vexa::checkedInt(size.width), h = vexa::checkedInt(size.height);
    if (!image || w <= 0 || h <= 0) return false;
    auto ctx = kit::BitmapContext::create(w, h);
    if (!ctx) return false;
    ctx->setFillColor(kit::Color::rgba(0, 0, 0, 1));
    ctx->fillRect(kit::Rect(0, 0, w, h));
    // Fitted both ways: a small picture is scaled up to the box as well.
    const double scale = std::min(w / double(image->pixelWidth()), h / double(image->pixelHeight()));
    const double fw = image->pixelWidth() * scale, fh = image->pixelHeight() * scale;
    ctx->drawImage(kit::Rect((w - fw) / 2, (h - fh) / 2, fw, fh), image);
    const kit::ImagePtr out = ctx->makeImage();
    // The file is overwritten in place, as PNG for a .png or .PNG name and otherwise as JPEG at
    // quality 0.9.
    const bool png = path.size() >= 4 && (path.substr(path.size() - 4) == ".png" || path.substr(path.size() - 4) == ".PNG");
    const auto data = png ? out->pngData() : out->jpegData(0.9);
    return data && kit::files::writeAtomic(path, *data);
}

void ImageUtil::resizeImageFitMovie(const std::vector<std::string>& paths, kit::Size size) {
    kit::Log::debug("path:" + std::to_string(paths.size()));
    // Each file is resized on its own; a false result is ignored.
    for (const auto& p : paths) resizeOneImg(p, size);
}
