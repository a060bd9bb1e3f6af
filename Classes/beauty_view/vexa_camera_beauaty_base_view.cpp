/*
 * Builds a picker's own copy of the editor's layer stack and its confirm/delete bar. init_UI runs
 * init_deault_view, which sizes the stack from the hub's working image, puts that image on the
 * photo layer and restores saved positions and decorations, then adds the bar. The stack is a
 * container holding photo, frame and decoration views in that order, and only the photo layer
 * takes touches. Bar buttons call the virtual hooks through member pointers, so a picker's
 * overrides run. Every hub access goes through a weak pointer and does nothing once the hub is
 * gone.
 */
#include "Classes/beauty_view/vexa_camera_beauaty_base_view.h"

#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/widgets/create_active_factory.h"
#include "kit/graphics/Color.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Screen.h"

using layout = vexa_camera_rotation_deal_process;

namespace {

double screenWidth() { return kit::Screen::mainScreen().bounds().width(); }

// Uses bounds, not frame, so the point is in the view's own coordinates, where its subview
// _allView is centred.
kit::Point centreOf(const kit::View& v) { return {v.bounds().midX(), v.bounds().midY()}; }

}  // namespace

vexa_camera_beauaty_base_view::vexa_camera_beauaty_base_view(const kit::Rect& frame) : frame_(frame) {
    _decorate_array.reserve(10);
}

void vexa_camera_beauaty_base_view::viewDidLoad() {
    view()->setFrame(frame_);
    view()->setBackgroundColor(kit::Color::rgba(1.0, 0.952941, 0.952941));
}

void vexa_camera_beauaty_base_view::init_UI() {
    init_deault_view();
    init_Sure_or_no_button();
}

void vexa_camera_beauaty_base_view::init_deault_view() {
    const kit::ImagePtr photo = get_image_from_iphoneView();
    // A missing hub or image passes a zero size to fit_view.
    fit_view(photo ? photo->size() : kit::Size{});
    seti_image_to_uiimageView();
    if (auto h = hub()) set_allView(h->get_senior_xy_transform());
}

kit::ImagePtr vexa_camera_beauaty_base_view::get_image_from_iphoneView() const {
    auto h = hub();
    return h ? h->get_image_from_iphoneView() : nullptr;
}

void vexa_camera_beauaty_base_view::seti_image_to_uiimageView() {
    if (uiimageView_) uiimageView_->setImage(get_image_from_iphoneView());
}

// Each call creates a new container and three layers, replacing the previous ones; frame and
// decoration layers ignore touches so taps reach the photo beneath them.
kit::Size vexa_camera_beauaty_base_view::fit_view(kit::Size size) {
    const kit::Size s = layout::screenFit(size, screenWidth());
    const kit::Rect r{0, 0, s.width, s.height};
    _allView = kit::View::make<kit::View>(r);
    _allView->setUserInteractionEnabled(true);
    uiimageView_ = kit::View::make<kit::ImageView>(r);
    frameImageView_ = kit::View::make<kit::ImageView>(r);
    decorateImageView_ = kit::View::make<kit::ImageView>(r);
    uiimageView_->setUserInteractionEnabled(true);
    frameImageView_->setUserInteractionEnabled(false);
    decorateImageView_->setUserInteractionEnabled(false);
    _allView->addSubview(uiimageView_);
    _allView->addSubview(frameImageView_);
    _allView->addSubview(decorateImageView_);
    // Centred only: the placement rule is the pickers' to apply.
    _allView->setCenter(centreOf(*view()));
    view()->insertSubview(_allView, 1);
    _allView->setBackgroundColor(kit::Color::white());
    return s;
}

void vexa_camera_beauaty_base_view::fit_uiimageView(const kit::ImagePtr& image) {
    if (!image || !_allView) return;
    const double base = screenWidth();
    // With base 320, tall is 448: a 300 × 400 image keeps its own size, while 640 × 960 goes to
    // fitSize with limits 320 by 448 and the pair {180, 320}.
    const double tall = base * 896 / 640;
    const kit::Size own = image->size();
    const kit::Size s = own.width < base && own.height < tall
                            ? own
                            : layout::fitSize(own, base, tall, {base * 9 / 16, base});
    const kit::Rect r{0, 0, s.width, s.height};
    // Both layers are taken out and re-added with the decoration layer after them, in stack order,
    // around the new frame.
    uiimageView_->removeFromSuperview();
    frameImageView_->removeFromSuperview();
    _allView->setFrame(r);
    uiimageView_->setFrame(r);
    frameImageView_->setFrame(r);
    uiimageView_->setImage(image);
    _allView->addSubview(uiimageView_);
    _allView->addSubview(frameImageView_);
    _allView->addSubview(decorateImageView_);
    _allView->setCenter(centreOf(*view()));
}

void vexa_camera_beauaty_base_view::set_allView(const layout::Positions* positions) {
    if (!positions || !_allView) return;
    // When restoreStack reports failure, decorations are not recovered either.
    if (!layout::restoreStack(*positions, *_allView, *uiimageView_, *frameImageView_, *decorateImageView_)) return;
    recover_from_decorate_trans();
}

