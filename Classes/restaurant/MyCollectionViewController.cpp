/*
 * Shows two lists of restaurants, collected and recently viewed, each read from its own store into
 * a vector and drawn by its own table. flag_ picks which vector, table and store every
 * data-source, delegate, alert and action-sheet method works on. The button bar's valueChange
 * switches flag_, hooks this controller to the newly shown table and unhooks the other. Each list
 * is drawn in reverse, so row r shows entry n-1-r. Cell buttons carry that entry index in their
 * tags for the phone and map actions.
 */
#include "Classes/restaurant/MyCollectionViewController.h"

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/restaurant/CollectionCell.h"
#include "Classes/restaurant/FoodStoreDetailController.h"
#include "Classes/restaurant/GoogleMapViewController.h"
#include "Classes/restaurant/KWXMapAnnotationViewController.h"
#include "Classes/restaurant/ShopListViewController.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "Classes/widgets/TitledScreen.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

using namespace kit;

namespace {
// Tag of the label that textCell puts in its cells, so a reused cell can find its label again.
constexpr int kTextTag = 100;
const Color kLine = Color::fromWords(227, 226, 208);
}  // namespace

// Each store starts as a fresh object; setStores can replace either one, and a null store makes
// its list load empty and its clear and delete actions skip the store.
MyCollectionViewController::MyCollectionViewController()
    : collection_(std::make_shared<CollectionDao>()), history_(std::make_shared<BrowsingHistoryDao>()) {
    setTitle(kTitle);
}

MyCollectionViewController::~MyCollectionViewController() = default;

void MyCollectionViewController::setStores(std::shared_ptr<CollectionDao> collection,
                                           std::shared_ptr<BrowsingHistoryDao> history) {
    collection_ = std::move(collection);
    history_ = std::move(history);
}

// The whole vector is replaced on each load, so deletions and clears done elsewhere show up on the
// next load.
void MyCollectionViewController::loadCollection() { restaurants_ = collection_ ? collection_->allItems() : std::vector<RestaurantPtr>{}; }

void MyCollectionViewController::loadBrowsingHistory() {
    historyRestaurants_ = history_ ? history_->allItems() : std::vector<RestaurantPtr>{};
}

void MyCollectionViewController::loadView() {
    const Rect app = Screen::mainScreen().applicationFrame();
    // The root leaves 44 points for the navigation bar.
    auto root = View::make(Rect(0, 0, app.size.width, app.size.height - 44));
    root->setBackgroundColor(Color::fromWords(254, 253, 248));
    setView(root);
    titled_screen::setNavigationBar(*this);
    auto self = sharedAs<MyCollectionViewController>();

    bar_ = std::make_shared<DRNButtonBar>(std::vector<std::string>{"我的收藏", "最近浏览"},
                                          std::static_pointer_cast<DRNButtonBarDelegate>(self), Rect(0, 0, 320, 40));
    bar_->setBackgroundColor(Color::fromWords(254, 253, 248));
    root->addSubview(bar_);

    // Scale times screen width decides the wide mode. For example, scale 2 and width 320 give 640,
    // so the tables drop their separators and each CollectionCell draws its own 0.5-point line at
    // y 89.5, the bottom of its 90-point row.
    const bool retina = Screen::mainScreen().scale() * Screen::mainScreen().bounds().size.width >= 640;
    // Both tables get the same frame below the 40-point button bar and are stacked in one place;
    // only one is visible at a time.
    for (auto* table : {&tableView_, &historyTableview_}) {
        *table = std::make_shared<TableView>(Rect(0, 40, app.size.width, app.size.height - 44 - 40), TableViewStyle::Plain);
        (*table)->setBackgroundColor(Color::clear());
        (*table)->setBackgroundView(View::make((*table)->bounds()));
        // On the wide screen mode the rows draw their own line.
        if (retina) (*table)->setSeparatorStyle(TableViewCellSeparatorStyle::None);
        else (*table)->setSeparatorColor(kLine);
        root->addSubview(*table);
    }
    // Only the collection table is hooked up at first; the history table stays hidden and unhooked
    // until valueChange shows it.
    tableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    historyTableview_->setHidden(true);
    loadCollection();
    loadBrowsingHistory();
    updateRightItem();
}

