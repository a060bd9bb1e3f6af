/*
 * Runs the add-restaurant form. loadView builds the bar buttons, the name and address fields, and
 * a one-tab selector that opens an action sheet. The sheet holds a two-column picker of districts
 * and their business areas, read from the app database's location table. addRes checks the name
 * and sends one request with the values in its query, allowing only one at a time. It disables the
 * bar buttons and shows a spinner until requestFinished or requestFailed runs. Closing the success
 * alert ends the flow: in mode 1 the host's delegate receives the typed name and the navigation is
 * dismissed; otherwise the screen is popped.
 */
#include "Classes/restaurant/AddRestaurantViewController.h"

#include "Classes/base/AppState.h"
#include "Classes/base/ShellXml.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Settings.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Screen.h"

using namespace kit;

namespace {

// Shows a one-button alert with an empty message; the delegate is optional.
void alert(const std::string& title, std::weak_ptr<AlertViewDelegate> delegate = {}) {
    AlertView::create(title, "", std::move(delegate), std::string("确定"))->show();
}

}  // namespace

AddRestaurantViewController::AddRestaurantViewController() { setTitle(kTitle); }

AddRestaurantViewController::AddRestaurantViewController(int mode, std::weak_ptr<RestaurantPickerHost> callbackObj)
    : addMode(mode), callbackObj_(std::move(callbackObj)) {
    setTitle(kTitle);
}

AddRestaurantViewController::~AddRestaurantViewController() {
    // A submit still in flight is cancelled when the screen goes away.
    if (commitRequest_) {
        commitRequest_->clearDelegates();
        commitRequest_->cancel();
    }
}

TextField* AddRestaurantViewController::field(int tag) const {
    // Returns null before the view is loaded, so a lookup never builds the view. A tag that
    // matches no TextField also gives null.
    return isViewLoaded() ? dynamic_cast<TextField*>(const_cast<AddRestaurantViewController*>(this)->view()->viewWithTag(tag))
                          : nullptr;
}

void AddRestaurantViewController::setResTitle(std::string title) {
    resTitle = std::move(title);
    // view() builds the view if needed so the name field exists to take the title. loadView also
    // copies resTitle in, which covers the case where the view is built by this call.
    view();
    if (auto* f = field(kNameTag)) f->setText(resTitle);
}

void AddRestaurantViewController::loadView() {
    // The later callbacks capture only weak references, so the bar buttons and the HUD do not keep
    // the screen alive.
    auto self = sharedAs<AddRestaurantViewController>();
    std::weak_ptr<AddRestaurantViewController> weak = self;
    navigationItem().setTitleView(MyBarButtonItem::titleView(std::string(kTitle)));
    leftItem_ = MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        auto s = weak.lock();
        if (s && s->navigationController()) s->navigationController()->popViewController(true);
    });
    rightItem_ = MyBarButtonItem::navRightBarButtonItemWithTitle(std::string("提交"), [weak] {
        if (auto s = weak.lock()) s->addRes();
    });
    navigationItem().setLeftBarButtonItem(leftItem_);
    navigationItem().setRightBarButtonItem(rightItem_);

    const Rect app = Screen::mainScreen().applicationFrame();
    auto root = View::make(Rect(0, 0, app.size.width, app.size.height - 44));
    root->setBackgroundColor(Color::fromWords(254, 253, 248));
    setView(root);

    auto appDelegate = AppState::shared();
    const std::string city = appDelegate ? appDelegate->currentCity : std::string();
    // Row 0 is the whole city and carries the city code as its id. The database rows follow it
    // only when a database is open.
    districtArray = {PickItem::withNameAndId("全部地区", city)};
    if (appDelegate && appDelegate->db) {
        for (auto& item : TbLocationDao(appDelegate->db).pickerItems(city)) districtArray.push_back(std::move(item));
    }
    // The tab starts on the whole-city row, so a submit made without opening the picker sends the
    // city as location_id.
    selectItem = districtArray.front();

    tabview_ = KWXTabView::createWithMarginLeft(Rect(75, 75, 230, 30), 0, 0);
    tabview_->setBackgroundColor(Color::clear());
    tabview_->setDataSource(std::static_pointer_cast<KWXTabViewDataSource>(self));
    tabview_->setViewDelegate(std::static_pointer_cast<KWXTabViewDelegate>(self));
    tabview_->setNumberOfTabs(1, 0);
    root->addSubview(tabview_);

    int y = 25;
    // The three labels sit 55 points apart, at y 25, 80 and 135. The two fields sit at 20 and 130,
    // beside the first and third labels, and the tab view at 75 fills the middle row.
    for (const char* text : {"餐厅名:", "商    区:", "地    址:"}) {
        auto label = std::make_shared<Label>(Rect(10, y, 60, 20));
        label->setText(text);
        label->setFont(Font::systemFont(16));
        label->setTextColor(Color::gray(0.4));
        label->setBackgroundColor(Color::clear());
        root->addSubview(label);
        y += 55;
    }
    const std::pair<int, const char*> fields[] = {{kNameTag, "请输入餐厅名称"}, {kAddressTag, "请输入该餐厅地址"}};
    for (const auto& [tag, placeholder] : fields) {
        const double fy = tag == kNameTag ? 20 : 130;
        auto bg = std::make_shared<ImageView>(Rect(75, fy, 240, 30));
        bg->setImage(stretchableImage(Image::named("tab.png"), 5, 0));
        root->addSubview(bg);
        auto f = std::make_shared<TextField>(Rect(80, fy, 235, 30));
        f->setTag(tag);
        f->setPlaceholder(placeholder);
        f->setFont(Font::systemFont(14));
        f->setContentVerticalAlignment(Control::VerticalAlignment::Center);
        f->setReturnKeyType(ReturnKeyType::Done);
        f->setDelegate(std::static_pointer_cast<TextFieldDelegate>(self));
        root->addSubview(f);
    }
    if (auto* name = field(kNameTag)) name->setText(resTitle);
}

