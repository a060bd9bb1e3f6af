/*
 * Runs the twelve-row settings table, one row per Row value, with titles from settingItems_.
 * viewDidLoad creates the share binder before the table, because building cells and state texts
 * reads binder_. A selected row either pushes a screen, asks ShareAccountBinder to bind or unbind,
 * or raises a confirmation alert. Alert answers go to the binder first and to cache clearing only
 * when the binder declines them. Cache clearing runs on the worker pool, then waits
 * kCacheMessageDelay on a timer before reloading and showing the result on the HUD.
 */
#include "Classes/shell/SettingViewController.h"

#include "Classes/base/NetworkUnit.h"
#include "Classes/base/VexaUtils.h"
#include "Classes/restaurant/CityViewController.h"
#include "Classes/shell/FeedbackViewController.h"
#include "Classes/shell/GuideViewController.h"
#include "Classes/shell/IntroductionViewController.h"
#include "Classes/shell/OnePageController.h"
#include "Classes/shell/RazozAppDelegate.h"
#include "Classes/widgets/AppUtils.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "Classes/widgets/SettingTableCell.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/net/DiskCache.h"
#include "kit/ui/Application.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Screen.h"

namespace {

constexpr double kCacheMessageDelay = 1.5;

// Share rows map to OutsideNetwork by their offset from kDevo: kDevo gives value 0 and kQZone (6)
// gives 6 - 3 = 3, so the cast depends on these rows keeping OutsideNetwork's order.
OutsideNetwork networkOf(int row) { return static_cast<OutsideNetwork>(row - SettingViewController::kDevo); }

}  // namespace

// Indexed by Row; the twelve titles match the count from tableViewNumberOfRowsInSection, but the
// share rows draw their own labels and never read theirs.
SettingViewController::SettingViewController() {
    setTitle(kTitle);
    settingItems_ = {"切换城市", "分享设置", "VEXA微博", "新浪微博", "腾讯微博", "人人网",
                     "QQ空间",   "产品功能介绍", "推送设置", "清理缓存", "给VEXAQuimbel评分", "问题反馈"};
}

SettingViewController::~SettingViewController() {
    // Stops a pending success message from firing after the controller is gone.
    if (cacheTimer_) cacheTimer_->invalidate();
}

void SettingViewController::initShareItems() {
    std::weak_ptr<kit::ViewController> weak = selfController();
    // The binder is owned by this controller, so its callback captures a weak pointer to avoid a
    // cycle; tableView may still be null here because initShareItems runs before the table is
    // made.
    binder_ = ShareAccountBinder::create(weak, [weak](OutsideNetwork) {
        if (auto self = std::static_pointer_cast<SettingViewController>(weak.lock()); self && self->tableView)
            self->tableView->reloadData();
    });
}

void SettingViewController::viewDidLoad() {
    // Must come first: cell building and stateText both dereference binder_.
    initShareItems();
    std::weak_ptr<kit::ViewController> weak = selfController();
    // Every navigation-bar action goes through this weak lookup, so the buttons never keep the
    // controller alive and do nothing once it is gone.
    auto self = [weak] { return std::static_pointer_cast<SettingViewController>(weak.lock()); };
    navigationItem().setTitleView(MyBarButtonItem::titleView(std::string(kTitle)));
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([self] {
        if (auto s = self()) s->goBack();
    }));
    navigationItem().setRightBarButtonItem(MyBarButtonItem::navRightBarButtonItemWithTarget(
        [self] {
            if (auto s = self()) s->introduction();
        },
        kit::Image::named("st_about.png"), kit::Image::named("st_ab_over.png")));
    view()->setBackgroundColor(kit::Color::fromWords(254, 253, 248));
    const kit::Size size = view()->bounds().size;
    tableView = kit::View::make<kit::TableView>(kit::Rect{0, 0, size.width, size.height - 44});
    tableView->setBackgroundColor(kit::Color::clear());
    tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self()));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self()));
    view()->addSubview(tableView);
}

void SettingViewController::viewWillAppear(bool) {
    // Binding states are read only while cells are built, so reloading here picks up changes made
    // on pushed screens.
    if (tableView) tableView->reloadData();
    kit::Application::shared().setStatusBarHidden(true);
}

void SettingViewController::goBack() { dismissViewController(true); }

void SettingViewController::introduction() {
    if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<IntroductionViewController>(), true);
}

void SettingViewController::switchPush(kit::Switch* s) {
    auto& d = kit::UserDefaults::standard();
    // The push cell reads "apns-open" back for its switch's initial position, and launch reads the
    // same key to decide push registration.
    d.setBool("apns-open", s->isOn());
    d.synchronize();
}

