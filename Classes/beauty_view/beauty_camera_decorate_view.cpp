/*
 * Lets the user lay picture stickers over the photo. Four kind tabs ask the scroll supplier for a
 * strip of decorations, shown in a panel that slides up with page dots. Choosing a decoration
 * loads its large picture through pictures_ and adds it as a sticker, focused with a border, a
 * corner handle and the opacity slider. One finger drags a sticker, or on the handle turns and
 * scales it about its centre; two fingers turn, scale and move it. Each kind's strip page is kept
 * in scrollCurrentPageDic and refreshed when a strip posts its refresh notification. Sure hands
 * the layer transforms and stickers to the hub; cancel puts back the opacity recorded in init_UI.
 */
#include "Classes/beauty_view/beauty_camera_decorate_view.h"

#include <algorithm>
#include <cmath>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/beauty_view/PickerMotion.h"
#include "Classes/beauty_view/VexaSlider.h"
#include "Classes/beauty_view/scroll_view_base.h"
#include "Classes/widgets/LXPageControl.h"
#include "Classes/widgets/create_active_factory.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Text.h"
#include "kit/net/OutsidePictures.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

namespace {

// Request slot for the sticker picture; asking or cancelling under this name replaces whatever is
// still pending there.
constexpr const char* kStickerSlot = "sticker";

// Indexed by kind number minus one (tabs are 1 to 4); chooseKind stores the entry as beautyType,
// which also keys the remembered pages.
constexpr const char* kKinds[] = {"smoke", "cartoon", "words", "poster"};
constexpr const char* kKindNames[] = {"烟雾", "卡通", "文字", "海报"};
// Label colour of the tabs not chosen; setKindLook turns the chosen tab's label white.
const kit::Color kKindGrey = kit::Color::rgba(216 / 255.0, 161 / 255.0, 160 / 255.0);

double screenHeight() { return kit::Screen::mainScreen().bounds().height(); }

double length(kit::Point v) { return std::hypot(v.x, v.y); }

// acos of a ratio that rounding may have pushed just past ±1; NaN stays NaN.
double angleOf(double cosine) {
    if (std::isnan(cosine)) return cosine;
    // Clamping turns a ratio of 1.0000001 from nearly parallel vectors into angle 0 instead of
    // NaN; a NaN from a zero-length vector still reaches the callers, which reject the step.
    return std::acos(std::clamp(cosine, -1.0, 1.0));
}

kit::Point minus(kit::Point a, kit::Point b) { return {a.x - b.x, a.y - b.y}; }

}  // namespace

// Every kind starts on page 0; SavePageNumber only updates these four keys.
beauty_camera_decorate_view::beauty_camera_decorate_view(const kit::Rect& frame)
    : vexa_camera_beauaty_base_view(frame),
      pictures_(std::make_unique<kit::PictureAsks>()),
      scrollCurrentPageDic{{"smoke", 0}, {"cartoon", 0}, {"words", 0}, {"poster", 0}} {}

beauty_camera_decorate_view::~beauty_camera_decorate_view() {
    // The strip is torn down here the same way clear_decorate_scroll does when it replaces one.
    if (decorate_scroll) decorate_scroll->teardown();
}

void beauty_camera_decorate_view::viewDidLoad() {
    vexa_camera_beauaty_base_view::viewDidLoad();
    // The observer holds the tool weakly, so a notification after the tool is gone does nothing.
    std::weak_ptr<beauty_camera_decorate_view> weak =
        std::static_pointer_cast<beauty_camera_decorate_view>(selfController());
    // Strips post this when their last cells are in; the page dots are the main thread's.
    refreshObservation_ = kit::NotificationCenter::defaultCenter().addObserver(
        scroll_view_base::kRefreshNotification, [weak](const kit::Notification&) {
            auto refresh = [weak] {
                if (auto self = weak.lock()) self->refreshScrollPage();
            };
            // Inline on the main thread, so the dots change before the post returns; from any
            // other thread the refresh is queued.
            if (kit::RunLoop::isMainThread()) {
                refresh();
            } else {
                kit::performOnMainThread(refresh);
            }
        });
}

void beauty_camera_decorate_view::init_UI() {
    vexa_camera_beauaty_base_view::init_UI();
    init_decorate_UI();
    // Only the sticker layer takes touches, so a touch lands on a sticker, its handle or the layer
    // itself, which touchesBegan tells apart.
    uiimageView_->setUserInteractionEnabled(false);
    frameImageView_->setUserInteractionEnabled(false);
    decorateImageView_->setUserInteractionEnabled(true);
    // Cancel puts back the opacity the kept stickers came in with.
    keptOpacity_.clear();
    // The views are stored weakly (pressedno locks them), so a sticker deleted in the meantime is
    // skipped on cancel.
    for (const auto& sticker : _decorate_array) {
        for (const auto& sub : sticker->subviews()) {
            if (sub->tag() != kHandleTag) keptOpacity_.emplace_back(sub, sub->alpha());
        }
    }
}

