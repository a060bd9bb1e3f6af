/*
 * Plays a GIF full screen over black with the bars hidden. loadView plays the file cached under
 * the address's digest, or downloads it first; getFinished keeps only a 200 reply with a GIF
 * header, writes it, and hands the path to showGifFile, which decodes frames off the main thread
 * and animates them. Failures stop the spinner and show an alert; any touch cancels the download
 * and dismisses the screen.
 */
#include "Classes/widgets/GifPlayViewController.h"

#include "kit/foundation/Digest.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/HttpRequest.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

// Ties the GIF's pixel cap to four times the photo budget.
static_assert(GifPlayViewController::kGifPixels == 4 * kit::kOutsidePicturePixels, "four photo budgets");

namespace {

bool hasGifSignature(const std::string& data) {
    // Checks only the first six bytes.
    return data.rfind("GIF87a", 0) == 0 || data.rfind("GIF89a", 0) == 0;
}

std::string folder() { return kit::Paths::documents() + "/" + GifPlayViewController::kFolder; }

}  // namespace

std::shared_ptr<GifPlayViewController> GifPlayViewController::initwithUrl(const std::string& url) {
    auto vc = std::make_shared<GifPlayViewController>();
    vc->gif_url_ = url;
    return vc;
}

GifPlayViewController::~GifPlayViewController() {
    if (request_) request_->cancel();
}

std::string GifPlayViewController::getPath(const std::string& url) {
    // The same address always maps to the same file, which loadView tests before downloading.
    return folder() + "/" + kit::Digest::md5Hex(url);
}

std::string GifPlayViewController::cacheImage(const std::string& url, const std::string& data) {
    // An empty path means failure; an existing file is kept, not rewritten.
    if (!kit::files::makeDirectories(folder())) return {};
    const std::string path = getPath(url);
    if (kit::files::exists(path)) return path;
    // Atomic, so loadView never finds a half-written file at the path.
    return kit::files::writeAtomic(path, data) ? path : std::string();
}

void GifPlayViewController::loadView() {
    const kit::Rect bounds = kit::Screen::mainScreen().bounds();
    auto v = kit::View::make(bounds);
    v->setBackgroundColor(kit::Color::black());
    kit::Application::shared().setStatusBarHidden(true, kit::StatusBarAnimation::Fade);
    // touchesBegan shows the navigation bar again.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
    IndictorView = kit::View::make<kit::ActivityIndicatorView>(kit::Rect(0, 0, 30, 30), kit::ActivityIndicatorStyle::WhiteLarge);
    IndictorView->setCenter(v->center());
    IndictorView->startAnimating();
    v->addSubview(IndictorView);
    setView(v);
    if (kit::files::exists(getPath(gif_url_))) showGifFile(getPath(gif_url_));
    else download_gif(gif_url_);
}

void GifPlayViewController::download_gif(const std::string& url) {
    // One download per controller; later calls do nothing.
    if (request_) return;
    request_ = kit::HttpRequest::create(url);
    request_->setTimeOutSeconds(90);
    request_->setMaxDownloadBytes(kMaxGifBytes);
    // Weak, so a reply after the controller is gone does nothing.
    std::weak_ptr<GifPlayViewController> weak = weakAs<GifPlayViewController>();
    request_->setCompletionCallback([weak](kit::HttpRequest& r) {
        if (auto self = weak.lock()) self->getFinished(r);
    });
    request_->setFailedCallback([weak](kit::HttpRequest&) {
        if (auto self = weak.lock()) self->getFailed();
    });
    request_->startAsynchronous();
}

void GifPlayViewController::getFinished(kit::HttpRequest& r) {
    // Any status but 200 counts as a failed download.
    if (r.responseStatusCode() != 200) {
        getFailed();
        return;
    }
    // Only a GIF is kept: anything else would be unplayable at every later showing.
    if (!hasGifSignature(r.responseData())) {
        // Nothing is written, so a later showing downloads again.
        IndictorView->stopAnimating();
        showAlert(kCannotPlay);
        return;
    }
    const std::string path = cacheImage(gif_url_, r.responseData());
    if (path.empty()) {
        kit::Log::error("gif: the file could not be written");
        getFailed();
        return;
    }
    showGifFile(path);
}

void GifPlayViewController::getFailed() {
    IndictorView->stopAnimating();
    showAlert(kDownloadFailed);
}

void GifPlayViewController::showAlert(const char* message) {
    kit::AlertView::create("", message, {}, std::string("确定"))->show();
}

void GifPlayViewController::showGifFile(const std::string& path) {
    // The animation's file came from outside: its frames decode off the main thread.
    frames_.askFrames(
        kit::PictureSource::fromFile(path), kGifPixels,
        [this](const std::vector<kit::GifFrame>& frames) {
            IndictorView->stopAnimating();
            // Without a first frame there is nothing to show.
            if (frames.empty() || !frames.front().image) {
                showAlert(kCannotPlay);
                return;
            }
            std::vector<kit::ImagePtr> images;
            std::vector<double> delays;
            for (const auto& f : frames) {
                images.push_back(f.image);
                delays.push_back(f.delay);
            }
            // Sized from the first frame, then given every frame with its own delay.
            gifImageView_ = kit::View::make<kit::ImageView>(images.front());
            gifImageView_->setCenter(view()->center());
            gifImageView_->setAnimationImages(std::move(images));
            gifImageView_->setAnimationFrameDurations(std::move(delays));
            view()->addSubview(gifImageView_);
            gifImageView_->startAnimating();
        },
        "gif");
}

void GifPlayViewController::touchesBegan(const kit::Touches&, const kit::Event&) {
    // Cancels a running download before leaving.
    if (request_) request_->cancel();
    kit::Application::shared().setStatusBarHidden(true);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
    dismissViewController(true);
}
