/*
 * Builds the restaurant home screen and runs its search mode. viewDidLoad lays out the bars, the
 * search bar, an ad banner and a help table; each later viewWillAppear puts the city name in the
 * title and rebuilds the four module buttons as that table's header, and butAction pushes the
 * screen a button stands for. Typing switches to search mode: stored search words or a dimmed
 * cover appear first, then each change of text asks suggestions_ for words, whose replies
 * requestDone merges into searRecordArr_. The word list grows one trailing row that either clears
 * the stored words or loads the next page, and tableViewReload leaves search mode again.
 */
#include "Classes/restaurant/MainViewController.h"

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/base/AppState.h"
#include "Classes/base/Modular.h"
#include "Classes/community/NewZorazReviewViewController.h"
#include "Classes/posting/SendBlogStyleViewController.h"
#include "Classes/posting/model/ZorazShared.h"
#include "Classes/restaurant/CityViewController.h"
#include "Classes/restaurant/FashionFoodViewController.h"
#include "Classes/restaurant/NearViewController.h"
#include "Classes/restaurant/SuggestionWords.h"
#include "Classes/restaurant/model/SearchRecordDao.h"
#include "Classes/restaurant/model/SearchReplies.h"
#include "Classes/widgets/Banner.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "Classes/widgets/UserLocationManager.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"

using kit::Color;
using kit::Rect;

namespace {

// Background of the main view and of the word list.
const Color kBackground = Color::fromWords(254, 253, 248);
const Color kWordGrey = Color::fromWords(102, 102, 102);
// Tag by which a reused word cell's label is found again.
constexpr int kLabelTag = 100;
// The platform's rectangle edges.
constexpr unsigned kEdgeLeft = 1u << 1, kEdgeBottom = 1u << 2, kEdgeRight = 1u << 3;

// May be null; every caller checks before reading city fields.
std::shared_ptr<AppState> app() { return AppState::shared(); }
// The current city key, or an empty string when there is no shared app state; used for
// suggestions, result lists and reviews.
std::string cityKey() {
    auto a = app();
    return a ? a->currentCity : std::string();
}
// Gates the extended-layout settings, applied here and to the review screen.
bool systemSevenOrLater() { return kit::Device::systemVersionNumber() >= 7; }

}  // namespace

// Order matters: a row's position is the button's index, its tag and its case in butAction's
// switch, and the last field is the event butAction reports.
const std::array<MainViewController::Module, 4>& MainViewController::modules() {
    static const std::array<Module, 4> table = {{
        {"shop_NearIcon.png", "shop_NearIcon_over.png", "附近美食", Rect(27, 26, 140, 120), 109074},
        {"shop_NavIcon.png", "shop_NavIcon_over.png", "餐厅导航", Rect(176, 26, 115, 120), 109059},
        {"shop_fashionIcon.png", "shop_fashionIcon_over.png", "Fenwyr", Rect(27, 155, 140, 120), 109097},
        {"shop_SpIcon.png", "shop_SpIcon_over.png", "微博食评", Rect(176, 155, 115, 120), 109060},
    }};
    return table;
}

MainViewController::MainViewController() { setTitle(kTitle); }

MainViewController::~MainViewController() {
    // Another screen may have taken the ad bar since; only a bar left to no one is let go.
    if (!Banner::currentBanner().screen()) Banner::currentBanner().cancelShowBanner();
    // Drops any suggestion request still pending when the screen goes.
    suggestions_.detach();
}