void beauty_camera_decorate_view::init_decorate_UI() {
    // Runs once: an existing garbage button means the controls are already built.
    if (decorate_garbage_btn) return;
    const kit::Size screen = kit::Screen::mainScreen().bounds().size;
    // Screens 568 points tall or more put the button and slider at y 483; shorter ones at 395.
    const double y = create_active_factory::isIphone5() || screen.height >= 568 ? 483 : 395;
    std::weak_ptr<beauty_camera_decorate_view> weak =
        std::static_pointer_cast<beauty_camera_decorate_view>(selfController());
    decorate_garbage_btn = create_active_factory::create_button_with_frame(
        {10, y, 50, 27}, kit::Image::named("beauty_decorate_garbage.png"),
        kit::Image::named("beauty_decorate_garbage_over.png"));
    decorate_garbage_btn->setTag(kGarbageTag);
    decorate_garbage_btn->addAction(
        [weak] {
            if (auto self = weak.lock()) self->delete_current_decorate();
        },
        kit::ControlEvent::TouchUpInside);
    view()->addSubview(decorate_garbage_btn);

    // Range 0 to 1, starting at 1 (fully opaque); hidden until a sticker takes focus.
    decorate_touming_slider = kit::View::make<VexaSlider>(kit::Rect{65, y, 250, 34});
    decorate_touming_slider->init_slider({0, 0, 250, 34}, {"sliderThumb.png", "sliderThumb_over.png", "zoomtop.png", "zoomtop.png"},
                                         [weak] {
                                             if (auto self = weak.lock()) self->sliderChange();
                                         },
                                         {}, 0, 1, 1);
    decorate_touming_slider->init_slider_left_view("slider_left.png", "slider_left_over.png", {15, 14, 5, 5});
    decorate_touming_slider->init_slider_right_view("slider_right.png", "slider_right_over.png", {230, 14, 5, 5});
    decorate_touming_slider->init_slider_center_view("slider_center.png", "slider_center_over.png", {20, 14, 210, 5});
    decorate_touming_slider->init_slider_nomal_bg_view({5, 2, 240, 30}, "beauty_decorate_slider_bg.png");
    decorate_touming_slider->update_slider();
    decorate_touming_slider->setHidden(true);
    view()->addSubview(decorate_touming_slider);
}

// The strip argument is ignored: each kind's strip is built in chooseKind.
void beauty_camera_decorate_view::init_with_scroll(kit::ViewPtr, const std::string& key) {
    _current_key = key;
    init_scroll_bg_view();
    initLeftRight();
    view()->addSubview(bottom_bg);
    _allView->setClipsToBounds(true);
    frameImageView_->setUserInteractionEnabled(false);
    picker_motion::slide({{bottom_bg.get(), -40}}, picker_motion::kBarsDuration);
    auto h = hub();
    // With no decorations saved in the hub yet, the tool opens straight on the smoke kind with its
    // panel raised.
    if (h && h->ReturnDecorateImageView().empty()) smoke(nullptr);
}

// --- the picker panel

std::shared_ptr<LXPageControl> beauty_camera_decorate_view::makePageControl() const {
    // Design y 800 in the 640-wide space, near the bottom of the panel background.
    auto control = kit::View::make<LXPageControl>(create_active_factory::autoresize_to_main_bound({0, 800, 640, 36}, 1, 0));
    control->setTag(kPageControlTag);
    control->setBackgroundColor(kit::Color::clear());
    control->setImagePageStateNormal(kit::Image::named("pageDotb.png"));
    control->setImagePageStateHightlighted(kit::Image::named("pageDot.png"));
    return control;
}

void beauty_camera_decorate_view::init_scroll_bg_view() {
    // Starts at design y 960; popScroll only raises the panel when its y equals the screen height.
    scrollBgView = kit::View::make<kit::View>(create_active_factory::autoresize_to_main_bound({0, 960, 640, 960}, 3, 2));
    scrollBgView->setUserInteractionEnabled(true);
    const kit::Rect f = scrollBgView->frame();
    kit::Log::debug("scrollBgView=(" + std::to_string(f.x()) + "," + std::to_string(f.y()) + "," +
                    std::to_string(f.width()) + "," + std::to_string(f.height()) + ")");
    scrollBg = kit::View::make<kit::ImageView>(create_active_factory::autoresize_to_main_bound({0, 0, 640, 1046}, 0, 0));
    scrollBg->setImage(kit::Image::named("beauty_decorate_scroll_bg.png"));
    scrollBg->setUserInteractionEnabled(true);
    scrollBgView->addSubview(scrollBg);
    _pageControl = makePageControl();
    scrollBg->addSubview(_pageControl);
    // Only x is set: the dots are centred across the tool and keep their own height.
    _pageControl->setCenter({view()->center().x, _pageControl->center().y});
    std::weak_ptr<beauty_camera_decorate_view> weak =
        std::static_pointer_cast<beauty_camera_decorate_view>(selfController());
    const double r = rate();
    // A 60-unit close button scaled by rate(); it drops the panel and clears the tab highlight.
    auto close = create_active_factory::create_button_with_frame(
        {290 * r, 15 * r, 60 * r, 60 * r}, kit::Image::named("beauty_decorate_push.png"),
        kit::Image::named("beauty_decorate_push_over.png"));
    close->addAction(
        [weak] {
            if (auto self = weak.lock()) self->pushScroll(nullptr);
        },
        kit::ControlEvent::TouchUpInside);
    scrollBgView->addSubview(close);
    view()->addSubview(scrollBgView);
}

