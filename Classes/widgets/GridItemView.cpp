/*
 * Implements the grid cell declared in GridItemView.h: the constructor builds a spinner, a framed
 * background, a transparent picture button and a title, and setBtnImageSrc starts the picture
 * loading. A stored copy at Documents/<MD5 of the URL> is decoded through picture_, and a copy
 * that fails to decode is downloaded again. A download goes into <local>.download and is moved
 * onto the stored path only after a 200 reply and a successful decode; otherwise the side file is
 * removed. downloadPath_ marks a request in flight and decodingPath_ a side file being decoded,
 * and dropDecoding and the destructor remove any side file still left. Taps, from the button or a
 * single touch, report itemIndex_ to the delegate.
 */
#include "Classes/widgets/GridItemView.h"

#include "Classes/base/ShownPicture.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/graphics/OutsidePicture.h"

using namespace kit;

// A square of kPictureSide points each way, decoded to at most kOutsideIconPixels.
PictureWish GridItemView::pictureWish() { return ShownPicture::wish({kPictureSide, kPictureSide}, kOutsideIconPixels); }

GridItemView::GridItemView(const Rect& frame) : View(frame) {
    double w = frame.width(), h = frame.height();
    activityView_ = std::make_shared<ActivityIndicatorView>(Rect(w / 2 - 15, h / 2 - 15, 22, 22),
                                                            ActivityIndicatorStyle::Gray);
    // Flexible margins on every side keep the spinner in the same relative place when the cell is
    // resized.
    activityView_->setAutoresizingMask(Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleRightMargin |
                                       Autoresizing::FlexibleTopMargin | Autoresizing::FlexibleBottomMargin);
    bkgImage_ = std::make_shared<ImageView>();
    bkgImage_->setBackgroundColor(Color::fromWords(247, 247, 247));
    bkgImage_->layer().borderWidth = 2;
    bkgImage_->layer().borderColor = Color::fromWords(204, 204, 204);
    showImageButton_ = Button::withType(ButtonType::Custom);
    showImageButton_->setBackgroundColor(Color::clear());
    showImageButton_->addTarget(
        [](Control& sender, ControlEvents) {
            // Only a tap whose button sits directly in a GridItemView is reported; any other
            // parent makes the cast null and the tap is ignored.
            if (auto* item = dynamic_cast<GridItemView*>(sender.parent())) item->itemPressed();
        },
        ControlEvent::TouchUpInside);
    btnTitle_ = std::make_shared<Label>();
    btnTitle_->setFont(Font::systemFont(16));
    btnTitle_->setLineBreakMode(LineBreakMode::WordWrap);
    btnTitle_->setTextAlignment(TextAlignment::Center);
    btnTitle_->setBackgroundColor(Color::clear());
    addSubview(activityView_);
    addSubview(bkgImage_);
    addSubview(showImageButton_);
    addSubview(btnTitle_);
}

GridItemView::~GridItemView() {
    if (request_) request_->cancel();
    // A request still in flight may have written part of its side file; that file is removed here.
    if (!downloadPath_.empty()) files::remove(pendingPathFor(downloadPath_));
    dropDecoding();
}

void GridItemView::dropDecoding() {
    // The ask is cancelled before its side file is removed.
    picture_.cancel("picture");
    // A downloaded side file whose picture was still on its way goes with its ask.
    if (!decodingPath_.empty()) files::remove(decodingPath_);
    decodingPath_.clear();
}

std::string GridItemView::localPathFor(const std::string& src) {
    return Paths::documents() + "/" + Digest::md5Hex(src);
}

std::string GridItemView::pendingPathFor(const std::string& localPath) const { return localPath + ".download"; }

void GridItemView::setBtnImageSrc(std::optional<std::string> src) {
    btnImageSrc_ = std::move(src);
    // With nullopt, no URL is kept, and the shown picture and any request are left as they are.
    if (btnImageSrc_) downloadItemImageWithSrc(*btnImageSrc_);
}