void MainViewController::viewDidLoad() {
    if (systemSevenOrLater()) {
        setExtendedLayoutIncludesOpaqueBars(false);
        setEdgesForExtendedLayout(kEdgeLeft | kEdgeBottom | kEdgeRight);
    }
    view()->setBackgroundColor(kBackground);
    // Every control and delegate gets this weak handle, so the closures neither keep the
    // controller alive nor run after it is gone.
    auto weak = weakAs<MainViewController>();

    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto self = weak.lock()) self->goBack();
    }));
    navigationItem().setRightBarButtonItem(MyBarButtonItem::navRightBarButtonItemWithTitle("发微博", [weak] {
        if (auto self = weak.lock()) self->zorazSend();
    }));

    auto titleView = std::make_shared<kit::View>(Rect(0, 0, 320, 44));
    titleView->setBackgroundColor(Color::clear());
    auto name = std::make_shared<kit::Label>(Rect(25, 0, 80, 44));
    auto cityButton = kit::Button::withType(kit::ButtonType::Custom, Rect(90, 7, 100, 30));
    titleLab_ = std::make_shared<kit::Label>(Rect(0, 0, 100, 30));
    // Both title labels share one style; only the city label sits inside the button, so tapping
    // the city text runs titleAction.
    for (auto* label : {name.get(), titleLab_.get()}) {
        label->setTextColor(Color::white());
        label->setFont(kit::Font::systemFont(20));
        label->setBackgroundColor(Color::clear());
    }
    name->setText(kTitle);
    cityButton->addSubview(titleLab_);
    cityButton->addAction(
        [weak] {
            if (auto self = weak.lock()) self->titleAction();
        },
        kit::ControlEvent::TouchUpInside);
    titleView->addSubview(name);
    titleView->addSubview(cityButton);
    navigationItem().setTitleView(titleView);

    searBar_ = std::make_shared<kit::SearchBar>(Rect(0, 0, 320, 44));
    searBar_->setDelegate(weak);
    styleRestaurantSearchBar(*searBar_);
    view()->addSubview(searBar_);

    Banner::currentBanner().showInViewcontroller(selfController(), kAdSlot);

    // The help table starts under the 44-point search bar and is 88 points shorter than the app
    // frame; for a frame 460 tall it spans 372 points.
    const auto frame = kit::Screen::mainScreen().applicationFrame();
    helpTableView_ = std::make_shared<kit::TableView>(
        Rect(frame.origin.x, 44, frame.size.width, frame.size.height - 88), kit::TableViewStyle::Plain);
    helpTableView_->setBackgroundColor(Color::clear());
    helpTableView_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    // The help table shares this data source with the word list; the row count below gives it no
    // rows, so it shows only its header.
    helpTableView_->setDataSource(weak);
    helpTableView_->setDelegate(weak);
    view()->addSubview(helpTableView_);

    // The current city is located here only while alertTimes() is zero.
    auto locator = UserLocationManager::sharedInstance();
    if (locator->alertTimes() == 0) locator->locateCurrentCity();
}

// With no city name the title reads a plain placeholder and the method returns before
// rebuildModules, so no module buttons are built on that appearance.
void MainViewController::viewWillAppear(bool) {
    UserLocationManager::sharedInstance()->loadCurrentCity();
    auto a = app();
    if (!a || a->currentCityName.empty()) {
        titleLab_->setText("城市");
        return;
    }
    titleLab_->setText("[" + a->currentCityName + "站]");
    rebuildModules();
}

void MainViewController::viewDidAppear(bool) {
    kit::Application::shared().setStatusBarHidden(true);
    if (auto* nav = navigationController()) {
        nav->setNavigationBarHidden(true);
        // The bar is hidden and shown again in one step, ending visible.
        nav->setNavigationBarHidden(false);
    }
}

// Both arrays are cleared first, since this runs on every appearance with a city and would
// otherwise pile up buttons; the new layout view replaces the previous table header.
void MainViewController::rebuildModules() {
    cityModuArr_.clear();
    tabBtn_.clear();
    const auto& table = modules();
    for (size_t i = 0; i < table.size(); ++i) {
        auto modular = std::make_shared<Modular>(table[i].imgName, table[i].moduName);
        modular->setHighlightImageName(table[i].highlightImageName);
        cityModuArr_.push_back(std::make_shared<CustUIButton>(modular, static_cast<int>(i)));
    }
    layoutView_ = std::make_shared<kit::View>(Rect(0, 50, 320, 416));
    layoutView_->setBackgroundColor(Color::clear());
    auto weak = weakAs<MainViewController>();
    for (const auto& button : cityModuArr_) {
        const int index = button->index;
        button->setFrame(table[static_cast<size_t>(index)].frame);
        button->setTag(index);
        button->setAccessibilityLabel(button->modular->moduName);
        button->setImage(kit::Image::named(button->modular->imgName), kit::ControlStates::Normal);
        button->setImage(kit::Image::named(button->modular->highlightImageName), kit::ControlStates::Highlighted);
        button->addAction(
            [weak, index] {
                if (auto self = weak.lock()) self->butAction(index);
            },
            kit::ControlEvent::TouchUpInside);
        layoutView_->addSubview(button);
        tabBtn_.push_back(button);
    }
    helpTableView_->setTableHeaderView(layoutView_);
}

// ---- actions