void vexa_camera_beauaty_base_view::recover_from_decorate_trans() {
    auto h = hub();
    if (!h || !decorateImageView_) return;
    const auto& records = h->ReturnDecorateTransform();
    const auto& views = h->ReturnDecorateImageView();
    layout::recoverDecorations(records, views, *decorateImageView_);
    // Records and views pair by index up to the shorter list; a pair with either side null is
    // skipped, and the array is appended to, not cleared.
    for (size_t i = 0; i < records.size() && i < views.size(); ++i) {
        if (records[i] && views[i]) _decorate_array.push_back(views[i]);
    }
}

void vexa_camera_beauaty_base_view::set_allView_location(kit::View& stack) {
    layout::placeStack(stack, *view(), create_active_factory::isIphone5());
}

std::shared_ptr<kit::Button> vexa_camera_beauaty_base_view::barButton(
    const kit::Rect& frame, const char* image, const char* over,
    void (vexa_camera_beauaty_base_view::*hook)(kit::Button*)) {
    auto b = kit::View::make<kit::Button>(frame);
    b->setImage(kit::Image::named(image));
    b->setImage(kit::Image::named(over), kit::ControlStates::Highlighted);
    std::weak_ptr<vexa_camera_beauaty_base_view> weak =
        std::static_pointer_cast<vexa_camera_beauaty_base_view>(selfController());
    std::weak_ptr<kit::Button> sender = b;
    // Touch-down, as the bar's buttons always were; the lock keeps the picker alive while
    // the hub replaces it from inside the hook.
    b->addAction(
        [weak, sender, hook] {
            auto self = weak.lock();
            auto button = sender.lock();
            // Calling through the member pointer dispatches virtually, so a picker's pressedsure
            // or pressedno runs; a button already gone passes null.
            if (self) ((*self).*hook)(button.get());
        },
        kit::ControlEvent::TouchDown);
    return b;
}

void vexa_camera_beauaty_base_view::init_Sure_or_no_button() {
    const double h = view()->frame().height();
    // Strip and bar both start at y = h, the view's height, just below what is visible; the strip
    // is 30 high, the bar 40.
    scroll_bg_view = kit::View::make<kit::View>(kit::Rect{0, h, 320, 30});
    scroll_bg_view->setBackgroundColor(kit::Color::rgba(0.513726, 0.0235294, 0.027451, 0.9));
    view()->addSubview(scroll_bg_view);

    bottom_bg = kit::View::make<kit::ImageView>(kit::Image::named("beauty_sub_bottom_bar.png"));
    bottom_bg->setFrame({0, h, 320, 40});
    bottom_bg->setUserInteractionEnabled(true);
    view()->addSubview(bottom_bg);
    // Sending the bar to the back keeps the stack and strip drawn over it.
    view()->sendSubviewToBack(bottom_bg.get());

    sureButton = barButton({278, 2, 40, 40}, "senior_sure.png", "senior_sure_over.png",
                           &vexa_camera_beauaty_base_view::pressedsure);
    bottom_bg->addSubview(sureButton);
    deleteButton = barButton({2, 2, 40, 40}, "senior_delete.png", "senior_delete_over.png",
                             &vexa_camera_beauaty_base_view::pressedno);
    bottom_bg->addSubview(deleteButton);
    // Only y changes: 20 centres each 40-high button in the 40-high bar.
    sureButton->setCenter({sureButton->center().x, 20});
    deleteButton->setCenter({deleteButton->center().x, 20});
}

void vexa_camera_beauaty_base_view::deal_image_depend_type() {
    auto h = hub();
    if (!h) return;
    // The hub receives this controller only as a weak delegate, so the request does not keep the
    // picker alive.
    std::weak_ptr<vexa_camera_deal_img_delegate> self =
        std::dynamic_pointer_cast<vexa_camera_deal_img_delegate>(selfController());
    if (deal_image_type == 1) {
        h->deal_juge_with_exit_virual_image(self, 1);
    } else if (deal_image_type == 2) {
        h->deal_more_image_withview(nullptr, self, 2);
    }
}

std::optional<std::string> vexa_camera_beauaty_base_view::get_heka_img_rate(const kit::ImagePtr& image) const {
    return layout::get_heka_img_rate(image);
}

bool vexa_camera_beauaty_base_view::_is_heka_flag(const std::string& word) const {
    auto h = hub();
    // An empty word, an empty stack or no hub returns false before any lookup.
    if (word.empty() || !_allView || _allView->subviews().empty() || !h) return false;
    for (const auto& child : _allView->subviews()) {
        if (child->tag() != layout::kFrameLayerTag) continue;
        auto* iv = dynamic_cast<kit::ImageView*>(child.get());
        const auto aspect = get_heka_img_rate(iv ? iv->image() : nullptr);
        // The key is the frame image's aspect string, then "content", then the word; a frame
        // without an image contributes no prefix, and the first frame layer whose key the hub
        // knows answers true.
        if (h->return_heka_word_dic_by_key(aspect.value_or("") + "content" + word)) return true;
    }
    return false;
}
