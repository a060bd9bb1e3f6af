#pragma once
// What the brightness/contrast, saturation/white-balance and sharpen tools share: the opening
// the editor hub runs (preview base, photo container placed by its aspect, the hub's saved
// layer records, the slider bar and the bottom bar sliding in), the full-quality reprocessing
// a finger lift asks of the hub, sure and cancel, and hiding the bars while a finger is on the
// photo. A tool adds its controls, its values and its preview pass.
//
// Order of results: every reprocessing request carries the number of the lift that made it,
// and so does every live preview pass (the last lift before its move). A preview older than
// the last lift is never shown, and sure hands over the newest full-quality result, never a
// preview: while the last lift's job still runs, the hand-over and the return to the main
// screen wait for it (the main thread never blocks on it).
//
// The screen holds the hub weakly; jobs and the preview worker reach it only through weak
// pointers on the main thread. Main thread only, except the preview pass.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/beauty_view/model/vexa_camera_deal_img_delegate.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ViewController.h"

class BeautyMainViewController;
class SliderPreviewWorker;
class ToolPixels;
class VexaSlider;
namespace kit {
class Button;
class ImageView;
class Label;
class View;
}  // namespace kit

class vexa_camera_senior_base_view : public kit::ViewController, public vexa_camera_deal_img_delegate {
public:
    static constexpr int kMainScreenNumber = 9997;
    // Adjustment value entries of the hub.
    enum Adjustment { kBrightness = 0, kContrast = 1, kSaturation = 2, kSharpen = 3, kWhiteBalance = 4 };
    // How far the bars travel in and out, and in what time.
    static constexpr double kSliderBarTravel = 80;
    static constexpr double kBottomBarTravel = 40;
    static constexpr double kBarsDuration = 0.1;
    static constexpr double kBarHeight = 40;

    ~vexa_camera_senior_base_view() override;

    // --- the opening, in the hub's order
    void setIphoneMainView(std::weak_ptr<BeautyMainViewController> hub) { iphonemainView = std::move(hub); }
    std::shared_ptr<BeautyMainViewController> hub() const { return iphonemainView.lock(); }
    // Preview base, then the view (loaded here), the container and the saved records.
    void init_deault_view();
    void set_deal_image_type(int type) { deal_image_type = type; }
    int dealImageType() const { return deal_image_type; }
    // Reprocessing by deal type: 1 the working photo, 2 the collage views, others nothing.
    void deal_image_depend_type();
    // The tool's values and controls.
    virtual void init_UI() = 0;
    // The hub hands nothing to either; neither has an effect.
    void init_effectarry(const std::vector<std::string>* effects, const std::vector<kit::ImagePtr>* images);
    void setAllview(const std::shared_ptr<kit::View>& all, const std::shared_ptr<kit::View>& image,
                    const std::shared_ptr<kit::View>& frame, const std::shared_ptr<kit::View>& beauty);
    // The bars to the front and up into view.
    virtual void someViewToTop();

    void viewDidLoad() override;

    // --- processing results (the hub's job, main thread)
    void finished_img(const kit::ImagePtr& image) override;
    void finished_view(const kit::ImagePtr& image) override;

    // --- closing. Both close once; a press while closing does nothing.
    virtual void pressedsure(kit::Button* sender);
    virtual void pressedno(kit::Button* sender);
    bool isClosing() const { return closing_; }
    // Whether sure waits for the last lift's job.
    bool sureWaitsForJob() const { return sureWaiting_; }

    // Touches on the photo hide both bars until the finger lifts.
    void touchesBegan(const kit::Touches& touches, const kit::Event& event) override;
    void touchesEnded(const kit::Touches& touches, const kit::Event& event) override;

    // The picture on screen.
    void set_view_img(const kit::ImagePtr& image);

    // --- operations nothing in the editor calls
    void set_moreimage_View(const std::vector<std::shared_ptr<kit::View>>& views);
    void set_from_which_view(int n) { from_which_view = n; }
    int fromWhichView() const { return from_which_view; }
    // Keeps the first subview of the picture view.
    void setMoreImageView();
    const std::shared_ptr<kit::View>& moreImageView() const { return more_image_view_; }
    // Sure and cancel without the bars' animation.
    void pressyes_eixt();
    void pressno_eixt();
    // A processing overlay the screen never shows: nothing to remove.
    void deal_img_over() {}
    std::optional<std::string> get_heka_img_rate(const kit::ImagePtr& image) const;
    bool _is_heka_flag(const std::string& word) const;

    // --- parts (tests, the tour)
    const std::shared_ptr<kit::View>& allView() const { return _allView; }
    const std::shared_ptr<kit::ImageView>& uiimageView() const { return uiimageView_; }
    const std::shared_ptr<kit::ImageView>& frameImageView() const { return frameImageView_; }
    const std::shared_ptr<kit::ImageView>& sliderBar() const { return slider_bg; }
    const std::shared_ptr<kit::ImageView>& bottomBar() const { return bottom_bg; }
    const std::shared_ptr<kit::Button>& sureButton() const { return sureButton_; }
    const std::shared_ptr<kit::Button>& cancelButton() const { return cancelButton_; }
    const std::shared_ptr<kit::Label>& valueLabel() const { return percentLable; }
    // The preview base (empty without a working photo).
    const kit::ImagePtr& previewBase() const { return previewBase_; }
    const std::shared_ptr<SliderPreviewWorker>& previewWorker() const { return sliderThread; }
    // The newest full-quality result the hub delivered.
    const kit::ImagePtr& fullQualityResult() const { return fullResult_; }
    uint64_t liftCount() const { return lift_; }