void MainViewController::butAction(int index) {
    // An index outside the table returns before anything is reported or pushed.
    if (index < 0 || index >= static_cast<int>(modules().size())) return;
    searBar_->resignFirstResponder();
    Reporting::sharedInstance()->pushEvent(modules()[static_cast<size_t>(index)].event, "");
    auto* nav = navigationController();
    switch (index) {
        case 0: {
            auto near = std::make_shared<NearViewController>();
            near->setCurrentVouch("0");
            near->setCurrentVouchName("按距离排序");
            if (nav) nav->pushViewController(near, true);
            // Locating starts after the push, once the screen is on the stack.
            near->startToLocateAndSearch();
            break;
        }
        case 1:
            if (nav) nav->pushViewController(std::make_shared<SearchViewController>(), true);
            break;
        case 2:
            if (nav) nav->pushViewController(std::make_shared<FashionFoodViewController>(), true);
            break;
        case 3: {
            auto reviews = std::make_shared<NewZorazReviewViewController>();
            if (systemSevenOrLater()) {
                reviews->setExtendedLayoutIncludesOpaqueBars(false);
                reviews->setEdgesForExtendedLayout(kEdgeLeft | kEdgeBottom | kEdgeRight);
            }
            if (nav) nav->pushViewController(reviews, true);
            // The review screen is given the current city key after it is pushed.
            reviews->setUpWithLocation(cityKey(), true);
            break;
        }
    }
    // Only the tapped button stays highlighted; every other one is cleared.
    for (size_t i = 0; i < tabBtn_.size(); ++i) tabBtn_[i]->setHighlighted(static_cast<int>(i) == index);
}

void MainViewController::titleAction() {
    auto cities = std::make_shared<CityViewController>();
    cities->setOneLocationCity(true);
    cities->setDisplayStyle(1);
    // The city picker is shown modally inside its own navigation controller.
    presentViewController(kit::NavigationController::create(cities), true);
}

void MainViewController::zorazSend() {
    auto& post = ZorazShared::sharedData();
    // The shared post is cleared before its source type is set, so the type survives into the
    // pushed composer.
    post.clear();
    post.setFoodSendSourceType(3);
    if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<SendBlogStyleViewController>(), true);
    Reporting::sharedInstance()->pushEvent(109110, "");
}

void MainViewController::goBack() {
    if (auto* nav = navigationController()) nav->popViewController(false);
}

void MainViewController::blogSendCallBackAndBrowse() {
    kit::Timer::scheduled(kit::Clock::Duration(0.5), false, [](kit::Timer&) {});
}

// ---- search mode

void MainViewController::showWordList() {
    // Any previous list is taken out first so repeated calls don't stack views.
    if (tableView_) tableView_->removeFromSuperview();
    tableView_ = std::make_shared<SearchTableView>(Rect(0, 44, 320, 416));
    tableView_->setBackgroundColor(kBackground);
    auto weak = weakAs<MainViewController>();
    tableView_->setDelegate(weak);
    tableView_->setDataSource(weak);
    view()->addSubview(tableView_);
}

void MainViewController::showCover() {
    // Same for the half-transparent cover.
    if (custScroll_) custScroll_->removeFromSuperview();
    custScroll_ = std::make_shared<CustScrollView>(Rect(0, 44, 320, 416));
    custScroll_->setBackgroundColor(Color::rgba(0, 0, 0, 0.5));
    custScroll_->setSearchTableDelegate(weakAs<MainViewController>());
    view()->addSubview(custScroll_);
}

// Leaves search mode without reloading anything: shows the bar, hides list and cover, drops the
// cancel button and the keyboard.
void MainViewController::tableViewReload() {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, true);
    isSearch_ = false;
    if (tableView_) tableView_->setHidden(true);
    if (custScroll_) custScroll_->setHidden(true);
    searBar_->setShowsCancelButton(false, true);
    searBar_->resignFirstResponder();
}

void MainViewController::searchBarTextDidBeginEditing(kit::SearchBar* bar) {
    bar->textField().setAutocorrectionType(kit::TextAutocorrectionType::No);
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, true);
    showRestaurantCancelButton(*bar);
    // Already searching: the current list stays and stored words are not reread.
    if (isSearch_) return;
    searRecordArr_ = SearchRecordDao().allItems();
    // Stored words open the word list; with none, the cover is shown instead.
    if (!searRecordArr_.empty()) {
        isSearRecord_ = true;
        showWordList();
    } else {
        showCover();
    }
}

void MainViewController::searchBarTextDidChange(kit::SearchBar*, const std::string& text) {
    isSearch_ = true;
    // Each non-empty change asks again from offset 0 for one page.
    if (!text.empty()) {
        searchKeyRequest(SearchReplies::encodeKeyword(text), 0, kPageSize);
        return;
    }
    // Empty text leaves search mode and empties the list.
    tableViewReload();
    searRecordArr_.clear();
    if (tableView_) tableView_->reloadData();
}

void MainViewController::searchBarSearchButtonClicked(kit::SearchBar* bar) {
    const std::string word = bar->text();
    // The platform's search key stays disabled while the bar is empty.
    if (word.empty()) return;
    // Search mode ends before the result list is pushed; the bar is cleared and the word stored
    // afterwards.
    isSearch_ = false;
    tableViewReload();
    openResultList(word);
    bar->setText("");
    SearchRecordDao().insert(word);
}

