#pragma once
// One page of the photo viewer: the photo fitted to the screen inside a zoom view, a spinner
// while a remote photo loads (through kit::ImageLoader), and the notice
// "OXAPhotoDidFinishLoading" when it shows or fails. The zoom view zooms 1 to 3 times by
// pinch, double tap zooms in or back, and a single tap posts "OXAPhotoViewToggleBars" 0.2 s
// later unless a double tap follows.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/community/model/OXAPhoto.h"
#include "kit/foundation/RunLoop.h"
#include "kit/net/ImageLoader.h"
#include "kit/ui/ScrollView.h"

namespace kit {
class ActivityIndicatorView;
struct Font;
class ImageView;
class Label;
}  // namespace kit

namespace oxa {
inline constexpr const char* kToggleBarsNotification = "OXAPhotoViewToggleBars";
inline constexpr const char* kDidFinishLoadingNotification = "OXAPhotoDidFinishLoading";
// Keys of the finish notice's object (a kit::UserInfo): the photo (OXAPhotoPtr) and a bool.
inline constexpr const char* kPhotoKey = "photo";
inline constexpr const char* kFailedKey = "failed";
inline constexpr int kImageViewTag = 101;
inline constexpr double kSingleTapDelay = 0.2;
inline constexpr double kDoubleTapZoom = 2.5;
inline constexpr double kKillZoomDuration = 0.3;
kit::Color pageColor();
// The fitted frame of a picture of this size on the screen (swapped when the status bar is
// landscape): no larger than the screen, aspect kept, centred.
kit::Rect fittedFrame(kit::Size image);
kit::Size screenSizeForOrientation();
}  // namespace oxa

class OXAPhotoScrollView : public kit::ScrollView {
public:
    explicit OXAPhotoScrollView(const kit::Rect& frame);
    void touchesEnded(const kit::Touches& touches, const kit::Event& event) override;
    void toggleBars();
    // A double tap at p (zoom view coordinates): zoom in 2.5 times there, or back out.
    void zoomRectWithCenter(kit::Point p);
    size_t pendingToggleCount() const;

private:
    void cancelPendingToggles();
    std::vector<std::shared_ptr<kit::Timer>> toggles_;
};

class OXAPhotoImageView : public kit::View, public kit::ScrollViewDelegate, public kit::ImageLoaderObserver {
public:
    static std::shared_ptr<OXAPhotoImageView> create(const kit::Rect& frame);
    explicit OXAPhotoImageView(const kit::Rect& frame);
    ~OXAPhotoImageView() override;

    void setPhoto(const OXAPhotoPtr& photo);
    void setupImageViewWithImage(const kit::ImagePtr& image);
    void layoutScrollViewAnimated(bool animated);
    void layoutSubviews() override;
    void rotateToOrientation();
    void killScrollViewZoom();
    void reallyKillZoom();
    kit::Size sizeForPopover() const;
    void prepareForReusue() { setTag(-1); }

    const OXAPhotoPtr& photo() const { return photo_; }
    const std::shared_ptr<kit::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<OXAPhotoScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<kit::ActivityIndicatorView>& activityView() const { return activityView_; }
    bool isLoading() const { return loading_; }
    void setLoading(bool l) { loading_ = l; }
    // The opacity fade of the last shown picture (key "opacity"), for tests.
    int fadeCount() const { return fades_; }

    // Zoom view delegate.
    kit::ViewPtr viewForZoomingInScrollView(kit::ScrollView*) override;
    void scrollViewDidEndZooming(kit::ScrollView*, kit::View*, double scale) override;

    // Image loader reports.
    void imageLoaderDidLoad(const std::string& url, const kit::ImagePtr& image) override;
    void imageLoaderDidFail(const std::string& url) override;

    // sizeForPopover for a picture of that size (none: nullopt).
    static kit::Size sizeForPopoverOf(std::optional<kit::Size> image);

private:
    void setUp();
    void postFinished(bool failed);
    std::shared_ptr<OXAPhotoScrollView> scrollView_;
    OXAPhotoPtr photo_;
    std::shared_ptr<kit::ImageView> imageView_;
    std::shared_ptr<kit::ActivityIndicatorView> activityView_;
    bool loading_ = false;
    int fades_ = 0;
};

// The caption strip near the bottom: scrollable text that slides away with the bars.
class OXAPhotoCaptionView : public kit::View {
public:
    explicit OXAPhotoCaptionView(const kit::Rect& frame);
    void layoutSubviews() override;
    void draw(kit::BitmapContext& ctx, const kit::Rect& rect) override;
    static double getTextHeight(const std::string& text, const kit::Font& font);
    void setCaptionText(const std::string& text, bool hidden);
    void setCaptionHidden(bool hidden);
    const std::shared_ptr<kit::Label>& textLabel() const { return textLabel_; }
    const std::shared_ptr<kit::ScrollView>& scroll() const { return scroll_; }

private:
    std::shared_ptr<kit::Label> textLabel_;
    std::shared_ptr<kit::ScrollView> scroll_;
    bool hidden_ = false;
};