void GridItemView::downloadItemImageWithSrc(const std::string& src) {
    activityView_->startAnimating();
    const std::string local = localPathFor(src);
    // With no stored copy, the spinner keeps running until requestDidFinish or requestDidFail
    // stops it.
    if (!files::exists(local)) {
        startDownload(src);
        return;
    }
    // The kept copy came from the service: it decodes within its budget, off the main thread.
    // The spinner stays as it always has on a stored picture.
    // Another picture asked for later replaces this ask.
    dropDecoding();
    picture_.ask(
        PictureSource::fromFile(local), pictureWish(),
        [this, src](const ImagePtr& image) {
            // A stored copy that does not decode is fetched again; the stored file is only
            // replaced once the new bytes decode.
            if (image) showImageButton_->setBackgroundImage(image, ControlStates::Normal);
            else startDownload(src);
        },
        "picture");
}

void GridItemView::startDownload(const std::string& src) {
    dropDecoding();
    const std::string local = localPathFor(src);
    // An earlier request is cancelled before downloadPath_ is pointed at the new target.
    if (request_) request_->cancel();
    files::makeDirectories(Paths::documents());
    downloadPath_ = local;
    request_ = HttpRequest::create(src);
    request_->setTimeOutSeconds(kTimeOutSeconds);
    // Into a side file first: only a picture that decodes replaces the stored one.
    request_->setDownloadDestinationPath(pendingPathFor(local));
    std::weak_ptr<GridItemView> weak = std::static_pointer_cast<GridItemView>(weak_from_this().lock());
    // The callbacks hold only a weak pointer, so a reply arriving after the cell is gone does
    // nothing.
    request_->setCompletionCallback([weak](HttpRequest& r) {
        if (auto me = weak.lock()) me->requestDidFinish(r);
    });
    request_->setFailedCallback([weak](HttpRequest& r) {
        if (auto me = weak.lock()) me->requestDidFail(r);
    });
    request_->startAsynchronous();
}

void GridItemView::requestDidFinish(HttpRequest& request) {
    std::string local = downloadPath_;
    // An empty downloadPath_ means no download is awaited for this reply, so only the spinner is
    // stopped.
    if (local.empty()) {
        activityView_->stopAnimating();
        return;
    }
    downloadPath_.clear();
    const std::string pending = pendingPathFor(local);
    // Any status other than 200 discards the side file and leaves an existing stored copy
    // untouched.
    if (request.responseStatusCode() != 200) {
        activityView_->stopAnimating();
        files::remove(pending);
        return;
    }
    // The side file decodes within its budget off the main thread, then is kept or removed.
    decodingPath_ = pending;
    picture_.ask(
        PictureSource::fromFile(pending), pictureWish(),
        [this, pending, local, url = request.url()](const ImagePtr& image) {
            decodingPath_.clear();
            activityView_->stopAnimating();
            // The picture is shown only if the move succeeds; a decoded picture whose move fails
            // is dropped without a log line.
            if (image && files::move(pending, local)) {
                showImageButton_->setBackgroundImage(image, ControlStates::Normal);
                return;
            }
            files::remove(pending);
            if (!image) Log::warning("GridItemView: no picture in the reply of " + url);
        },
        "picture");
}

void GridItemView::requestDidFail(HttpRequest&) {
    activityView_->stopAnimating();
    if (!downloadPath_.empty()) files::remove(pendingPathFor(downloadPath_));
    downloadPath_.clear();
}

void GridItemView::itemPressed() {
    if (auto d = viewDelegate_.lock()) d->gridItemViewWithItemIndex(this, itemIndex_);
}

void GridItemView::touchesEnded(const Touches& touches, const Event& event) {
    // keep holds the cell alive while the base handler and the delegate run.
    auto keep = weak_from_this().lock();
    View::touchesEnded(touches, event);
    // Only single taps report; a double tap does not.
    if (!touches.empty() && touches.front()->tapCount == 1) itemPressed();
}

void GridItemView::layoutSubviews() {
    double w = bounds().width();
    bkgImage_->setFrame(Rect(0, 0, w, w + 5));
    // The button is centred across the width: a 100-point cell gives x = (100 - 83) / 2 = 8.5.
    showImageButton_->setFrame(Rect((w - kPictureSide) / 2, 5, kPictureSide, kPictureSide));
    btnTitle_->setFrame(Rect(0, 98, w, 22));
    setNeedsDisplay();
}