void beauty_camera_decorate_view::initLeftRight() {
    std::weak_ptr<beauty_camera_decorate_view> weak =
        std::static_pointer_cast<beauty_camera_decorate_view>(selfController());
    constexpr const char* kNormal[] = {"senior_left.png", "senior_center.png", "senior_center.png", "senior_center.png"};
    constexpr const char* kOver[] = {"senior_left_over.png", "senior_center_over.png", "senior_center_over.png",
                                     "senior_center_over.png"};
    // Tags 1 to 4 match the kind numbers chooseKind takes; buttons are 55 wide from x 50 and
    // centred in the bottom bar.
    for (int i = 0; i < 4; ++i) {
        auto b = kit::View::make<kit::Button>(kit::Rect{50.0 + 55 * i, 5, 55, 31});
        b->setImage(kit::Image::named(kNormal[i]));
        b->setImage(kit::Image::named(kOver[i]), kit::ControlStates::Highlighted);
        b->setTag(i + 1);
        b->setCenter({b->center().x, bottom_bg->bounds().height() / 2});
        b->addAction(
            [weak, i] {
                if (auto self = weak.lock()) self->chooseKind(i + 1);
            },
            kit::ControlEvent::TouchUpInside);
        auto label = kit::View::make<kit::Label>(kit::Rect{2.5, 0, 50, 31});
        label->setText(kKindNames[i]);
        label->setFont(kit::Font::boldSystemFont(14));
        label->setTextAlignment(kit::TextAlignment::Center);
        label->setBackgroundColor(kit::Color::clear());
        label->setTextColor(kKindGrey);
        b->addSubview(label);
        bottom_bg->addSubview(b);
        buttons_[i] = b;
        labels_[i] = label;
    }
}

// A chosen value of 1 to 4 highlights that tab; 0, as recoverNormalState passes, highlights none.
// Tabs not built yet are skipped.
void beauty_camera_decorate_view::setKindLook(int chosen) {
    const char* names[4] = {"senior_left.png", "senior_center.png", "senior_center.png", "senior_right.png"};
    if (chosen == 1) names[0] = "senior_left_over.png";
    if (chosen == 2) names[1] = "senior_center_over.png";
    if (chosen == 3) names[2] = "senior_center_over.png";
    if (chosen == 4) names[3] = "senior_right_over.png";
    for (int i = 0; i < 4; ++i) {
        if (!buttons_[i]) continue;
        buttons_[i]->setImage(kit::Image::named(names[i]));
        labels_[i]->setTextColor(i + 1 == chosen ? kit::Color::white() : kKindGrey);
    }
}

void beauty_camera_decorate_view::smoke(kit::Button*) { chooseKind(1); }
void beauty_camera_decorate_view::cartoon(kit::Button*) { chooseKind(2); }
void beauty_camera_decorate_view::words(kit::Button*) { chooseKind(3); }
void beauty_camera_decorate_view::poster(kit::Button*) { chooseKind(4); }

// n must be 1 to 4, since kKinds[n - 1] indexes directly. Pages are 320 wide: a strip 960 wide
// gives 3 dots, set to the page remembered for the kind.
void beauty_camera_decorate_view::chooseKind(int n) {
    setKindLook(n);
    if (auto supplier = create_scroll_delegate()) {
        // The old strip is torn down first so only one strip sits in the panel.
        clear_decorate_scroll();
        kit::ViewPtr strip;
        switch (n) {
            case 1: strip = supplier->return_decorate_smoke_scroll({}, kNoDecoration); break;
            case 2: strip = supplier->return_decorate_cartoon_scroll({}, kNoDecoration); break;
            case 3: strip = supplier->return_decorate_words_scroll({}, kNoDecoration); break;
            default: strip = supplier->return_decorate_poster_scroll({}, kNoDecoration); break;
        }
        // A supplied view that is not a scroll_view_base leaves decorate_scroll empty; popScroll
        // still raises the panel, just without a strip.
        decorate_scroll = std::dynamic_pointer_cast<scroll_view_base>(strip);
        if (decorate_scroll) {
            decorate_scroll->setStripDelegate(std::static_pointer_cast<beauty_camera_decorate_view>(selfController()));
        }
        popScroll(decorate_scroll);
    }
    beautyType = kKinds[n - 1];
    kit::Log::debug("beautyType = " + beautyType);
    if (n == 1 && decorate_scroll) {
        kit::Log::debug("decorate_scroll.contentSize.width " + std::to_string(decorate_scroll->contentSize().width));
    }
    // Scrolls to the remembered page before the dots are set to the same page.
    tranToLastPage();
    const int pages = decorate_scroll ? int(decorate_scroll->contentSize().width / 320) : 0;
    updatePageControl(pages, currentScrollLastPage());
}