void AddRestaurantViewController::tabViewItemForIndex(KWXTabView* tv, int index) {
    tv->setTabTitle(selectItem ? selectItem->itemName : std::string(), Font::systemFont(13), Color::black(),
                    TextAlignment::Left, LineBreakMode::TailTruncation, stretchableImage(Image::named("tab.png"), 2, 2),
                    235, 31, index);
}

void AddRestaurantViewController::tabViewDidSelected(KWXTabView*, int) {
    auto self = sharedAs<AddRestaurantViewController>();
    // The sheet is taller from system version 7.0, and the picker takes at most 216 points of its
    // height.
    const double height = Device::systemVersionNumber() >= 7.0 ? 342 : 284;
    vsheet_ = QueltActionSheet::create(height, "");
    vsheet_->setQueltDelegate(std::static_pointer_cast<queltActionSheetDelegate>(self));
    picker_ = std::make_shared<PickerView>(Rect(0, 0, 320, std::min(216.0, vsheet_->view()->bounds().size.height)));
    picker_->setShowsSelectionIndicator(true);
    picker_->setDataSource(std::static_pointer_cast<PickerViewDataSource>(self));
    picker_->setDelegate(std::static_pointer_cast<PickerViewDelegate>(self));
    vsheet_->view()->addSubview(picker_);
    // Restores the earlier choices. The indexes are range-checked because areaArray may be empty.
    if (districtSelectedIndex >= 0 && size_t(districtSelectedIndex) < districtArray.size())
        picker_->selectRow(districtSelectedIndex, 0, false);
    if (areaSelectedIndex >= 0 && size_t(areaSelectedIndex) < areaArray.size()) picker_->selectRow(areaSelectedIndex, 1, false);
    if (auto* nav = navigationController()) vsheet_->showInView(nav->view().get());
    else vsheet_->showInView(view().get());
}

int AddRestaurantViewController::pickerViewNumberOfRowsInComponent(PickerView*, int component) {
    return int(component == 0 ? districtArray.size() : areaArray.size());
}

std::optional<std::string> AddRestaurantViewController::pickerViewTitleForRow(PickerView*, int row, int component) {
    const auto& rows = component == 0 ? districtArray : areaArray;
    if (row < 0 || size_t(row) >= rows.size()) return std::nullopt;
    return rows[size_t(row)].itemName;
}

void AddRestaurantViewController::pickerViewDidSelectRow(PickerView* picker, int row, int component) {
    // Picking in the second column only records the index; selectItem is decided when the sheet
    // closes.
    if (row < 0) return;
    if (component == 1) {
        areaSelectedIndex = row;
        return;
    }
    districtSelectedIndex = row;
    areaArray.clear();
    areaSelectedIndex = -1;
    // Only district ids of ten or more characters load business areas. Shorter ids leave the
    // second column empty and areaSelectedIndex at -1.
    if (size_t(row) < districtArray.size() && districtArray[size_t(row)].itemId.size() >= 10) {
        const PickItem district = districtArray[size_t(row)];
        // Area row 0 repeats the district's id, so choosing it means the whole district.
        areaArray.push_back(PickItem::withNameAndId("全部商区", district.itemId));
        auto app = AppState::shared();
        if (app && app->db) {
            for (auto& item : TbLocationDao(app->db).pickerItems(district.itemId)) areaArray.push_back(std::move(item));
        }
        areaSelectedIndex = 0;
        // Reloading before selectRow lets the picker see the new area rows it is asked to select.
        picker->reloadAllComponents();
        picker->selectRow(0, 1, true);
    }
    picker->reloadAllComponents();
}

void AddRestaurantViewController::queltActionSheetDismiss() {
    // Area index 0 is the all-areas row, so it falls through to the district row. For example,
    // district 3 with area 0 gives districtArray[3], while area 2 gives areaArray[2]. With no
    // valid index, selectItem is cleared.
    if (!areaArray.empty() && areaSelectedIndex >= 1 && size_t(areaSelectedIndex) < areaArray.size())
        selectItem = areaArray[size_t(areaSelectedIndex)];
    else if (districtSelectedIndex >= 0 && size_t(districtSelectedIndex) < districtArray.size())
        selectItem = districtArray[size_t(districtSelectedIndex)];
    else
        selectItem.reset();
    if (tabview_) tabview_->updateTabs();
}