// Reloads both lists from the stores on every appearance, so changes made on pushed screens, such
// as the detail page, are shown on return.
void MyCollectionViewController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    loadCollection();
    loadBrowsingHistory();
    tableView_->reloadData();
    historyTableview_->reloadData();
    updateRightItem();
}

void MyCollectionViewController::setRightItem(const char* title) {
    // The button holds only a weak reference, so it does not keep the controller alive, and a tap
    // after the controller is gone does nothing.
    std::weak_ptr<MyCollectionViewController> weak = sharedAs<MyCollectionViewController>();
    navigationItem().setRightBarButtonItem(MyBarButtonItem::navRightBarButtonItemWithTitle(std::string(title), [weak] {
        if (auto s = weak.lock()) s->guanli();
    }));
}

void MyCollectionViewController::updateRightItem() {
    // With an empty list there is nothing to manage, so the button is removed; otherwise it reads
    // "完成" while editing and "管理" when not.
    if (shown().empty()) navigationItem().setRightBarButtonItem(nullptr);
    else setRightItem(isEditing_ ? "完成" : "管理");
}

void MyCollectionViewController::guanli() {
    isEditing_ = !isEditing_;
    shownTable()->setEditing(isEditing_, true);
    // The reload is needed because the row count changes with editing: the clear row is left out
    // while editing.
    shownTable()->reloadData();
    updateRightItem();
}

// --- table ---

int MyCollectionViewController::tableViewNumberOfRowsInSection(TableView*, int) {
    // For example, 3 restaurants give 4 rows when not editing (the last is the clear row) and 3
    // while editing. An empty list gives 1 row when not editing, the "none" text cell.
    const int n = int(shown().size());
    return isEditing_ ? n : n + 1;
}

double MyCollectionViewController::tableViewHeightForRowAtIndexPath(TableView*, const IndexPath& ip) {
    // Restaurant rows are 90 points high. The clear row and the "none" row, whose row index is
    // never below the count, are 40.
    return size_t(ip.row) < shown().size() ? 90 : 40;
}

TableViewCellPtr MyCollectionViewController::textCell(TableView* tv, const char* id, const std::string& text) {
    auto cell = tv->dequeueReusableCellWithIdentifier(id);
    // A reused cell without the tagged label is thrown away and built anew below.
    Label* label = cell ? dynamic_cast<Label*>(cell->contentView().viewWithTag(kTextTag)) : nullptr;
    if (!cell || !label) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, id);
        cell->setBackgroundColor(Color::clear());
        auto l = std::make_shared<Label>(Rect(10, 0, 300, 44));
        l->setTag(kTextTag);
        l->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        l->setFont(Font::boldSystemFont(15));
        l->setBackgroundColor(Color::clear());
        l->setTextAlignment(TextAlignment::Center);
        cell->contentView().addSubview(l);
        label = l.get();
    }
    label->setText(text);
    return cell;
}