void beauty_camera_decorate_view::popScroll(const kit::ViewPtr& strip) {
    view()->bringSubviewToFront(bottom_bg.get());
    if (strip) scrollBgView->addSubview(strip);
    const double h = screenHeight();
    kit::Log::debug("scrollBgView.y=" + std::to_string(scrollBgView->frame().y()));
    // Only a panel resting at the screen height is moved, so tapping another tab while it is up
    // does not move it a second time.
    if (std::fabs(scrollBgView->frame().y() - h) < 0.01) {
        UIAnimaitionFactory::moveToY(float(-h), float(kPanelDuration), scrollBgView.get());
    }
}

void beauty_camera_decorate_view::pushScroll(kit::Button*) {
    recoverNormalState();
    const double h = screenHeight();
    // Only a panel whose y is above the screen height is moved back, so a second close does
    // nothing.
    if (scrollBgView && scrollBgView->frame().y() < h) {
        UIAnimaitionFactory::moveToY(float(h), float(kPanelDuration), scrollBgView.get());
    }
}

void beauty_camera_decorate_view::recoverNormalState() { setKindLook(0); }

void beauty_camera_decorate_view::clear_decorate_scroll() {
    if (!decorate_scroll) return;
    decorate_scroll->teardown();
    decorate_scroll->removeFromSuperview();
    decorate_scroll.reset();
}

void beauty_camera_decorate_view::tranToLastPage() {
    if (!decorate_scroll) return;
    // Not animated, so the strip opens directly on the remembered page; a page is 320 wide, so
    // page 2 is offset 640.
    decorate_scroll->setContentOffset({currentScrollLastPage() * 320.0, decorate_scroll->contentOffset().y}, false);
}

int beauty_camera_decorate_view::currentScrollLastPage() const {
    auto it = scrollCurrentPageDic.find(beautyType);
    // A kind outside the map reads as page 0.
    return it == scrollCurrentPageDic.end() ? 0 : it->second;
}

int beauty_camera_decorate_view::rememberedPage(const std::string& kind) const {
    auto it = scrollCurrentPageDic.find(kind);
    return it == scrollCurrentPageDic.end() ? 0 : it->second;
}

void beauty_camera_decorate_view::SavePageNumber(int page) {
    kit::Log::debug("SavePageNumber = " + std::to_string(page) + "  ");
    auto it = scrollCurrentPageDic.find(beautyType);
    // A beautyType not in the map is ignored, so the map keeps exactly its four kinds.
    if (it != scrollCurrentPageDic.end()) it->second = page;
}

void beauty_camera_decorate_view::refreshScrollPage() {
    if (!decorate_scroll) return;
    const int pages = int(decorate_scroll->contentSize().width / 320);
    // The remembered page is capped at the page count and written back, so a strip that came in
    // shorter lowers what is remembered.
    const int page = std::min(currentScrollLastPage(), pages);
    kit::Log::debug("refreshScrollPage " + std::to_string(pages) + "   " + std::to_string(page));
    updatePageControl(pages, page);
    SavePageNumber(page);
}

void beauty_camera_decorate_view::updatePageControl(int pages, int page) {
    if (!_pageControl) return;
    // With a panel background the dots are rebuilt rather than reused, then take the count and
    // page.
    if (scrollBg) {
        _pageControl->removeFromSuperview();
        _pageControl = makePageControl();
        scrollBg->addSubview(_pageControl);
    }
    // One page shows no dots: the count is set to 0.
    _pageControl->setNumberOfPages(pages == 1 ? 0 : pages);
    _pageControl->setCurrentPage(page);
    _pageControl->updateDots2();
    _pageControl->setCenter({view()->center().x, _pageControl->center().y});
}

void beauty_camera_decorate_view::updatePageControlWithScrollView(kit::ScrollView& strip) {
    if (!_pageControl) return;
    const double w = strip.bounds().width();
    // A zero-width strip counts as 0 pages and hides the dots rather than dividing by zero.
    const int pages = w > 0 ? int(strip.contentSize().width / w) : 0;
    if (pages > 1) {
        if (scrollBg) {
            _pageControl->removeFromSuperview();
            _pageControl = makePageControl();
            scrollBg->addSubview(_pageControl);
        }
        _pageControl->setNumberOfPages(pages);
        // With the strip's own width: 320 wide at offset 650 gives page 2, the fraction dropped.
        _pageControl->setCurrentPage(int(std::fabs(strip.contentOffset().x) / w));
        _pageControl->updateDots2();
        _pageControl->setCenter({view()->center().x, _pageControl->center().y});
    } else {
        _pageControl->setHidden(true);
    }
}

void beauty_camera_decorate_view::scrollViewDidEndDecelerating(kit::ScrollView* scrollView) {
    if (scrollView) updatePageControlWithScrollView(*scrollView);
}

// --- a decoration chosen

void beauty_camera_decorate_view::set_current_key(const std::string& key) {
    // The "heka" source entry is stored as the plain source key; every other key is kept as given.
    _current_key = key == "beauty_Source_heka_Picture.jpg" ? std::string("beauty_SourcePicture.jpg") : key;
}