bool AddRestaurantViewController::textFieldShouldReturn(TextField* f) {
    f->resignFirstResponder();
    return true;
}

void AddRestaurantViewController::setBarItemsEnabled(bool on) {
    for (const auto& item : {leftItem_, rightItem_}) {
        if (item) item->setButtonEnabled(on);
    }
}

void AddRestaurantViewController::addRes() {
    // A second tap while a submit is running does nothing.
    if (commitRequest_) return;
    const std::string name = field(kNameTag) ? field(kNameTag)->text() : std::string();
    const std::string address = field(kAddressTag) ? field(kAddressTag)->text() : std::string();
    const std::string locationId = selectItem ? selectItem->itemId : std::string();
    if (name.empty()) {
        alert("请输入餐厅名字");
        return;
    }
    // Names and addresses are the user's words: debug level only.
    Log::debug("提交" + locationId + "+" + name + "+" + address);
    url::QueryBuilder q;
    q.add("res_name", name).add("location_id", locationId).add("address", address);
    // A value that cannot be sent would be left out of the query: nothing goes.
    if (!q.ok()) {
        alert("餐厅名字或地址里有无法发送的字符");
        return;
    }
    // The address uses the cellular API host from settings, with the three values appended as a
    // query.
    const std::string base = "http://" + Settings::shared().get(Settings::kApiHostCellular) +
                             "/dedide/dodoziva/API/tam_sel/restaurant/add.php";
    commitRequest_ = HttpRequest::create(q.appendTo(base));
    commitRequest_->setTimeOutSeconds(60);
    std::weak_ptr<AddRestaurantViewController> weak = sharedAs<AddRestaurantViewController>();
    commitRequest_->setCompletionCallback([weak](HttpRequest& r) {
        if (auto s = weak.lock()) s->requestFinished(r);
    });
    commitRequest_->setFailedCallback([weak](HttpRequest&) {
        if (auto s = weak.lock()) s->requestFailed();
    });
    commitRequest_->startAsynchronous();
    // Both bar buttons stay disabled until a reply or failure arrives, so the user can neither
    // leave nor resubmit mid-request.
    setBarItemsEnabled(false);
    activity_ = ProgressHUD::showHUDAddedTo(view(), true);
    activity_->setMode(ProgressHUDMode::Indeterminate);
    std::weak_ptr<ProgressHUD> weakHud = activity_;
    // The hidden callback clears activity_ only while it still holds this HUD, so a newer HUD from
    // a later submit is not dropped.
    activity_->setHudWasHidden([weak, weakHud] {
        auto s = weak.lock();
        if (s && s->activity_ == weakHud.lock()) s->activity_.reset();
    });
}

void AddRestaurantViewController::hideOverlay() {
    if (activity_) activity_->hide(true);
}

void AddRestaurantViewController::requestFinished(HttpRequest& r) {
    // keep holds the request alive while its own completion callback runs. commitRequest_ is reset
    // first so that another submit is allowed.
    auto keep = commitRequest_;
    commitRequest_.reset();
    hideOverlay();
    auto doc = ShellXml::parse(r.responseString());
    // A reply that cannot be parsed is reported as a network problem, and the buttons are enabled
    // again.
    if (!doc) {
        alert("网络堵车，请稍后再试!");
        setBarItemsEnabled(true);
        return;
    }
    // Result "0000" is success. The buttons stay disabled, and the success alert's button leads
    // off the screen.
    if (doc->root().childText("result") == "0000") {
        successAlert_ = AlertView::create("您添加的餐厅已提交审核！", "",
                                          std::static_pointer_cast<AlertViewDelegate>(sharedAs<AddRestaurantViewController>()),
                                          std::string("确定"));
        successAlert_->show();
        return;
    }
    // Any other result only re-enables the buttons, with no alert.
    setBarItemsEnabled(true);
}

void AddRestaurantViewController::requestFailed() {
    commitRequest_.reset();
    hideOverlay();
    alert("网络请求失败!");
    setBarItemsEnabled(true);
}

void AddRestaurantViewController::alertViewClickedButtonAtIndex(AlertView* alertView, int) {
    // Only the success alert leads on; alerts shown through alert() have no delegate, and this
    // check ignores any other alert.
    if (!successAlert_ || alertView != successAlert_.get()) return;
    successAlert_.reset();
    auto* nav = navigationController();
    if (addMode == 1) {
        if (auto host = callbackObj_.lock()) {
            if (auto delegate = host->pickDelegate()) {
                // A new record with shopID "0" and the typed name stands for the restaurant that
                // is not yet in the catalogue.
                auto r = Restaurant::create();
                r->shopID = "0";
                r->title = field(kNameTag) ? field(kNameTag)->text() : std::string();
                delegate->searNearFoodStoreWithRestaurant(r);
            }
        }
        // In mode 1 the form is dismissed, without animation, by whatever presented its navigation
        // controller, or the screen itself when there is none.
        auto presenter = nav ? nav->presentingViewController() : presentingViewController();
        if (presenter) presenter->dismissViewController(false);
        return;
    }
    if (nav) nav->popViewController(true);
}