void MainViewController::searchBarCancelButtonClicked(kit::SearchBar* bar) {
    bar->setText("");
    tableViewReload();
}

void MainViewController::openResultList(const std::string& word) {
    suggestion_words::openResultList(navigationController(), cityKey(), word, kPageSize);
}

// ---- suggestions

void MainViewController::searchKeyRequest(const std::string& encodedKeyword, int from, int length) {
    auto weak = weakAs<MainViewController>();
    suggestions_.start(cityKey(), encodedKeyword, from, length, 30, [weak](kit::HttpRequest& r) {
        if (auto self = weak.lock()) self->requestDone(r);
    });
}

void MainViewController::detachSuggestionRequest() { suggestions_.detach(); }

void MainViewController::requestDone(kit::HttpRequest& request) {
    // When the reply can't be merged, loading stops, search mode ends and the list redraws with
    // what it had.
    if (!suggestion_words::merge(request.responseData(), suggestions_.loadingMore, searRecordArr_)) {
        suggestions_.loadingMore = false;
        isSearch_ = false;
        if (tableView_) tableView_->reloadData();
        return;
    }
    if (!searRecordArr_.empty()) {
        showWordList();
    } else if (!isSearRecord_) {
        showCover();
    }
    suggestions_.loadingMore = false;
}

// ---- word list

int MainViewController::tableViewNumberOfRowsInSection(kit::TableView* tv, int) {
    // One trailing row follows the words: 3 words give 4 rows.
    if (tv != tableView_.get() || searRecordArr_.empty()) return 0;
    return static_cast<int>(searRecordArr_.size()) + 1;
}

double MainViewController::tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) {
    return kWordRowHeight;
}

kit::TableViewCellPtr MainViewController::tableViewCellForRowAtIndexPath(kit::TableView* tv,
                                                                        const kit::IndexPath& ip) {
    const int count = static_cast<int>(searRecordArr_.size());
    const bool last = ip.row >= count;
    // The trailing row becomes the more cell only while searching and when the count is a whole
    // number of pages, e.g. 2 × kPageSize words.
    if (last && isSearch_ && count % kPageSize == 0) return suggestion_words::moreCell(*tv, suggestions_.loadingMore);
    auto cell = tv->dequeueReusableCellWithIdentifier("searRecord");
    if (!cell) {
        cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "searRecord");
        cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
        auto label = std::make_shared<kit::Label>(Rect(10, 0, 310, 44));
        label->setTag(kLabelTag);
        label->setTextColor(kWordGrey);
        label->setBackgroundColor(Color::clear());
        cell->contentView().addSubview(label);
    }
    auto* label = dynamic_cast<kit::Label*>(cell->contentView().viewWithTag(kLabelTag));
    if (last) {
        label->setFont(kit::Font::systemFont(14));
        label->setTextAlignment(kit::TextAlignment::Center);
        // While searching, a trailing row after a partial page is blank; outside search mode it
        // offers to clear the stored words.
        label->setText(isSearch_ ? "" : "清空搜索记录");
    } else {
        label->setFont(kit::Font::systemFont(16));
        label->setTextAlignment(kit::TextAlignment::Left);
        label->setText(searRecordArr_[static_cast<size_t>(ip.row)]);
    }
    return cell;
}

void MainViewController::tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) {
    // Any tap first lets go of a pending suggestion request.
    detachSuggestionRequest();
    const int count = static_cast<int>(searRecordArr_.size());
    // Row count is the trailing row; anything past it is ignored.
    if (count == 0 || ip.row < 0 || ip.row > count) return;
    if (ip.row < count) {
        const std::string word = searRecordArr_[static_cast<size_t>(ip.row)];
        tableViewReload();
        searBar_->setText("");
        openResultList(word);
        SearchRecordDao().insert(word);
        return;
    }
    // Outside search mode the trailing row clears both the stored words and the list.
    if (!isSearch_) {
        searBar_->setText("");
        tableViewReload();
        SearchRecordDao().removeAll();
        searRecordArr_.clear();
        if (tableView_) tableView_->reloadData();
        return;
    }
    // A partial last page means there is nothing more to load.
    if (count % kPageSize != 0) return;
    // The flag is set and the list redrawn before the request, so the more cell shows loading; the
    // next page starts at offset count.
    suggestions_.loadingMore = true;
    if (tableView_) tableView_->reloadData();
    searchKeyRequest(SearchReplies::encodeKeyword(searBar_->text()), count, kPageSize);
}

// Only dragging the word list hides the keyboard and cancel button; search mode itself is kept.
void MainViewController::scrollViewWillBeginDragging(kit::ScrollView* sv) {
    if (sv != tableView_.get()) return;
    searBar_->setShowsCancelButton(false, true);
    searBar_->resignFirstResponder();
}