void beauty_camera_decorate_view::decorate_scroll_view_effect_change(const std::string& key) {
    kit::Log::debug("decorate key:" + key);
    // Holds a strong reference to the tool for the length of the call.
    auto keep = selfController();
    set_current_key(key);
    pushScroll(nullptr);
    // The previous sticker loses its border, handle and slider before the new one arrives.
    set_decorate_unfocus(selectedSticker());
    // A downloaded sticker may be a large picture: the door decodes it, and a later choice
    // (no decoration too) supersedes it.
    pictures_->cancel(kStickerSlot);
    if (key == kNoDecoration) {
        delete_all_decorate();
        return;
    }
    // Asks for the "big_" picture of the key; when it arrives a sticker is made at the layer's
    // centre and focused. A null or empty picture makes no sticker, since alloc_decorate returns
    // null.
    material_pictures::ask(
        *pictures_, material_pictures::ofKey("big_" + key),
        [this](const kit::ImagePtr& picture) {
            if (auto sticker = alloc_decorate(picture, decorateImageView_->center())) set_decorate_focus(sticker);
        },
        kStickerSlot);
}

bool beauty_camera_decorate_view::stickerPending() const { return pictures_->pending(kStickerSlot); }

// --- stickers

bool beauty_camera_decorate_view::isSticker(const kit::View* v) const {
    // Matches by pointer identity against the stickers made by alloc_decorate.
    return v && std::any_of(_decorate_array.begin(), _decorate_array.end(), [v](const auto& s) { return s.get() == v; });
}

std::shared_ptr<kit::ImageView> beauty_camera_decorate_view::alloc_decorate(const kit::ImagePtr& picture,
                                                                           kit::Point centre) {
    if (!picture) return nullptr;
    const double w = picture->size().width, h = picture->size().height;
    // Written as !(w > 0) so a NaN size is rejected as well as zero or negative.
    if (!(w > 0) || !(h > 0)) return nullptr;
    // Margin of a sixteenth of the view width: at 320 wide m is 20, so a 200 by 100 picture gives
    // a 180 by 100 box, an image of 160 by 80 and a 40-point handle at (140, 60) in the
    // bottom-right corner.
    const double m = view()->bounds().width() / 16;
    auto sticker = kit::View::make<kit::ImageView>(kit::Rect{0, 0, 0.8 * w + m, 0.8 * h + m});
    sticker->setCenter(centre);
    sticker->setUserInteractionEnabled(true);
    sticker->setMultipleTouchEnabled(true);
    _decorate_array.push_back(sticker);
    auto image = kit::View::make<kit::ImageView>(kit::Rect{0, 0, 0.8 * w, 0.8 * h});
    image->setImage(picture);
    auto handle = kit::View::make<kit::ImageView>(kit::Rect{0.8 * w + m - 40, 0.8 * h + m - 40, 40, 40});
    handle->setImage(kit::Image::named("beauty_decorate_rotate.png"));
    handle->setTag(kHandleTag);
    handle->setUserInteractionEnabled(true);
    handle->setHidden(true);
    sticker->addSubview(image);
    sticker->addSubview(handle);
    decorateImageView_->addSubview(sticker);
    // Both transforms are set inside one animation block; the later 0.8 scale is the one the
    // sticker is left with.
    kit::ViewAnimation::beginAnimations();
    kit::ViewAnimation::setAnimationDuration(0.5);
    kit::ViewAnimation::setAnimationBeginsFromCurrentState(true);
    sticker->setTransform(kit::AffineTransform::scale(1.25, 1.25));
    sticker->setTransform(kit::AffineTransform::scale(0.8, 0.8));
    kit::ViewAnimation::commitAnimations();
    return sticker;
}

void beauty_camera_decorate_view::set_decorate_focus(const std::shared_ptr<kit::View>& sticker) {
    if (!sticker) return;
    _current_imageView = sticker;
    // Marks a sticker as focused, so the next touch elsewhere in touchesBegan only deselects.
    _is_touch_some_image_view = true;
    if (auto parent = sticker->parent()) parent->bringSubviewToFront(sticker.get());
    // A sticker with no subviews is made current and raised but gets no border, handle or slider.
    if (sticker->subviews().empty()) return;
    for (const auto& sub : sticker->subviews()) {
        sub->setHidden(false);
        if (sub->tag() == kHandleTag) {
            _decorate_trans_imageView = sub;
        } else {
            // Only the picture is framed; the slider is shown and set to that picture's opacity.
            sub->layer().borderColor = kit::Color::white();
            sub->layer().borderWidth = 1;
            sub->layer().cornerRadius = 3;
            decorate_touming_slider->setHidden(false);
            decorate_touming_slider->set_slider_value(float(sub->alpha()));
            decorate_touming_slider->update_slider();
        }
    }
}

void beauty_camera_decorate_view::set_decorate_unfocus(const std::shared_ptr<kit::View>& sticker) {
    if (!sticker || sticker->subviews().empty()) return;
    for (const auto& sub : sticker->subviews()) {
        if (sub->tag() == kHandleTag) {
            sub->setHidden(true);
        } else {
            sub->layer().borderColor = kit::Color::clear();
            sub->layer().borderWidth = 0;
            sub->layer().cornerRadius = 0;
            sub->setHidden(false);
            // Unfocusing any sticker hides the slider, which belongs to whichever sticker is
            // focused.
            decorate_touming_slider->setHidden(true);
        }
    }
}