void SettingViewController::switchSavePhoto(kit::Switch* s) {
    auto& d = kit::UserDefaults::standard();
    d.setBool("save-photo", s->isOn());
    d.synchronize();
}

std::string SettingViewController::stateText(Row row) const {
    bool bound = false;
    // The own-community row counts as bound when a login id exists and is non-empty; rows outside
    // kVexa to kQZone always report unbound.
    if (row == kVexa)
        bound = !VexaUtils::loginId().value_or("").empty();
    else if (row >= kDevo && row <= kQZone)
        bound = const_cast<ShareAccountBinder&>(*binder_).info(networkOf(row)).on;
    return bound ? "已绑定" : "未绑定";
}

kit::TableViewCellPtr SettingViewController::tableViewCellForRowAtIndexPath(kit::TableView* tv,
                                                                          const kit::IndexPath& ip) {
    const int row = ip.row;
    // Account rows get a fresh cell on every call; the kDevo row reloads that network's state
    // first so the label drawn next is current.
    if (row >= kVexa && row <= kQZone) {
        if (row == kDevo) binder_->reload(OutsideNetwork::Devo);
        auto cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "Cell");
        cell->setBackgroundColor(kit::Color::fromWords(240, 236, 221));
        // nullopt makes layRow draw the own-community row; the state label is tagged
        // kStateLabelTag.
        ShareAccountBinder::layRow(cell->contentView(), row == kVexa ? std::nullopt : std::optional(networkOf(row)), 10,
                                   stateText(static_cast<Row>(row)), tv->bounds().width() - 85, kStateLabelTag);
        auto arrow = kit::View::make<kit::ImageView>(kit::Rect{305, 17, 5, 8});
        arrow->setImage(kit::Image::named("cellRightArrow.png"));
        cell->contentView().addSubview(arrow);
        return cell;
    }
    // Every other row shares one layout: the title from settingItems_ plus a switch that is added
    // each time but shown only on kPush.
    auto cell = std::make_shared<SettingTableCell>(kit::TableViewCellStyle::Default, "DetailCellIdentity");
    cell->setBackgroundColor(kit::Color::fromWords(246, 243, 233));
    auto title = kit::View::make<kit::Label>(kit::Rect{10, 0, 200, 45});
    title->setText(settingItems_[size_t(row)]);
    title->setFont(kit::Font::systemFont(16));
    title->setTextColor(kit::Color::fromWords(105, 104, 100));
    title->setBackgroundColor(kit::Color::clear());
    cell->contentView().addSubview(title);
    auto sw = kit::View::make<kit::Switch>(kit::Rect{tv->bounds().width() - 10 - 51, (44 - 31) / 2.0, 51, 31});
    sw->setTag(kSwitchTag);
    sw->setHidden(row != kPush);
    // The heading row loses both its image and its selection highlight, since selecting it does
    // nothing.
    cell->imgView->setHidden(row == kPush || row == kShareHeading);
    if (row == kShareHeading) cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    if (row == kPush) {
        sw->setOn(kit::UserDefaults::standard().boolForKey("apns-open"));
        std::weak_ptr<kit::ViewController> weak = selfController();
        // The action captures the raw switch, not the shared pointer, because the switch owns its
        // action and a shared capture would keep it alive forever.
        kit::Switch* raw = sw.get();
        sw->addAction(
            [weak, raw] {
                if (auto s = std::static_pointer_cast<SettingViewController>(weak.lock())) s->switchPush(raw);
            },
            kit::ControlEvent::ValueChanged);
    }
    cell->contentView().addSubview(sw);
    return cell;
}

void SettingViewController::tableViewDidSelectRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) {
    tv->deselectRowAtIndexPath(ip, true);
    // kShareHeading and kPush fall to default; the push row is changed only through its switch.
    switch (ip.row) {
        case kCity: {
            auto city = std::make_shared<CityViewController>();
            city->setOneLocationCity(true);
            city->setSettingStatus(true);
            city->setDisplayStyle(1);
            if (auto* nav = navigationController()) nav->pushViewController(city, true);
            break;
        }
        case kVexa:
        case kDevo:
        case kTencent:
        case kRenren:
        case kQZone: tapShareRow(static_cast<Row>(ip.row)); break;
        case kGuide: showGuide(); break;
        // Clearing the cache needs a confirmation first; the real work starts from
        // alertViewClickedButtonAtIndex.
        case kCache: askUnbind(kClearCacheTag); break;
        case kRate: AppUtils::openStorePage(storeAddress(kit::Device::systemVersionNumber()), "the rating row"); break;
        case kFeedback:
            kit::Application::shared().setStatusBarHidden(true);
            if (auto* nav = navigationController())
                nav->pushViewController(std::make_shared<FeedbackViewController>("FeedbackViewController"), true);
            break;
        default: break;
    }
}

