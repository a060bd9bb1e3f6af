/*
 * A screen that holds two review feeds behind a two-tab bar: tab 0 is the newest feed and tab 1
 * the nearby feed. A feed is created on its first selection, adopted as a child, placed under the
 * bar and kept in controllers_. Switching tabs only hides every feed view except the chosen one.
 * Feeds push screens through this container as their ZorazReviewDelegate. The add button opens a
 * new review.
 */
#include "Classes/community/ZorazReviewViewController.h"

#include <cstdio>

#include "Classes/base/AppState.h"
#include "Classes/base/ImageScale.h"
#include "Classes/community/NearZorazReviewViewController.h"
#include "Classes/community/NewZorazReviewViewController.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

using namespace kit;

namespace {

std::string sixDecimals(double v) {
    char buf[64];
    // %f prints six decimals, so 121.5 becomes "121.500000"; snprintf never writes past the
    // buffer.
    std::snprintf(buf, sizeof buf, "%f", v);
    return buf;
}

}  // namespace

ZorazReviewViewController::ZorazReviewViewController() { setTitle(kTitle); }

ZorazReviewViewController::~ZorazReviewViewController() = default;

Rect ZorazReviewViewController::feedFrame() const {
    // The frame starts just under the bar and is 320 wide, and its height is the screen height
    // less 64.
    return Rect(0, kBarHeight, 320, Screen::mainScreen().bounds().height() - 64);
}

void ZorazReviewViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::fromWords(254, 253, 248));
    auto self = sharedAs<ZorazReviewViewController>();
    buttonBar_ = std::make_shared<DRNButtonBar>(std::vector<std::string>{kNewestTab, kNearbyTab},
                                                std::static_pointer_cast<DRNButtonBarDelegate>(self),
                                                Rect(0, 0, 320, kBarHeight));
    buttonBar_->setBackgroundColor(Color::fromWords(254, 253, 248));
    buttonBar_->setFont(Font::named("HelveticaNeue-Bold", 16));
    // The bar opens on the remembered tab, so a rebuilt view keeps the tab that was shown before.
    buttonBar_->setSelectedIndex(tabIndex_);
    view()->addSubview(buttonBar_);

    std::weak_ptr<ZorazReviewViewController> weak = self;
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto s = weak.lock()) s->goBack();
    }));
    navigationItem().setTitleView(MyBarButtonItem::titleView(title()));
    if (ImagePtr add = ImageScale::imageAdapterOfName("add-message", "png")) {
        auto button = std::make_shared<Button>(Rect(0, 1, add->size().width, add->size().height), ButtonType::Custom);
        button->setBackgroundColor(Color::clear());
        button->setBackgroundImage(add, ControlStates::Normal);
        button->addAction([weak] {
            if (auto s = weak.lock()) s->sendBlog();
        }, ControlEvent::TouchUpInside);
        navigationItem().setRightBarButtonItem(BarButtonItem::withCustomView(button));
    }

    // Feeds made before the view was rebuilt come back as they were.
    for (const auto& feed : controllers_) {
        feed->view()->setFrame(feedFrame());
        view()->addSubview(feed->view());
    }
    // Shows the current tab's feed, creating it if it does not yet exist.
    switchToView(tabIndex_);
}

void ZorazReviewViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // The status bar is hidden on every appearance, and the navigation bar is hidden and then
    // shown again at once.
    Application::shared().setStatusBarHidden(true);
    if (auto* nav = navigationController()) {
        nav->setNavigationBarHidden(true);
        nav->setNavigationBarHidden(false);
    }
}

void ZorazReviewViewController::valueChange(DRNButtonBar* bar) {
    // A null bar or a tap on the tab already shown changes nothing.
    if (!bar || bar->selectedIndex() == tabIndex_) return;
    tabIndex_ = bar->selectedIndex();
    switchToView(tabIndex_);
}

void ZorazReviewViewController::adopt(const std::shared_ptr<BlogListViewController>& feed) {
    // The feed's view is added to this view only after it is framed, and its entry in controllers_
    // is what later lets setToView hide or show it.
    addChildViewController(feed);
    feed->view()->setFrame(feedFrame());
    controllers_.push_back(feed);
    view()->addSubview(feed->view());
}

void ZorazReviewViewController::switchToView(int index) {
    // Each feed gets this container as its delegate for pushing screens.
    auto self = std::static_pointer_cast<ZorazReviewDelegate>(sharedAs<ZorazReviewViewController>());
    std::shared_ptr<BlogListViewController> shown;
    if (index == 1) {
        if (!controller2_) {
            controller2_ = std::make_shared<NearZorazReviewViewController>();
            controller2_->setDelegate(self);
            adopt(controller2_);
            auto app = AppState::shared();
            // The location fix is taken from the app state when that state exists.
            const auto& fix = app ? app->launchingLocation : std::nullopt;
            // Without a fix the service is asked about 0.000000, 0.000000.
            controller2_->setUpWithLongitude(sixDecimals(fix ? fix->longitude : 0),
                                             sixDecimals(fix ? fix->latitude : 0), true);
        }
        shown = controller2_;
    } else if (index == 0) {
        if (!controller1_) {
            controller1_ = std::make_shared<NewZorazReviewViewController>();
            controller1_->setDelegate(self);
            adopt(controller1_);
            auto app = AppState::shared();
            // The newest feed is set up with the current city, or with an empty string when there
            // is no app state.
            controller1_->setUpWithLocation(app ? app->currentCity : std::string(), true);
        }
        shown = controller1_;
    } else {
        // Any index other than 0 or 1 leaves the shown feed as it is.
        return;
    }
    setToView(shown);
}

void ZorazReviewViewController::setToView(const std::shared_ptr<BlogListViewController>& feed) {
    // Only feeds already in controllers_ are touched; a feed not yet made has no view to hide.
    for (const auto& other : controllers_) other->view()->setHidden(other != feed);
}

void ZorazReviewViewController::pushToNavigationController(const ViewControllerPtr& screen) {
    if (auto* nav = navigationController()) nav->pushViewController(screen, true);
}

// The new review screen is pushed through the same path the feeds use.
void ZorazReviewViewController::sendBlog() { pushToNavigationController(NewZorazReviewViewController::startNewReview()); }

void ZorazReviewViewController::goBack() {
    if (auto* nav = navigationController()) nav->popViewController(true);
}