void beauty_camera_decorate_view::delete_current_decorate() {
    auto sticker = selectedSticker();
    if (!sticker) return;
    set_decorate_unfocus(sticker);
    sticker->removeFromSuperview();
    // Removes every entry holding this sticker from the list.
    std::erase(_decorate_array, sticker);
    _current_imageView.reset();
    // The handle went with its sticker.
    _decorate_trans_imageView.reset();
}

void beauty_camera_decorate_view::delete_all_decorate() {
    for (const auto& sticker : _decorate_array) sticker->removeFromSuperview();
    _decorate_array.clear();
    _current_imageView.reset();
    _decorate_trans_imageView.reset();
}

void beauty_camera_decorate_view::sliderChange() {
    // The value goes to the picture subviews only; the handle keeps its opacity.
    const float v = decorate_touming_slider->get_slider_value();
    if (auto sticker = selectedSticker()) {
        for (const auto& sub : sticker->subviews()) {
            if (sub->tag() != kHandleTag) sub->setAlpha(v);
        }
    }
    decorate_touming_slider->update_slider();
}

// --- sticker steps

void beauty_camera_decorate_view::scaleSticker(kit::View& sticker, double factor) {
    // Scales the sticker's current transform by the factor and the handle by its inverse, so the
    // handle keeps its size on screen: a factor of 2 scales the handle by 0.5.
    sticker.setTransform(sticker.transform().scaled(factor, factor));
    if (auto handle = focusedHandle(); handle && handle->parent() == &sticker) {
        handle->setTransform(handle->transform().scaled(1 / factor, 1 / factor));
    } else if (auto* h = sticker.viewWithTag(kHandleTag)) {
        h->setTransform(h->transform().scaled(1 / factor, 1 / factor));
    }
}

// The first failing test sets the one factor, width before height: a box 1.5 times kMostSide wide
// is scaled by 2/3, and the other side is not checked in that call.
void beauty_camera_decorate_view::applySizeLimit(kit::View& sticker) {
    const kit::Rect box = sticker.frame();
    const double w = box.width(), h = box.height();
    double f = 1;
    if (w < kLeastSide) {
        f = kLeastSide / w;
    } else if (h < kLeastSide) {
        f = kLeastSide / h;
    } else if (w > kMostSide) {
        f = kMostSide / w;
    } else if (h > kMostSide) {
        f = kMostSide / h;
    }
    // A zero side gives an infinite factor, which is skipped rather than applied.
    if (f != 1 && std::isfinite(f) && f > 0) scaleSticker(sticker, f);
}

// q is the handle's previous point and p its current one. The sticker turns by the angle between q
// and p seen from its centre, and scales by the ratio of their distances from it.
bool beauty_camera_decorate_view::handleStep(kit::Point q, kit::Point p) {
    auto sticker = selectedSticker();
    if (!sticker) return false;
    const kit::Point c = sticker->center();
    // A previous point straight above or below the centre is rejected.
    if (std::fabs(q.x - c.x) < 0.01) return false;
    const kit::Point a = minus(p, c), b = minus(q, c);
    // With the centre at (0, 0), q at (10, 0) and p at (20, 0): theta 0 and s 2, so the size
    // doubles; p at (30, 0) gives s 3 and the step is refused.
    double theta = angleOf((a.x * b.x + a.y * b.y) / (length(a) * length(b)));
    const double s = length(a) / length(b);
    // Steps turning more than 0.5 radian, growing more than twice, or with a zero or NaN ratio are
    // refused; the centre is put back and nothing changes.
    if (std::isnan(theta) || theta > 0.5 || !(s <= 2) || !(s > 0)) {
        sticker->setCenter(c);
        return false;
    }
    // Counter-clockwise on screen (y down) turns the other way.
    auto fromDown = [](kit::Point v) { return angleOf(v.y / length(v)); };
    // The sign comes from comparing each vector's angle from straight down, read the opposite way
    // on each side of the centre; a vector level with the centre keeps the positive angle.
    if (a.x > 0 && a.y != 0) {
        if (fromDown(a) > fromDown(b)) theta = -theta;
    } else if (a.x < 0 && a.y != 0) {
        if (fromDown(a) < fromDown(b)) theta = -theta;
    }
    scaleSticker(*sticker, s);
    sticker->setTransform(sticker->transform().rotated(theta));
    applySizeLimit(*sticker);
    // Putting the centre back keeps the turn and scale in place about the sticker's centre.
    sticker->setCenter(c);
    return true;
}