// For example, version 7.0 gives the store page address and 6.1 the review address.
std::string SettingViewController::storeAddress(double systemVersion) {
    return systemVersion >= 7 ? AppUtils::storePageUrl() : AppUtils::storeReviewUrl();
}

void SettingViewController::tapShareRow(Row row) {
    // Offline, only a single-button alert with no delegate is shown and the binder is never asked.
    if (NetworkUnit::sharedInstance()->isNetworkDisable()) {
        kit::AlertView::create("您的网络好像出问题了!请检查网络!", "", {}, std::string("确定"))->show();
        return;
    }
    // This controller becomes the alert delegate, so the binder's questions come back through
    // alertViewClickedButtonAtIndex.
    binder_->tapRow(row == kVexa ? std::nullopt : std::optional(networkOf(row)),
                    std::static_pointer_cast<kit::AlertViewDelegate>(sharedAs<SettingViewController>()));
}

void SettingViewController::askUnbind(AlertTag tag) {
    // Any tag other than kClearCacheTag gets the unbind question; "确定" is the first other button,
    // the one that confirms.
    auto alert = kit::AlertView::create(tag == kClearCacheTag ? "确定清除浏览缓存?" : "确定取消绑定?", "", std::static_pointer_cast<kit::AlertViewDelegate>(sharedAs<SettingViewController>()),
                                        std::string("取消"), {"确定"});
    alert->setTag(tag);
    alert->show();
}

void SettingViewController::alertViewClickedButtonAtIndex(kit::AlertView* alert, int index) {
    // The binder answers its own alerts and reloads the table on change; when it returns true
    // nothing else runs, and on the cache alert a cancel does nothing.
    if (binder_->answerAlert(alert, index, [this] { tableView->reloadData(); })) return;
    if (index == alert->firstOtherButtonIndex() && alert->tag() == kClearCacheTag) clearCache();
}

void SettingViewController::clearCache() {
    hud_ = kit::ProgressHUD::showWithText(view(), "");
    // The disk cache is cleared off the main thread; the reply moves on to clearCacheSuccess
    // whatever bool the clear returned.
    kit::WorkerPool::shared().postTaskAndReply(
        selfController(), [] { return kit::DiskCache::shared().clear(); },
        [](kit::ViewController& vc, bool) { static_cast<SettingViewController&>(vc).clearCacheSuccess(); });
}

void SettingViewController::clearCacheSuccess() {
    std::weak_ptr<kit::ViewController> weak = selfController();
    // Holding the timer lets cacheMessageScheduled report it and the destructor cancel it; the
    // weak capture keeps a dismissed screen from being revived.
    cacheTimer_ = kit::Timer::scheduled(kit::seconds(kCacheMessageDelay), false, [weak](kit::Timer&) {
        if (auto self = weak.lock()) static_cast<SettingViewController&>(*self).delaytoShowSuccess();
    });
}

void SettingViewController::delaytoShowSuccess() {
    // cacheTimer_ is not reset here, so cacheMessageScheduled keeps returning true after the
    // message has been shown.
    tableView->reloadData();
    if (hud_) hud_->hideWithResult(true, "成功清除缓存");
    hud_.reset();
}

void SettingViewController::showGuide() {
    static const char* const kPages[2][3] = {{"guide1.jpg", "guide2.jpg", "guide3.jpg"},
                                             {"guide1-I5.jpg", "guide2-I5.jpg", "guide3-I5.jpg"}};
    guide_ = std::make_shared<GuideViewController>();
    // The second page set is picked on four-inch screens, the first on all others.
    for (const char* name : kPages[kit::Screen::mainScreen().isFourInch() ? 1 : 0])
        guide_->imageArray.push_back(kit::Image::named(name));
    // The guide reports its close back through hideViewControllerWithBtnClicked.
    guide_->myDelegate = std::static_pointer_cast<GuideViewDelegate>(
        std::static_pointer_cast<SettingViewController>(selfController()));
    guide_->view()->setTag(kGuideViewTag);
    presentViewController(guide_, true);
}

void SettingViewController::hideViewControllerWithBtnClicked(bool clicked) {
    kit::Application::shared().setStatusBarHidden(false, kit::StatusBarAnimation::Slide);
    // A close without the button press only dismisses with animation; a button press dismisses at
    // once and then asks the main screen, when the app delegate and iphoneMain exist, to run
    // hideSeziAndShowXC.
    if (!clicked) {
        dismissViewController(true);
        guide_.reset();
        return;
    }
    dismissViewController(false);
    guide_.reset();
    if (auto app = RazozAppDelegate::shared(); app && app->iphoneMain) app->iphoneMain->hideSeziAndShowXC();
}
