/*
 * Builds and drives the editor's main screen: a top bar with back, save-and-share and rotate
 * buttons, a bottom strip of seven tool buttons, and a stack view that layers the photo, frame and
 * decoration over one another. Most state lives in the hub returned by hub(). The screen reads the
 * effect slots and the source photos from it, writes rotated photos and scroll offsets back, and
 * asks it to build the next screen. Calls must follow loadView, then initBeautyTopButton and
 * init_deault_beauty_view, because the touch and tool methods dereference the stack views created
 * by fit_view.
 */
#include "Classes/beauty_view/BeautyMainView.h"

#include <algorithm>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/beauty_view/vexa_camera_rotation_deal_process.h"
#include "Classes/widgets/create_active_factory.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Text.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"

using layout = vexa_camera_rotation_deal_process;

namespace {

// Looks the key up in the main bundle's string table; the Chinese literals in this file are keys,
// not shown text.
std::string localized(const std::string& key) { return kit::Bundle::main().localizedString(key); }

// Alert with no delegate and only a confirm button, so dismissing it triggers nothing.
void showRefusal(const char* message) {
    kit::AlertView::create(localized("提示"), localized(message), {}, localized("确定"))->show();
}

// Exact comparison with the 640x1136 mode; any other mode, larger ones included, counts as the
// short layout.
bool tallScreenMode() { return kit::Screen::mainScreen().currentModeSize() == kit::Size{640, 1136}; }

// One tool of the bottom strip: its x in the scroll content, normal and highlighted images,
// caption key, tag and the member function run on touch-up.
struct ToolRow {
    double x;
    const char* image;
    const char* over;
    const char* caption;
    int tag;
    void (BeautyMainView::*action)();
};

// Buttons are 60 wide with a 72-point step: 5, 77, ... 437, so the last ends at 497, which
// set_scroll_content_szie's 502-wide content covers.
const ToolRow kTools[] = {
    {5, "beauty_color.png", "beauty_color_over.png", "颜 色", BeautyMainView::kColourTag, &BeautyMainView::pressedColor},
    {77, "beauty_decorate.png", "beauty_decorate_over.png", "装 饰", BeautyMainView::kDecorateTag,
     &BeautyMainView::pressedDecorate},
    {149, "beauty_frame.png", "beauty_frame_over.png", "边 框", BeautyMainView::kFrameTag, &BeautyMainView::pressedFrame},
    {221, "beauty_minz.png", "beauty_minz_over.png", "虚 化", BeautyMainView::kBlurTag, &BeautyMainView::pressedVirtual},
    {293, "beauty_lightdark.png", "beauty_lightdark_over.png", "明 暗", BeautyMainView::kLightTag,
     &BeautyMainView::pressedLight},
    {365, "beauty_tiaose.png", "beauty_tiaose_over.png", "调 色", BeautyMainView::kToneTag, &BeautyMainView::pressedBH},
    {437, "beauty_sharpen.png", "beauty_sharpen_over.png", "锐 化", BeautyMainView::kSharpenTag,
     &BeautyMainView::pressedSharp},
};

}  // namespace

// Only stores the frame; the views are built later in loadView.
std::shared_ptr<BeautyMainView> BeautyMainView::create(const kit::Rect& frame) {
    std::shared_ptr<BeautyMainView> v(new BeautyMainView());
    v->frame_ = frame;
    return v;
}

void BeautyMainView::loadView() {
    // The nib: a plain view with the tip pictures, hidden until a tip is shown.
    auto root = kit::View::make<kit::View>(frame_);
    root->setBackgroundColor(kit::Color::rgba(1.0, 0.952941, 0.952941));
    tooltipImageView = kit::View::make<kit::ImageView>();
    animateImageView = kit::View::make<kit::ImageView>();
    animateBGImageView = kit::View::make<kit::ImageView>();
    // These four get no frame here; initBeautyTopButton hides all of them.
    tooltipXXButton = kit::View::make<kit::Button>();
    for (const kit::ViewPtr& v : std::initializer_list<kit::ViewPtr>{tooltipImageView, animateImageView,
                                                                      animateBGImageView, tooltipXXButton}) {
        root->addSubview(v);
    }
    setView(root);
}