// q0 and q1 are the fingers' previous points, p0 and p1 their current ones. The finger line's
// change in angle turns the sticker and its change in length scales it.
bool beauty_camera_decorate_view::twoFingerStep(kit::Point q0, kit::Point q1, kit::Point p0, kit::Point p1) {
    auto sticker = selectedSticker();
    if (!sticker) return false;
    const kit::Point c = sticker->center();
    const kit::Point u = minus(q1, q0), v = minus(p1, p0);
    const double lu = length(u), lv = length(v);
    // The absolute dot ignores which way the line points, so the angle is between 0 and π/2; bu
    // and bv are each line's angle from horizontal.
    double phi = angleOf(std::fabs(u.x * v.x + u.y * v.y) / (lu * lv));
    const double bu = angleOf(std::fabs(u.x) / lu), bv = angleOf(std::fabs(v.x) / lv);
    if (std::isnan(phi) || std::isnan(bu) || std::isnan(bv) || phi > 0.5) {
        sticker->setCenter(c);
        return false;
    }
    // The sign of x·y gives the line's quadrant pair; the direction of the turn is read from
    // whether the line moved towards or away from horizontal.
    const double pu = u.x * u.y, pv = v.x * v.y;
    if (pu > 0 && pv > 0) {
        if (bu > bv) phi = -phi;
    } else if (pu < 0 && pv < 0) {
        if (bu < bv) phi = -phi;
    } else {
        return false;  // a level or upright finger line, or one that crossed a quadrant
    }
    // Fingers 100 apart that move to 150 apart give k = 1.5.
    const double k = lv / lu;
    if (!std::isfinite(k) || !(k > 0)) return false;
    scaleSticker(*sticker, k);
    sticker->setTransform(sticker->transform().rotated(phi));
    applySizeLimit(*sticker);
    // The sticker follows the midpoint: q0 (0, 0), q1 (100, 100) to p0 (0, 0), p1 (150, 150) moves
    // it by (25, 25).
    sticker->setCenter({c.x + (p0.x + p1.x) / 2 - (q0.x + q1.x) / 2, c.y + (p0.y + p1.y) / 2 - (q0.y + q1.y) / 2});
    return true;
}

// --- touches

void beauty_camera_decorate_view::touchesBegan(const kit::Touches& touches, const kit::Event&) {
    // Every new finger is recorded, even one on the bars; touchesMoved uses the first two as the
    // pair.
    for (const auto& t : touches) fingers_.push_back(t);
    if (touches.empty()) return;
    auto v = touches.front()->view.lock();
    // A touch outside the bottom bar and panel hides both until the touch ends.
    if (!picker_motion::within(v.get(), bottom_bg.get()) && !picker_motion::within(v.get(), scroll_bg_view.get())) {
        bottom_bg->setHidden(true);
        scroll_bg_view->setHidden(true);
    }
    // A touch on the empty layer with nothing focused does nothing.
    if (v == decorateImageView_ && !_is_touch_some_image_view) return;
    // Touching the handle keeps the current selection so touchesMoved can run handleStep.
    if (!v || v == focusedHandle()) return;
    auto current = selectedSticker();
    // With a sticker focused, a touch anywhere else only deselects it; choosing another sticker
    // takes a second touch.
    if (_is_touch_some_image_view && v != current) {
        set_decorate_unfocus(current);
        _is_touch_some_image_view = false;
        _current_imageView.reset();
        _decorate_trans_imageView.reset();
        return;
    }
    // A touch on a sticker selects it; focus is then redrawn from clear.
    if (isSticker(v.get())) _current_imageView = v;
    if (auto selected = selectedSticker()) {
        set_decorate_unfocus(selected);
        set_decorate_focus(selected);
    }
}

void beauty_camera_decorate_view::touchesMoved(const kit::Touches& touches, const kit::Event&) {
    // The handle is hidden while anything moves and shown again in touchesEnded.
    if (auto handle = focusedHandle()) handle->setHidden(true);
    auto sticker = selectedSticker();
    if (!sticker || touches.empty()) return;
    auto handle = focusedHandle();
    const kit::View* space = decorateImageView_.get();
    auto onSticker = [&](const kit::TouchPtr& t) {
        auto v = t->view.lock();
        return v && (v == sticker || (handle && v == handle));
    };
    // Two fingers down: the step of the pair, the finger that did not move standing still.
    if (fingers_.size() >= 2) {
        const kit::TouchPtr& f0 = fingers_[0];
        const kit::TouchPtr& f1 = fingers_[1];
        // The pair only acts when at least one of the two fingers started on the sticker or its
        // handle.
        if (!onSticker(f0) && !onSticker(f1)) return;
        auto moved = [&](const kit::TouchPtr& f) {
            return std::any_of(touches.begin(), touches.end(), [&](const kit::TouchPtr& t) { return t == f; });
        };
        const kit::Point p0 = f0->locationInView(space), p1 = f1->locationInView(space);
        // A finger not in this event did not move, so its previous point is its current one.
        const kit::Point q0 = moved(f0) ? f0->previousLocationInView(space) : p0;
        const kit::Point q1 = moved(f1) ? f1->previousLocationInView(space) : p1;
        twoFingerStep(q0, q1, p0, p1);
        return;
    }
    const kit::TouchPtr& t = touches.front();
    auto v = t->view.lock();
    // One finger acts only when it started on the selected sticker or its handle.
    if (!v || (v != sticker && v != handle)) return;
    const kit::Point p = t->locationInView(space), q = t->previousLocationInView(space);
    if (v == sticker) {
        const kit::Point c = sticker->center();
        // Dragging moves the centre by the finger's step; a non-finite result is dropped.
        const kit::Point moved{c.x + p.x - q.x, c.y + p.y - q.y};
        if (std::isfinite(moved.x) && std::isfinite(moved.y)) sticker->setCenter(moved);
        return;
    }
    // A drag on the handle turns and scales instead of moving.
    handleStep(q, p);
}

