/*
 * Builds the five-row screen where each outside network, and the own community, is bound or
 * unbound. Each cell is drawn by ShareAccountBinder::layRow with a state text and an arrow, and a
 * tap hands the row to the binder. The binder's replies come back through alerts to this
 * controller. viewDidLoad creates binder_, and its callback reloads the table whenever a binding
 * changes. tapRow and the alert handler use binder_ without checking it, so both need viewDidLoad
 * to have run; stateText checks for it and reports unbound when it is missing.
 */
#include "Classes/posting/ShareViewController.h"

#include "Classes/base/VexaUtils.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

namespace {

// Every caller here tests for kVexa before calling, so the default arm is reached by kQZone.
OutsideNetwork networkOf(ShareViewController::Row row) {
    switch (row) {
        case ShareViewController::kDevo: return OutsideNetwork::Devo;
        case ShareViewController::kTencent: return OutsideNetwork::Tencent;
        case ShareViewController::kRenren: return OutsideNetwork::Renren;
        default: return OutsideNetwork::QZone;
    }
}

// Both cell types have same-named icon and typeOfShare members but no common base that declares
// them, so this template lays them out for either type.
template <typename Cell>
void layCellOutlets(Cell& cell) {
    cell.icon = std::make_shared<kit::ImageView>(kit::Rect(5, 6, 32, 32));
    cell.typeOfShare = std::make_shared<kit::Label>(kit::Rect(42, 9, 150, 25));
    cell.contentView().addSubview(cell.icon);
    cell.contentView().addSubview(cell.typeOfShare);
}

}  // namespace

ShareConfigCell1::ShareConfigCell1(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    layCellOutlets(*this);
    clickToShare = kit::Button::withType(kit::ButtonType::Custom, kit::Rect(230, 7, 80, 30));
    contentView().addSubview(clickToShare);
}

ShareConfigCell2::ShareConfigCell2(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    layCellOutlets(*this);
    clickToBind = kit::Button::withType(kit::ButtonType::Custom, kit::Rect(230, 7, 80, 30));
    contentView().addSubview(clickToBind);
}

// Display names in Row order, exposed through items().
ShareViewController::ShareViewController() {
    items_ = {"新浪微博", "腾讯微博", "VEXA微博", "人人网", "QQ空间"};
}

void ShareViewController::viewDidLoad() {
    // The binder callback and the back button capture only a weak pointer, so neither keeps the
    // controller alive.
    std::weak_ptr<kit::ViewController> weak = selfController();
    // The callback ignores which network changed and reloads the whole table. It checks tableView
    // because the binder exists before the table is built a few lines below.
    binder_ = ShareAccountBinder::create(weak, [weak](OutsideNetwork) {
        if (auto self = std::static_pointer_cast<ShareViewController>(weak.lock()); self && self->tableView)
            self->tableView->reloadData();
    });
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto self = weak.lock())
            if (auto* nav = self->navigationController()) nav->popViewController(true);
    }));
    const kit::Rect app = kit::Screen::mainScreen().applicationFrame();
    view()->setBackgroundColor(kit::Color::fromWords(254, 253, 248));
    tableView = kit::View::make<kit::TableView>(kit::Rect{0, 0, app.size.width, app.size.height - 88},
                                                kit::TableViewStyle::Grouped);
    tableView->setBackgroundColor(kit::Color::clear());
    tableView->setBackgroundView(std::make_shared<kit::View>());
    // The table takes its data source and delegate as shared pointers, so the controller's own
    // shared pointer is recovered from the weak one and cast to each role.
    auto self = std::static_pointer_cast<ShareViewController>(weak.lock());
    tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    view()->addSubview(tableView);
}

// Reloading on every appearance refreshes each row's state text, including after a login or
// binding made on another screen.
void ShareViewController::viewWillAppear(bool) {
    if (tableView) tableView->reloadData();
}

// The own-community row counts as bound when a non-empty login id is stored. For any other row,
// the binder reloads that network's stored info first, so the answer reflects the latest state.
// Example: kTencent with info.on true gives "已绑定". Without a binder, every non-own row gives
// "未绑定".
std::string ShareViewController::stateText(Row row) {
    bool bound = false;
    if (row == kVexa) {
        bound = !VexaUtils::loginId().value_or("").empty();
    } else if (binder_) {
        binder_->reload(networkOf(row));
        bound = binder_->info(networkOf(row)).on;
    }
    return bound ? "已绑定" : "未绑定";
}

kit::TableViewCellPtr ShareViewController::tableViewCellForRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) {
    // The row index is cast straight to Row. This relies on the table asking for only the five
    // rows from tableViewNumberOfRowsInSection, which match the enum's five values.
    const Row row = static_cast<Row>(ip.row);
    const double width = tv->bounds().width();
    // A new cell is made for each request with no reuse, so layRow always draws into an empty
    // content view.
    auto cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "Cell");
    cell->setBackgroundColor(kit::Color::clear());
    // The own row passes no network. The state label is placed relative to the table width and
    // tagged kStateLabelTag so it can be found again by tag.
    ShareAccountBinder::layRow(cell->contentView(), row == kVexa ? std::nullopt : std::optional(networkOf(row)), 5,
                               stateText(row), width - 120, kStateLabelTag);
    auto arrow = kit::View::make<kit::ImageView>(kit::Rect{width - 38, 15, 13, 13});
    arrow->setImage(kit::Image::named("cellRight.png"));
    cell->contentView().addSubview(arrow);
    return cell;
}

void ShareViewController::tableViewDidSelectRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) {
    tv->deselectRowAtIndexPath(ip, true);
    // The range check keeps the cast inside the enum's five values.
    if (ip.row >= 0 && ip.row < 5) tapRow(static_cast<Row>(ip.row));
}

void ShareViewController::tapRow(Row row) {
    binder_->tapRow(row == kVexa ? std::nullopt : std::optional(networkOf(row)),
                    std::static_pointer_cast<kit::AlertViewDelegate>(sharedAs<ShareViewController>()));
}

void ShareViewController::alertViewClickedButtonAtIndex(kit::AlertView* alert, int index) {
    // The binder interprets the tapped alert button and calls back to reload the table when the
    // answer changes a binding.
    binder_->answerAlert(alert, index, [this] { tableView->reloadData(); });
}