std::shared_ptr<kit::Button> BeautyMainView::makeButton(const kit::Rect& frame, void (BeautyMainView::*action)()) {
    auto b = kit::View::make<kit::Button>(frame);
    // A weak capture, so a button kept alive elsewhere never holds the screen alive.
    std::weak_ptr<BeautyMainView> weak = std::static_pointer_cast<BeautyMainView>(selfController());
    // The lock keeps the screen alive while the hub replaces it from inside the action.
    b->addAction(
        [weak, action] {
            if (auto self = weak.lock()) ((*self).*action)();
        },
        kit::ControlEvent::TouchUpInside);
    return b;
}

void BeautyMainView::initBeautyTopButton() {
    // Hides the tip views that loadView created; null checks cover a call made before loadView.
    for (const kit::ViewPtr& v : std::initializer_list<kit::ViewPtr>{tooltipImageView, animateImageView,
                                                                      animateBGImageView, tooltipXXButton}) {
        if (v) v->setHidden(true);
    }
    barView_ = kit::View::make<kit::ImageView>(kit::Image::named("beauty_top_bar.png"));
    barView_->setFrame({0, 0, 320, 44});
    barView_->setUserInteractionEnabled(true);
    view()->addSubview(barView_);

    beautyPhotoButton = makeButton({3, 7, 50, 44}, &BeautyMainView::pressedPhoto);
    beautyPhotoButton->setImage(kit::Image::named("beauty_back.png"));
    barView_->addSubview(beautyPhotoButton);

    saveAndShareButton_ = makeButton({230, 7, 80, 30}, &BeautyMainView::pressedShare);
    saveAndShareButton_->setBackgroundImage(kit::Image::named("beauty_save_share.png"));
    saveAndShareButton_->setBackgroundImage(kit::Image::named("beauty_save_share_over.png"),
                                            kit::ControlStates::Highlighted);
    auto caption = kit::View::make<kit::Label>(kit::Rect{0, 0, 80, 30});
    caption->setText(kSaveTitle);
    caption->setTextColor(kit::Color::white());
    caption->setTextAlignment(kit::TextAlignment::Center);
    caption->setFont(kit::Font::systemFont(14));
    caption->setBackgroundColor(kit::Color::clear());
    caption->setUserInteractionEnabled(false);
    saveAndShareButton_->addSubview(caption);
    barView_->addSubview(saveAndShareButton_);

    rotationButton_ = makeButton({71, 7, 50, 44}, &BeautyMainView::rotate);
    rotationButton_->setImage(kit::Image::named("beauty_rotate.png"));
    rotationButton_->setTag(kRotateTag);
    barView_->addSubview(rotationButton_);

    // Both bar buttons are re-centred on the bar's middle, 22 for a 44-high bar, overriding the y
    // of 7 in their frames.
    const double mid = barView_->frame().height() / 2;
    rotationButton_->setCenter({rotationButton_->center().x, mid});
    beautyPhotoButton->setCenter({beautyPhotoButton->center().x, mid});
    barView_->bringSubviewToFront(rotationButton_.get());
    // The rotate button stays hidden while the hub's return_flag_is_pinjie() is set.
    if (auto h = hub(); h && h->return_flag_is_pinjie()) rotationButton_->setHidden(true);
}