void beauty_camera_decorate_view::touchesEnded(const kit::Touches& touches, const kit::Event&) {
    // Ended fingers leave the list, so a later pair is formed from the fingers still down.
    for (const auto& t : touches) std::erase(fingers_, t);
    if (touches.empty()) return;
    auto v = touches.front()->view.lock();
    // A touch that did not start on the bars brings back the bars hidden in touchesBegan.
    if (!picker_motion::within(v.get(), bottom_bg.get()) && !picker_motion::within(v.get(), scroll_bg_view.get())) {
        bottom_bg->setHidden(false);
        scroll_bg_view->setHidden(false);
    }
    // The handle comes back only while a sticker is focused.
    if (_is_touch_some_image_view) {
        if (auto handle = focusedHandle()) handle->setHidden(false);
    }
}

void beauty_camera_decorate_view::touchesCancelled(const kit::Touches& touches, const kit::Event& event) {
    // Cancelled touches go through the same path, so fingers_ does not keep touches the system
    // dropped.
    touchesEnded(touches, event);
}

// --- sure and cancel

void beauty_camera_decorate_view::leave() {
    // Leaves through picker_motion, with the bottom bar moving by 80 design units scaled by
    // rate().
    picker_motion::leave(*this, {{bottom_bg.get(), 80 * rate()}});
}

void beauty_camera_decorate_view::pressedsure(kit::Button*) {
    auto h = hub();
    if (!h) return;
    auto keep = selfController();
    // On the hub's return_flag_is_pinjie path only the photo is handed back; otherwise the layer
    // transforms and every sticker are saved.
    if (h->return_flag_is_pinjie()) {
        h->replaceSourceImageAtOne(uiimageView_->image());
    } else {
        h->save_xy_transform(*_allView, *uiimageView_, *frameImageView_, *decorateImageView_);
        h->save_xy_transform_with_decorate_array(_decorate_array);
    }
    // The key goes into effect slot 3 only when the list has more than three entries.
    if (h->return_effectArry().size() > 3) h->return_effectArry()[3] = _current_key;
    kit::Log::debug(_current_key);
    leave();
}

void beauty_camera_decorate_view::pressedno(kit::Button*) {
    auto keep = selfController();
    // Only opacity is put back; stickers added, moved or deleted during the tool are left as they
    // are.
    for (const auto& [view, alpha] : keptOpacity_) {
        if (auto v = view.lock()) v->setAlpha(alpha);
    }
    leave();
}

// --- facilities nothing calls

void beauty_camera_decorate_view::pressed_decorate_class(kit::Button* sender) {
    auto h = create_scroll_delegate();
    // A missing sender, the class already shown or no supplier does nothing.
    if (!sender || sender->tag() == decorateClass_ || !h) return;
    auto strip = std::dynamic_pointer_cast<scroll_view_base>(
        h->return_decorate_scroll({}, _current_key, "_class_" + std::to_string(sender->tag())));
    clear_decorate_scroll();
    decorate_scroll = strip;
    if (strip) {
        // The class strip sits 130 above the bottom of the tool, 320 wide, and is added to the
        // tool itself rather than the panel.
        strip->setFrame({0, view()->frame().height() - 130, 320, strip->frame().height()});
        strip->setShowsHorizontalScrollIndicator(false);
        strip->setStripDelegate(std::static_pointer_cast<beauty_camera_decorate_view>(selfController()));
        view()->addSubview(strip);
    }
    popScroll(strip);
    decorateClass_ = sender->tag();
    // Only the first three labels are coloured: white for the chosen class, light grey for the
    // others.
    for (int i = 0; i < 3; ++i) {
        if (labels_[i]) labels_[i]->setTextColor(i + 1 == decorateClass_ ? kit::Color::white() : kit::Color::rgba(192 / 255.0, 192 / 255.0, 192 / 255.0));
    }
}

void beauty_camera_decorate_view::pressedscrollButton(kit::Button* sender) {
    if (!sender) return;
    // The tag holds the toggle: 20000 moves the panel up and becomes 30000; any other tag moves it
    // down and becomes 20000.
    if (sender->tag() == 20000) {
        scrollviewUp();
        sender->setTag(30000);
    } else {
        scrollviewDown();
        sender->setTag(20000);
    }
}

// Shifts the panel by 80 design units over 0.2 seconds; scrollviewDown shifts it back by the same
// amount.
void beauty_camera_decorate_view::scrollviewUp() { picker_motion::slide({{scroll_bg_view.get(), -80}}, 0.2); }

void beauty_camera_decorate_view::scrollviewDown() { picker_motion::slide({{scroll_bg_view.get(), 80}}, 0.2); }

void beauty_camera_decorate_view::finished_pinjie(const kit::ImagePtr& image) {
    // A null image leaves the photo as it was.
    if (image) uiimageView_->setImage(image);
}

void beauty_camera_decorate_view::finished_view(const kit::ImagePtr& image) {
    if (!image) return;
    uiimageView_->setImage(image);
    // The processed image also replaces the hub's source image through replaceSourceImageAtOne; a
    // null image changes neither.
    if (auto h = hub()) h->replaceSourceImageAtOne(image);
}