    // "+12%" for 12.7, "0%" for 0.9, "-3%" for -3.7.
    static std::string valueText(float value);
    // A design rectangle (640-wide space) in points, align 0 and resize type 0.
    static kit::Rect design(double x, double y, double w, double h);

protected:
    vexa_camera_senior_base_view();

    // The reduced photo the previews work on: half its width and height by default.
    virtual kit::Size previewBaseSize(kit::Size photo) const;
    // Whether the tool previews on a worker (the sharpen tool previews on the main thread).
    virtual bool wantsPreviewWorker() const { return true; }
    // The worker's pass (run on the worker thread): it must hold copies of what it reads
    // (the base, the pixel set, the values at opening, which no one changes while the
    // screen is open), never the screen.
    using PreviewPass = std::function<kit::ImagePtr(float first, float second)>;
    virtual PreviewPass makePreviewPass() const { return {}; }
    // Sure and cancel write the tool's entries.
    virtual void writeSureValues() = 0;
    virtual void writeCancelValues() = 0;
    // Bars to the front, in the tool's order.
    virtual void barsToFront();

    // Reads and writes one of the hub's adjustment values (0 without a hub).
    float adjustment(Adjustment which) const;
    void setAdjustment(Adjustment which, float value);
    // A finger lift: a new lift number, then the reprocessing request.
    void liftAndReprocess();
    // One slider moved: the record for the worker, tagged with the last lift.
    void previewMoveFirst(float value);
    void previewMoveSecond(float value);
    // Shows a preview computed on the main thread (the sharpen tool's).
    void showMainThreadPreview(const kit::ImagePtr& picture);
    // The worker's current positions, before any move (the tool's values at opening).
    void setPreviewPositions(float first, float second);

    // Parts the tools build with.
    std::shared_ptr<VexaSlider> makeStandardSlider(const kit::Rect& frame, float minValue, float maxValue,
                                                   float value, std::function<void()> change,
                                                   std::function<void()> touchUp);
    // Sure and cancel on the bottom bar (touch down), centred on its middle.
    void makeSureAndCancel(const kit::Rect& sureDesign, const kit::Rect& cancelDesign);
    // A select button with its caption over it, on the bottom bar (touch up inside).
    std::shared_ptr<kit::Button> makeSelectButton(const kit::Rect& designFrame, const std::string& picture,
                                                  std::function<void()> action);
    std::shared_ptr<kit::Label> makeCaption(const kit::View& over, const std::string& text, bool chosen);
    std::shared_ptr<kit::Label> makeValueLabel(const kit::Rect& designFrame, const std::string& text);
    // Centre y on the bar's vertical middle, x kept.
    static void centreInBar(kit::View& v, const kit::View& bar);
    // Weak action onto this screen.
    std::function<void()> action(void (vexa_camera_senior_base_view::*fn)());
    template <typename T>
    std::function<void()> action(void (T::*fn)()) {
        std::weak_ptr<kit::ViewController> weak = selfController();
        return [weak, fn] {
            if (auto self = weak.lock()) (static_cast<T&>(*self).*fn)();
        };
    }

    std::weak_ptr<BeautyMainViewController> iphonemainView;
    int deal_image_type = 0;
    int from_which_view = 0;
    std::shared_ptr<const ToolPixels> pixels_;
    kit::ImagePtr previewBase_;
    // Adjustment values as they were at opening (the worker's pass reads these).
    std::array<float, 5> openingValues_{};
    std::shared_ptr<kit::View> _allView;
    std::shared_ptr<kit::ImageView> uiimageView_;
    std::shared_ptr<kit::ImageView> frameImageView_;
    std::shared_ptr<kit::ImageView> slider_bg;
    std::shared_ptr<kit::ImageView> bottom_bg;
    std::shared_ptr<kit::Button> sureButton_;
    std::shared_ptr<kit::Button> cancelButton_;
    std::shared_ptr<kit::Label> percentLable;
    std::shared_ptr<SliderPreviewWorker> sliderThread;

private:
    class JobTicket;
    void makeContainer(const kit::ImagePtr& photo);
    // Once the preview base is made and the view loaded, whichever comes last.
    void startPreviewWorker();
    void applySavedRecords();
    void showWorkerPreview(const kit::ImagePtr& picture, uint64_t generation);
    void jobFinished(uint64_t generation, const kit::ImagePtr& image);
    bool collageJobDelivers() const;
    // Sure's steps once the last lift's job has reported.
    void finishSure(bool animated);
    void startClosing();
    void leave(bool animated);

    uint64_t lift_ = 0;
    uint64_t fullGeneration_ = 0;
    kit::ImagePtr fullResult_;
    kit::ImagePtr openingPicture_;
    std::map<uint64_t, std::shared_ptr<JobTicket>> tickets_;
    bool closing_ = false;
    bool prepared_ = false;
    bool sureWaiting_ = false;
    bool sureAnimated_ = true;
    std::shared_ptr<kit::View> more_image_view_;
    std::vector<std::shared_ptr<kit::View>> more_image_views_;
};