void BeautyMainView::init_deault_beauty_view() {
    // fit_view must run first: it creates uiimageView_, which seti_image_to_uiimageView fills and
    // init_allView repositions.
    fit_view(get_image_from_iphoneView() ? get_image_from_iphoneView()->size() : kit::Size{});
    seti_image_to_uiimageView();
    if (auto h = hub()) init_allView(h->get_senior_xy_transform());

    bottomImgView_ = kit::View::make<kit::ImageView>(kit::Image::named("beauty_bottom_bar.png"));
    // The bar's bottom edge lands on the screen's bottom: 513 + 55 = 568 in the tall mode, 425 +
    // 55 = 480 otherwise.
    bottomImgView_->setFrame({0, tallScreenMode() ? 513.0 : 425.0, 320, 55});
    bottomImgView_->setUserInteractionEnabled(true);
    view()->addSubview(bottomImgView_);
    beauty_button_scrollView = kit::View::make<kit::ScrollView>(kit::Rect{0, 0, 320, 55});
    beauty_button_scrollView->setShowsHorizontalScrollIndicator(false);
    set_scroll_content_szie();
    bottomImgView_->addSubview(beauty_button_scrollView);

    std::weak_ptr<BeautyMainView> weak = std::static_pointer_cast<BeautyMainView>(selfController());
    toolButtons_.clear();
    std::vector<std::pair<int, std::shared_ptr<kit::Label>>> captions;
    for (const ToolRow& row : kTools) {
        auto b = makeButton({row.x, 1, 60, 55}, row.action);
        b->setImage(kit::Image::named(row.image));
        b->setImage(kit::Image::named(row.over), kit::ControlStates::Highlighted);
        b->setTag(row.tag);
        // A second action on TouchDown records the strip's scroll offset before the touch-up
        // action can replace the screen.
        b->addAction(
            [weak] {
                if (auto self = weak.lock()) self->pressedDown();
            },
            kit::ControlEvent::TouchDown);
        beauty_button_scrollView->addSubview(b);
        toolButtons_.push_back(b);

        auto label = kit::View::make<kit::Label>(kit::Rect{0, 0, 37, 14});
        label->setFont(kit::Font::boldSystemFont(14));
        label->setTextAlignment(kit::TextAlignment::Center);
        label->setBackgroundColor(kit::Color::clear());
        label->setTextColor(kit::Color::rgba(0.847059, 0.631373, 0.627451));
        label->setText(localized(row.caption));
        // Sharpen captions move 2 points right and blur captions 1 point; the rest sit centred
        // under their button at y 45.
        const double shift = row.tag == kSharpenTag ? 2 : row.tag == kBlurTag ? 1 : 0;
        label->setCenter({b->center().x + shift, 45});
        beauty_button_scrollView->addSubview(label);
        captions.emplace_back(row.tag, label);
    }
    // Tag order: tone, light, sharpen, blur, frame, decoration, colour.
    std::sort(captions.begin(), captions.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // lableList_ is therefore indexed by ascending tag, not by position in the strip.
    lableList_.clear();
    for (auto& [tag, label] : captions) lableList_.push_back(label);
}

kit::ImagePtr BeautyMainView::get_image_from_iphoneView() const {
    auto h = hub();
    return h ? h->get_image_from_iphoneView() : nullptr;
}

void BeautyMainView::seti_image_to_uiimageView() {
    if (uiimageView_) uiimageView_->setImage(get_image_from_iphoneView());
}

// Each call makes a new stack and three new layers; fit_uiimageView resizes the existing ones
// instead.
kit::Size BeautyMainView::fit_view(kit::Size size) {
    // The photo size is fitted to the screen width by screenFit; each layer gets the fitted
    // rectangle at the origin.
    const kit::Size s = layout::screenFit(size, kit::Screen::mainScreen().bounds().width());
    allView_ = kit::View::make<kit::View>(kit::Rect{0, 0, s.width, s.height});
    allView_->setUserInteractionEnabled(true);
    uiimageView_ = kit::View::make<kit::ImageView>(allView_->frame());
    frameImageView_ = kit::View::make<kit::ImageView>(allView_->frame());
    decorateImageView_ = kit::View::make<kit::ImageView>(allView_->frame());
    for (const kit::ViewPtr& layer : std::initializer_list<kit::ViewPtr>{uiimageView_, frameImageView_,
                                                                          decorateImageView_}) {
        layer->setUserInteractionEnabled(false);
        allView_->addSubview(layer);
    }
    set_allView_location(*allView_);
    // Index 1 puts the stack above the root's first subview but below every other one, the bars
    // included.
    view()->insertSubview(allView_, 1);
    allView_->setBackgroundColor(kit::Color::white());
    return s;
}

void BeautyMainView::fit_uiimageView(kit::Size size) {
    const kit::Size s = layout::screenFit(size, kit::Screen::mainScreen().bounds().width());
    const kit::Rect r{0, 0, s.width, s.height};
    allView_->setFrame(r);
    uiimageView_->setFrame(r);
    frameImageView_->setFrame(r);
    decorateImageView_->setFrame(r);
    set_allView_location(*allView_);
}

// Resizes only the photo layer and centres it on the screen view, leaving the stack and the other
// layers as they are.
void BeautyMainView::fit_uiimageView1(kit::Size size) {
    const kit::Size s = layout::screenFit(size, kit::Screen::mainScreen().bounds().width());
    uiimageView_->setFrame({0, 0, s.width, s.height});
    uiimageView_->setCenter({view()->bounds().midX(), view()->bounds().midY()});
}

void BeautyMainView::set_allView_location(kit::View& stack) {
    layout::placeStack(stack, *view(), create_active_factory::isIphone5());
}

// Silently does nothing without saved positions or before fit_view; when restoreStack fails, the
// frame layer keeps its current tag and the decorations are not recovered.
void BeautyMainView::init_allView(const layout::Positions* positions) {
    if (!positions || !allView_) return;
    if (!layout::restoreStack(*positions, *allView_, *uiimageView_, *frameImageView_, *decorateImageView_)) return;
    frameImageView_->setUserInteractionEnabled(false);
    frameImageView_->setTag(layout::kFrameLayerTag);
    recover_from_decorate_trans();
}

void BeautyMainView::recover_from_decorate_trans() {
    auto h = hub();
    if (!h || !decorateImageView_) return;
    layout::recoverDecorations(h->ReturnDecorateTransform(), h->ReturnDecorateImageView(), *decorateImageView_);
}

kit::Button* BeautyMainView::toolButton(int tag) const {
    for (const auto& b : toolButtons_) {
        if (b->tag() == tag) return b.get();
    }
    return nullptr;
}

// Disables six tools and leaves only the frame tool enabled; setEnabled is used, not an alpha
// change.
void BeautyMainView::set_some_button_alpha() {
    for (int tag : {kToneTag, kBlurTag, kSharpenTag, kDecorateTag, kColourTag, kLightTag}) {
        if (auto* b = toolButton(tag)) b->setEnabled(false);
    }
}

// The rotate button is left as it is; only back, save-and-share and the tools change.
void BeautyMainView::some_UI_not_enble() {
    for (const auto& b : {beautyPhotoButton, saveAndShareButton_}) {
        if (b) b->setEnabled(false);
    }
    for (const auto& b : toolButtons_) b->setEnabled(false);
}

void BeautyMainView::some_UI_enable() {
    for (const auto& b : {beautyPhotoButton, saveAndShareButton_}) {
        if (b) b->setEnabled(true);
    }
    for (const auto& b : toolButtons_) b->setEnabled(true);
}

void BeautyMainView::set_scroll_content_szie() {
    if (beauty_button_scrollView) beauty_button_scrollView->setContentSize({502, 55});
}

// Lets the hub put back an offset that pressedDown saved.
void BeautyMainView::getScrloffset(kit::Point offset) {
    if (beauty_button_scrollView) beauty_button_scrollView->setContentOffset(offset);
}

void BeautyMainView::pressedDown() {
    auto h = hub();
    if (!h || !beauty_button_scrollView) return;
    const kit::Point p = beauty_button_scrollView->contentOffset();
    h->savebottomscrlOffset(p.x, p.y);
}

// True means refuse: with the flag set an alert is shown, and with no hub the action is dropped
// without one.
bool BeautyMainView::refuseInSplice(const char* message) {
    auto h = hub();
    if (h && h->return_flag_is_pinjie()) {
        showRefusal(message);
        return true;
    }
    return !h;
}

// Transforms are saved before createView because createView may replace this screen. The stack
// must exist, since the four views are dereferenced.
void BeautyMainView::openTool(int number) {
    auto h = hub();
    if (!h) return;
    h->save_xy_transform(*allView_, *uiimageView_, *frameImageView_, *decorateImageView_);
    h->createView(number);
}

void BeautyMainView::pressedColor() {
    if (!refuseInSplice("该模式不支持颜色")) openTool(BeautyMainViewController::kColours);
}
void BeautyMainView::pressedDecorate() { openTool(BeautyMainViewController::kDecorations); }
void BeautyMainView::pressedFrame() { openTool(BeautyMainViewController::kFrames); }
void BeautyMainView::pressedVirtual() {
    auto h = hub();
    // Blur is also refused when the photo layer has subviews, as set_uiimage_sub_view adds.
    const bool layered = uiimageView_ && !uiimageView_->subviews().empty();
    if ((h && h->return_flag_is_pinjie()) || layered) {
        showRefusal("该模式不支持虚化");
        return;
    }
    openTool(BeautyMainViewController::kBlur);
}
void BeautyMainView::pressedLight() {
    if (!refuseInSplice("该模式不支持明暗")) openTool(BeautyMainViewController::kLight);
}
void BeautyMainView::pressedBH() {
    if (!refuseInSplice("该模式不支持调色")) openTool(BeautyMainViewController::kTone);
}
void BeautyMainView::pressedSharp() {
    if (!refuseInSplice("该模式不支持锐化")) openTool(BeautyMainViewController::kSharpen);
}
void BeautyMainView::pressedSpecail() { refuseInSplice("该模式不支持特效"); }

// Missing slots count as kNoEffect and slot 1 is ignored; for example {none, "x", none} yields
// false.
bool BeautyMainView::isEditingImg() const {
    auto h = hub();
    if (!h) return false;
    const auto& slots = h->return_effectArry();
    auto slot = [&](size_t i) { return i < slots.size() ? slots[i] : std::string(dealImagePart::kNoEffect); };
    return slot(0) != dealImagePart::kNoEffect || slot(2) != dealImagePart::kNoEffect;
}

// Unlike isEditingImg, fewer than three slots yields false rather than treating the missing ones
// as none.
bool BeautyMainView::isSourcePicture() const {
    auto h = hub();
    if (!h) return false;
    const auto& slots = h->return_effectArry();
    for (size_t i = 0; i < 3; ++i) {
        if (i >= slots.size() || slots[i] != dealImagePart::kNoEffect) return false;
    }
    return true;
}

void BeautyMainView::pressedPhoto() {
    auto h = hub();
    if (!h) return;
    // With no colour and no frame chosen, going back needs no confirmation.
    if (!isEditingImg()) {
        h->goPreviousView();
        return;
    }
    std::weak_ptr<kit::AlertViewDelegate> self = std::static_pointer_cast<BeautyMainView>(selfController());
    // The confirm title is passed first, so it is button index 0, the only index
    // alertViewClickedButtonAtIndex acts on.
    auto alert = kit::AlertView::create(localized("提示"), localized("正在编辑的内容将会丢失") + "\n" + localized("是否继续？"),
                                        self, localized("确认"), {localized("取消")});
    alert->setTag(kBackAlertTag);
    alert->show();
}

void BeautyMainView::alertViewClickedButtonAtIndex(kit::AlertView* alert, int index) {
    if (!alert || alert->tag() != kBackAlertTag || index != 0) return;
    // keep holds the screen alive while goPreviousView may release it.
    auto keep = selfController();
    if (auto h = hub()) h->goPreviousView();
}

void BeautyMainView::pressedShare() {
    if (auto h = hub()) h->goNextView();
}

// Width against a 640 design width, e.g. a 320-point view gives 0.5.
double BeautyMainView::rate() { return view()->bounds().width() / 640; }

void BeautyMainView::relayFrame(const kit::ImagePtr& photo) {
    auto h = hub();
    if (!h || !photo) return;
    // Each call bumps frameRelays_; the worker's check fails when a newer relay has started or the
    // screen has gone, so only the latest refit runs.
    const uint64_t relay = ++frameRelays_;
    const kit::Point centre = uiimageView_->center();
    // The transform is reset before the new photo is set, so the sizes used below are
    // untransformed.
    uiimageView_->setTransform(kit::AffineTransform::identity());
    uiimageView_->setImage(photo);
    // With the hub's return_more_rate_frame_flag() clear and a frame already shown, only the photo
    // layer is refitted and kept at its old centre.
    if (!h->return_more_rate_frame_flag() && frameImageView_->image()) {
        fit_uiimageView1(photo->size());
        uiimageView_->setCenter(centre);
    } else {
        const auto& slots = h->return_effectArry();
        // The frame key comes from slot 2, or kNoEffect when there are fewer than three slots.
        const std::string key = slots.size() > 2 ? slots[2] : dealImagePart::kNoEffect;
        // The frame may be a downloaded material: made on a worker, the stack refitted then.
        std::weak_ptr<BeautyMainView> weak = sharedAs<BeautyMainView>();
        layout::rotattion_change_allView_later(
            key, allView_, rate(), [weak, relay] {
                auto self = weak.lock();
                return self && self->frameRelays_ == relay;
            },
            [weak, size = photo->size()] {
                if (auto self = weak.lock()) self->fit_uiimageView(size);
            });
    }
}

void BeautyMainView::rotate() {
    auto h = hub();
    if (!h || !h->getsourceImage()) return;
    // The saved photo from before blur is rotated on disk first, so it stays aligned with the
    // source rotated below; a failed write is only logged.
    const std::string pre = layout::tmpFile(BeautyMainViewController::kPreBlurFile);
    if (!pre.empty() && kit::files::exists(pre)) {
        if (auto turned = dealImagePart::rotateImage(kit::Image::fromFile(pre), 7)) {
            if (auto png = turned->pngData(); !png || !kit::files::writeAtomic(pre, *png)) {
                kit::Log::warning("editor: the photo before blur could not be written back");
            }
        }
    }
    auto first = dealImagePart::rotateImage(h->getsourceImage(), 7);
    // When the source cannot be rotated, the hub is left unchanged and nothing is refitted.
    if (!first) return;
    h->replaceSourceImage(first);
    // The second source is rotated only when the hub has one, and it is skipped when its rotation
    // fails.
    if (auto second = h->return_source_img_at_one()) {
        if (auto turned = dealImagePart::rotateImage(second, 7)) h->replaceSourceImageAtOne(turned);
    }
    relayFrame(first);
    h->deal_juge_with_exit_virual_image(std::static_pointer_cast<BeautyMainView>(selfController()), 1);
}

void BeautyMainView::dealImage() {
    auto h = hub();
    if (!h) return;
    // The frame is re-laid on the current source before the frame picture is saved under tmp/, for
    // the hub's exit handling that follows.
    relayFrame(h->getsourceImage());
    if (auto img = frameImageView_ ? frameImageView_->image() : nullptr) {
        const std::string file = layout::tmpFile(layout::kCurrentFrameFile);
        auto png = img->pngData();
        if (file.empty() || !png || !kit::files::writeAtomic(file, *png)) {
            kit::Log::warning("editor: the frame picture could not be written to tmp/");
        }
    }
    h->deal_juge_with_exit_virual_image(std::static_pointer_cast<BeautyMainView>(selfController()), 1);
}

void BeautyMainView::finished_img(const kit::ImagePtr& image) {
    if (!image) return;
    // Shows the result and stores it as the hub's second source; a null image changes nothing.
    if (uiimageView_) uiimageView_->setImage(image);
    if (auto h = hub()) h->replaceSourceImageAtOne(image);
}

bool BeautyMainView::onStack(const kit::View* v) const {
    // The decoration layer does not count, so touches on it do not hide the bars.
    return v && (v == allView_.get() || v == uiimageView_.get() || v == frameImageView_.get());
}

void BeautyMainView::touchesBegan(const kit::Touches& touches, const kit::Event& event) {
    (void)event;
    // The first touch that lands on the stack hides both bars until touchesEnded; other touches
    // are ignored.
    for (const auto& t : touches) {
        if (onStack(t->view.lock().get())) {
            holding_ = true;
            if (barView_) barView_->setHidden(true);
            if (bottomImgView_) bottomImgView_->setHidden(true);
            return;
        }
    }
}

void BeautyMainView::touchesEnded(const kit::Touches& touches, const kit::Event& event) {
    (void)touches;
    (void)event;
    // holding_ makes ending a touch that began elsewhere leave the bars alone.
    if (!holding_) return;
    holding_ = false;
    if (barView_) barView_->setHidden(false);
    if (bottomImgView_) bottomImgView_->setHidden(false);
}

// A cancelled touch restores the bars just as a lifted one does.
void BeautyMainView::touchesCancelled(const kit::Touches& touches, const kit::Event& event) {
    touchesEnded(touches, event);
}

// --- operations no flow invokes

kit::ImagePtr BeautyMainView::getHekaFrameImage(const std::string& key) const { return layout::materialFrame(key); }

// After this, pressedVirtual refuses blur because the photo layer is no longer empty.
void BeautyMainView::set_uiimage_sub_view(const std::shared_ptr<kit::View>& v) {
    if (v && uiimageView_) uiimageView_->addSubview(v);
}

// Swaps the back button for one at the same frame whose touch runs pressedReturn; without a back
// button it does nothing.
void BeautyMainView::addReturnButton() {
    if (!beautyPhotoButton) return;
    const kit::Rect f = beautyPhotoButton->frame();
    beautyPhotoButton->removeFromSuperview();
    beautyPhotoButton = makeButton(f, &BeautyMainView::pressedReturn);
    beautyPhotoButton->setImage(kit::Image::named("setting_back_n.png"));
    beautyPhotoButton->setImage(kit::Image::named("setting_back_l.png"), kit::ControlStates::Highlighted);
    if (barView_) barView_->addSubview(beautyPhotoButton);
}

void BeautyMainView::pressedReturn() {
    auto h = hub();
    if (!h) return;
    auto keep = selfController();
    const std::string file = layout::tmpFile(layout::kCurrentFrameFile);
    if (!file.empty() && kit::files::exists(file)) kit::files::remove(file);
    // The slots are padded to four with kNoEffect, so every index written below exists.
    auto& slots = h->return_effectArry();
    if (slots.size() < 4) slots.resize(4, dealImagePart::kNoEffect);
    // Colour and special effects are cleared with their stacks reset to one kNoEffect entry and an
    // alpha of 0.5; the frame in slot 2 is cleared only when get_bs_over_flag() is set.
    slots[0] = slots[1] = dealImagePart::kNoEffect;
    h->colorStack() = {dealImagePart::kNoEffect};
    h->specialStack() = {dealImagePart::kNoEffect};
    h->specialAlpha() = {0.5f};
    if (h->get_bs_over_flag()) slots[2] = dealImagePart::kNoEffect;
    // Continuing shows the main screen again, built from the reset state.
    h->createView(BeautyMainViewController::kMainScreen);
}

void BeautyMainView::gotoShare() {
    // keep holds the screen alive while createView replaces it.
    auto keep = selfController();
    if (auto h = hub()) h->createView(9998);
}

namespace {

// Shifts vertically by dy while keeping x; a null view is skipped.
void moveBy(const std::shared_ptr<kit::View>& v, double dy) {
    if (v) v->setCenter({v->center().x, v->center().y + dy});
}

}  // namespace

void BeautyMainView::gotoOtherViewAnimation() {
    // Runs only while the bottom bar's y is below 426, so the bars slide out once; e.g. from 425
    // the bottom bar goes to 479 and the top bar moves up 45.
    if (!bottomImgView_ || bottomImgView_->frame().y() >= 426) return;
    kit::ViewAnimation::beginAnimations();
    kit::ViewAnimation::setAnimationDuration(0.2);
    kit::ViewAnimation::setAnimationBeginsFromCurrentState(true);
    moveBy(barView_, -45);
    moveBy(bottomImgView_, 54);
    kit::ViewAnimation::commitAnimations();
}

void BeautyMainView::comebackBeautyView() {
    // The inverse of gotoOtherViewAnimation; it runs only while y is above 426, e.g. taking 479
    // back to 425.
    if (!bottomImgView_ || bottomImgView_->frame().y() <= 426) return;
    kit::ViewAnimation::beginAnimations();
    kit::ViewAnimation::setAnimationDuration(0.2);
    kit::ViewAnimation::setAnimationBeginsFromCurrentState(true);
    moveBy(barView_, 45);
    moveBy(bottomImgView_, -54);
    kit::ViewAnimation::commitAnimations();
}

// Unguarded: each call moves the bar, its three buttons and the bottom bar again, whatever their
// current place.
void BeautyMainView::pop_topview_bottomview_animation() {
    kit::ViewAnimation::beginAnimations();
    kit::ViewAnimation::setAnimationDuration(0.45);
    moveBy(barView_, 45);
    moveBy(beautyPhotoButton, 45);
    moveBy(saveAndShareButton_, 45);
    moveBy(rotationButton_, 45);
    moveBy(bottomImgView_, -54);
    kit::ViewAnimation::commitAnimations();
}

// The rectangles are given in a 640-wide design space, the bottom bar ending at 852 + 108 = 960,
// and are converted by autoresize_to_main_bound.
void BeautyMainView::topview_bottomview_noanimation() {
    using f = create_active_factory;
    if (barView_) barView_->setFrame(f::autoresize_to_main_bound({0, 0, 640, 90}, 0, 0));
    if (beautyPhotoButton) beautyPhotoButton->setFrame(f::autoresize_to_main_bound({102, 0, 110, 88}, 0, 0));
    if (rotationButton_) rotationButton_->setFrame(f::autoresize_to_main_bound({368, 0, 76, 88}, 0, 0));
    if (saveAndShareButton_) saveAndShareButton_->setFrame(f::autoresize_to_main_bound({476, 0, 154, 89}, 0, 0));
    if (barView_) {
        // After the frames are set, the three buttons are re-centred on the bar's new middle
        // height, which overrides the y values above.
        const double mid = barView_->frame().height() / 2;
        for (const auto& b : {beautyPhotoButton, rotationButton_, saveAndShareButton_}) {
            if (b) b->setCenter({b->center().x, mid});
        }
    }
    if (bottomImgView_) bottomImgView_->setFrame(f::autoresize_to_main_bound({0, 852, 640, 108}, 1, 0));
}
