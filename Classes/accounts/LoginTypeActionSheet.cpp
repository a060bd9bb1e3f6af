/*
 * Builds the login-type sheet in a single factory call. It pads the action sheet with blank
 * buttons until it reaches the wanted height, lays a toolbar over the top 44 points and a grouped
 * table beneath it, and makes the sheet the table's data source and delegate. The table lists
 * items_. Selecting a row dismisses the sheet and then passes the row to the delegate. The
 * toolbar's cancel and done buttons only dismiss, reporting no row.
 */
#include "Classes/accounts/LoginTypeActionSheet.h"

#include "Classes/widgets/QueltActionSheet.h"
#include "kit/ui/Bars.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Label.h"

using namespace kit;

std::shared_ptr<LoginTypeActionSheet> LoginTypeActionSheet::initWithHeight(double height,
                                                                           const std::string& sheetTitle) {
    auto sheet = std::make_shared<LoginTypeActionSheet>();
    // The one-space titles only reserve height: blankButtonCount turns the wanted height into a
    // number of buttons.
    for (int i = 0, n = QueltActionSheet::blankButtonCount(height); i < n; ++i) sheet->addButtonWithTitle(" ");

    // Toolbar actions capture a weak pointer because the sheet owns the toolbar; a strong capture
    // would keep the sheet alive through its own buttons.
    std::weak_ptr<LoginTypeActionSheet> weak = sheet;
    sheet->toolBar_ = std::make_shared<Toolbar>(Rect(0, 0, 320, 44));
    sheet->toolBar_->setBarStyle(BarStyle::Black);
    sheet->toolBar_->setItems({BarButtonItem::withTitle("取消", BarButtonItemStyle::Bordered,
                                                        [weak](BarButtonItem&) {
                                                            if (auto s = weak.lock()) s->docancel();
                                                        }),
                               BarButtonItem::flexibleSpace(),
                               BarButtonItem::withTitle(sheetTitle, BarButtonItemStyle::Plain),
                               BarButtonItem::flexibleSpace(),
                               BarButtonItem::withTitle("确定", BarButtonItemStyle::Bordered, [weak](BarButtonItem&) {
                                   if (auto s = weak.lock()) s->done();
                               })});
    sheet->addSubview(sheet->toolBar_);

    // The table fills what the toolbar leaves. For a height of 284 it is 240 points tall, starting
    // at y 44.
    sheet->tableView_ = std::make_shared<TableView>(Rect(0, 44, 320, height - 44), TableViewStyle::Grouped);
    sheet->tableView_->setSeparatorColor(Color::fromWords(11, 48, 64));
    sheet->tableView_->setBackgroundColor(Color::fromWords(254, 253, 248));
    sheet->tableView_->setBackgroundView(View::make(Rect()));
    // The table gets weak references to the sheet, for the same reason as the toolbar actions.
    sheet->tableView_->setDataSource(std::weak_ptr<TableViewDataSource>(sheet));
    sheet->tableView_->setDelegate(std::weak_ptr<TableViewDelegate>(sheet));
    sheet->addSubview(sheet->tableView_);
    return sheet;
}

TableViewCellPtr LoginTypeActionSheet::tableViewCellForRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    auto cell = tv->dequeueReusableCellWithIdentifier("loginType");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "loginType");
    cell->setBackgroundColor(Color::white());
    auto& label = cell->textLabel();
    label.setFont(Font::systemFont(16));
    label.setTextColor(Color::fromWords(102, 102, 102));
    label.setBackgroundColor(Color::clear());
    // A row past the end of items_ gets an empty title rather than reading out of range.
    label.setText(ip.row < int(items_.size()) ? items_[ip.row] : std::string());
    return cell;
}

void LoginTypeActionSheet::tableViewDidSelectRowAtIndexPath(TableView*, const IndexPath& ip) {
    // The strong reference keeps the sheet alive through its own dismissal, so it can still call
    // its delegate afterwards.
    auto keep = sharedAs<LoginTypeActionSheet>();
    dismissWithClickedButtonIndex(0, true);
    // If the delegate is already gone, the chosen row is simply dropped.
    if (auto d = delegate_.lock()) d->DidSwitchLoginType(ip.row);
}

// Both done and cancel dismiss with index 0, and neither tells the delegate anything.
void LoginTypeActionSheet::done() { dismissWithClickedButtonIndex(0, true); }

void LoginTypeActionSheet::docancel() { dismissWithClickedButtonIndex(0, true); }
