/*
 * Builds a bottom panel on an action sheet: blank buttons give the sheet its height, a toolbar
 * with cancel, title and done sits on top, and a content view with the grouped background sits
 * below it. The constructor builds the toolbar, wires its two items through a liveness token, then
 * adds the content view. preferredHeight and layoutSubviews size the panel from what the caller
 * puts into the content view. done and cancel both dismiss the sheet and then tell the weakly held
 * delegate.
 */
#include "Classes/widgets/QueltActionSheet.h"

#include <algorithm>
#include <cmath>

using namespace kit;

namespace {
// The platform's grouped-table background.
const Color kGroupedBackground = Color::fromWords(197, 204, 212);
}  // namespace

// Each full 50 points of the height beyond 40 gives one blank button. For example, height 260
// gives 220, so 4 buttons, and height 89 gives 49, so none. The cap keeps the int conversion in
// range.
int QueltActionSheet::blankButtonCount(double height) {
    double cut = std::trunc(height - 40);
    if (!(cut >= 50)) return 0;  // NaN too
    if (cut > 1e6) cut = 1e6;    // a sheet is never taller than a few screens
    return int(cut) / 50;
}

QueltActionSheet::QueltActionSheet(double height, const std::string& sheetTitle) : ActionSheet() {
    int blanks = blankButtonCount(height);
    for (int i = 0; i < blanks; ++i) addButtonWithTitle(" ");

    toolBar_ = std::make_shared<Toolbar>(Rect(0, 0, kWidth, kToolbarHeight));
    toolBar_->setBarStyle(BarStyle::Black);
    cancelItem_ = BarButtonItem::withTitle("取消", BarButtonItemStyle::Bordered);
    doneItem_ = BarButtonItem::withTitle("确定", BarButtonItemStyle::Done);
    toolBar_->setItems({cancelItem_, BarButtonItem::flexibleSpace(),
                        BarButtonItem::withTitle(sheetTitle, BarButtonItemStyle::Plain),
                        BarButtonItem::flexibleSpace(), doneItem_});
    // Wired before the toolbar is added to the sheet. Each item checks the alive_ token rather
    // than holding the sheet.
    wireToolbar();
    addSubview(toolBar_);

    // The content view starts under the toolbar and keeps the rest of the asked height until the
    // sheet is shown.
    view_ = View::make(Rect(0, kToolbarHeight, kWidth, height - kToolbarHeight));
    view_->setBackgroundColor(kGroupedBackground);
    addSubview(view_);
}

std::shared_ptr<QueltActionSheet> QueltActionSheet::create(double height, const std::string& sheetTitle) {
    return std::make_shared<QueltActionSheet>(height, sheetTitle);
}

void QueltActionSheet::wireToolbar() {
    // The items may outlive the sheet (a caller can keep the toolbar): the token says
    // whether the sheet is still there.
    std::weak_ptr<int> alive = alive_;
    // Only the sheet owns alive_, so once the sheet is destroyed the lock fails and the raw this
    // is never used.
    cancelItem_->setAction([this, alive](BarButtonItem&) {
        if (alive.lock()) cancel();
    });
    doneItem_->setAction([this, alive](BarButtonItem&) {
        if (alive.lock()) done();
    });
}

void QueltActionSheet::setView(std::shared_ptr<View> v) {
    // Setting the same view does nothing. Null removes the content view. A new view keeps its own
    // frame.
    if (view_ == v) return;
    if (view_) view_->removeFromSuperview();
    view_ = std::move(v);
    if (view_) addSubview(view_);
}

void QueltActionSheet::setToolBar(std::shared_ptr<Toolbar> t) {
    if (toolBar_ == t) return;
    if (toolBar_) toolBar_->removeFromSuperview();
    toolBar_ = std::move(t);
    if (toolBar_) addSubview(toolBar_);
}

double QueltActionSheet::preferredHeight() const {
    if (!view_) return ActionSheet::preferredHeight();
    double extent = 0;
    // Example: the content view is at y 44 and holds a 216-point picker at y 0, so extent is 216
    // and the height is 260.
    for (const auto& v : view_->subviews()) extent = std::max(extent, v->frame().maxY());
    // With no subviews, or none reaching below 0, the content view's own height stands in. The
    // asked height 260 gives 44 + 216 = 260.
    if (!(extent > 0)) extent = view_->bounds().height();
    return std::max(0.0, view_->frame().y()) + extent;
}

void QueltActionSheet::layoutSubviews() {
    ActionSheet::layoutSubviews();
    // Shown, the content view fills the sheet below the toolbar; before that it keeps the asked
    // height, which callers read to size their wheels.
    if (!isVisible() || !view_) return;
    const Rect f = view_->frame();
    // The height is clamped at 0 so that a view placed below the sheet's bottom gets no negative
    // height.
    view_->setFrame(Rect(f.x(), f.y(), f.width(), std::max(0.0, bounds().height() - f.y())));
}

void QueltActionSheet::done() {
    // keep holds what self() returns until the method ends, across the dismissal and the delegate
    // call.
    auto keep = self();
    // Both done and cancel dismiss with index 0, animated. Only the delegate method called
    // afterwards tells them apart.
    dismissWithClickedButtonIndex(0, true);
    if (auto d = queltDelegate_.lock()) d->queltActionSheetDismiss();
}

void QueltActionSheet::cancel() {
    auto keep = self();
    dismissWithClickedButtonIndex(0, true);
    if (auto d = queltDelegate_.lock()) d->queltActionSheetCancel();
}