TableViewCellPtr MyCollectionViewController::tableViewCellForRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    const auto& list = shown();
    const size_t n = list.size();
    // With no restaurants, the single row says the list is empty.
    if (n == 0) return textCell(tv, "none", flag_ == 0 ? "暂时没有收藏" : "暂时没有浏览记录");
    // The row past the last restaurant is the clear row; selecting it asks before clearing.
    if (size_t(ip.row) >= n) return textCell(tv, "more", flag_ == 0 ? "清空我的收藏" : "清空最近浏览记录");
    auto cell = std::dynamic_pointer_cast<CollectionCell>(tv->dequeueReusableCellWithIdentifier("s"));
    if (!cell) {
        cell = CollectionCell::create("s");
        cell->setBackgroundColor(Color::clear());
        if (Screen::mainScreen().scale() * Screen::mainScreen().bounds().size.width >= 640) {
            auto line = View::make(Rect(0, 89.5, 320, 0.5));
            line->setBackgroundColor(kLine);
            cell->contentView().addSubview(line);
        }
        auto selected = View::make(cell->bounds());
        selected->setBackgroundColor(Color::fromWords(246, 243, 233));
        cell->setSelectedBackgroundView(selected);
        std::weak_ptr<MyCollectionViewController> weak = sharedAs<MyCollectionViewController>();
        cell->dialBtn()->addTarget(
            [weak](Control& c, ControlEvents) {
                if (auto s = weak.lock()) s->phoneAction(c.tag());
            },
            ControlEvent::TouchUpInside);
        cell->addBtn()->addTarget(
            [weak](Control& c, ControlEvents) {
                if (auto s = weak.lock()) s->addressAction(c.tag());
            },
            ControlEvent::TouchUpInside);
    }
    // Reverse mapping. With n = 5, row 0 shows entry 4 and row 4 shows entry 0.
    const size_t e = n - 1 - size_t(ip.row);
    const Restaurant& r = *list[e];
    cell->name()->setText(r.title.value_or(""));
    cell->average()->setText(r.average && !r.average->empty() ? "人均:" + *r.average : "");
    cell->dish()->setText(r.dish.value_or(""));
    cell->area()->setText(r.area.value_or(""));
    ShopListViewController::showMarks(*cell, r);
    // The collection rows carry no drinks badge.
    cell->pepsi()->setImage(nullptr);
    // A zero-size frame takes the badge out of the cell's layout as well as hiding its picture.
    cell->pepsi()->setFrame(Rect(cell->pepsi()->frame().origin, Size()));
    cell->dialBtn()->setHidden(!r.tel || r.tel->empty());
    cell->addBtn()->setHidden(!r.location || r.location->empty());
    // The tags carry the entry index, not the row, so phoneAction and showMap index the vector
    // directly.
    cell->dialBtn()->setTag(int(e));
    cell->addBtn()->setTag(int(e));
    cell->setNeedsLayout();
    return cell;
}

void MyCollectionViewController::tableViewDidSelectRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    tv->deselectRowAtIndexPath(ip, true);
    const size_t n = shown().size();
    // Tapping the "none" row does nothing.
    if (n == 0) return;
    if (size_t(ip.row) < n) {
        auto detail = FoodStoreDetailController::create();
        detail->setModel(shown()[n - 1 - size_t(ip.row)]);
        if (auto* nav = navigationController()) nav->pushViewController(detail, true);
        return;
    }
    // Any row at or past n is the clear row; its choice comes back in
    // alertViewClickedButtonAtIndex.
    AlertView::create("", flag_ == 0 ? "是否清空全部收藏?" : "是否清空全部浏览记录?",
                      std::static_pointer_cast<AlertViewDelegate>(sharedAs<MyCollectionViewController>()),
                      std::string("取消"), {"确定"})
        ->show();
}

void MyCollectionViewController::alertViewClickedButtonAtIndex(AlertView*, int index) {
    // Only index 1 clears; any other index leaves the store and the list as they are.
    if (index != 1) return;
    if (flag_ == 0) {
        if (collection_) collection_->removeAll();
    } else if (history_) {
        history_->removeAll();
    }
    // The shown vector is emptied even when the store is null.
    shown().clear();
    shownTable()->reloadData();
    navigationItem().setRightBarButtonItem(nullptr);
}

bool MyCollectionViewController::tableViewCanEditRowAtIndexPath(TableView*, const IndexPath& ip) {
    return isEditing_ && size_t(ip.row) < shown().size();
}

TableViewCellEditingStyle MyCollectionViewController::tableViewEditingStyleForRowAtIndexPath(TableView* tv,
                                                                                             const IndexPath& ip) {
    return tableViewCanEditRowAtIndexPath(tv, ip) ? TableViewCellEditingStyle::Delete : TableViewCellEditingStyle::None;
}

void MyCollectionViewController::tableViewCommitEditingStyle(TableView* tv, TableViewCellEditingStyle style,
                                                             const IndexPath& ip) {
    auto& list = shown();
    // Rows past the list, such as the clear row, are never deleted.
    if (style != TableViewCellEditingStyle::Delete || size_t(ip.row) >= list.size()) return;
    const size_t e = list.size() - 1 - size_t(ip.row);
    const std::string id = list[e]->shopID.value_or("");
    // The row leaves only when the store let it go.
    const bool removed = flag_ == 0 ? (collection_ && collection_->removeCollection(id))
                                    : (history_ && history_->removeBrowsingHistory(id));
    // A failing or missing store leaves both the list and the table unchanged.
    if (!removed) return;
    list.erase(list.begin() + long(e));
    // When the last row goes, editing ends so the table returns to the "none" row.
    if (list.empty() && isEditing_) {
        isEditing_ = false;
        tv->setEditing(false, true);
    }
    tv->reloadData();
    updateRightItem();
}

void MyCollectionViewController::valueChange(DRNButtonBar* bar) {
    // Editing is cleared on the old table before flag_ changes, since shownTable() still points at
    // it at this step.
    isEditing_ = false;
    shownTable()->setEditing(false, false);
    // Any index other than 1 is treated as the collection tab.
    const int index = bar->selectedIndex() == 1 ? 1 : 0;
    auto self = sharedAs<MyCollectionViewController>();
    auto& from = index == 1 ? tableView_ : historyTableview_;
    auto& to = index == 1 ? historyTableview_ : tableView_;
    flag_ = index;
    from->setHidden(true);
    // The hidden table is unhooked so only the visible table asks this controller for rows and
    // sends it taps.
    from->setDelegate({});
    from->setDataSource({});
    to->setHidden(false);
    to->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    to->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    // The statistics event is sent only when switching to the history tab.
    if (index == 1) Reporting::sharedInstance()->pushEvent(109099, "");
    to->reloadData();
    updateRightItem();
}

void MyCollectionViewController::phoneAction(int entry) {
    auto& list = shown();
    // entry comes from a button tag; an index beyond the list, which can happen if the list
    // changed since the cell was drawn, is ignored.
    if (entry < 0 || size_t(entry) >= list.size()) return;
    auto sheet = std::make_shared<ActionSheet>("电话:" + list[size_t(entry)]->tel.value_or(""),
                                               std::static_pointer_cast<ActionSheetDelegate>(
                                                   sharedAs<MyCollectionViewController>()),
                                               std::string("取消"), std::string("确定"));
    // The sheet's tag carries the entry on to actionSheetClickedButtonAtIndex.
    sheet->setTag(entry);
    sheet->setActionSheetStyle(ActionSheetStyle::BlackTranslucent);
    if (auto* nav = navigationController()) sheet->showInView(nav->view().get());
    else sheet->showInView(view().get());
}

void MyCollectionViewController::actionSheetClickedButtonAtIndex(ActionSheet* sheet, int index) {
    // Only button 0, titled "确定", dials.
    if (index != 0 || !sheet) return;
    auto& list = shown();
    if (sheet->tag() < 0 || size_t(sheet->tag()) >= list.size()) return;
    // No dial is made when dialURL gives no URL for the number.
    if (auto url = KWXMapAnnotationViewController::dialURL(list[size_t(sheet->tag())]->tel.value_or("")))
        Application::shared().openURL(*url);
}

void MyCollectionViewController::addressAction(int entry) { showMap(entry); }

void MyCollectionViewController::showMap(int entry) {
    auto& list = shown();
    if (entry < 0 || size_t(entry) >= list.size()) return;
    const Restaurant& r = *list[size_t(entry)];
    const std::string location = r.location.value_or("");
    // An empty location shows an alert; a location without a comma returns below with no message.
    if (location.empty()) {
        AlertView::create("温馨提示", "暂时无法显示该餐厅地图！", {}, std::string("确　定"))->show();
        return;
    }
    // location is read as "latitude,longitude". For example, "39.9,116.4" gives "39.9" and
    // "116.4", and "39.9,116.4,x" also gives "116.4" because the text after a second comma is
    // dropped.
    const size_t comma = location.find(',');
    if (comma == std::string::npos) return;
    auto map = std::make_shared<GoogleMapViewController>();
    map->setLatitude(location.substr(0, comma));
    const size_t next = location.find(',', comma + 1);
    map->setLongitude(location.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1));
    map->setResID(r.shopID.value_or(""));
    map->setTitle(r.title.value_or(""));
    map->setHidesBottomBarWhenPushed(true);
    if (auto* nav = navigationController()) nav->pushViewController(map, true);
}
