/*
 * Builds the shared titled frame, then fills the view below its top 88 points with a clear,
 * full-width table view.
 */
#include "Classes/posting/SettingViewController.h"

#include "Classes/shell/TitledScreen.h"
#include "kit/graphics/Color.h"

SettingViewController::SettingViewController() { setTitle(kTitle); }

void SettingViewController::viewDidLoad() {
    titled_screen::build(*this);
    const kit::Size size = view()->bounds().size;
    tableView = kit::View::make<kit::TableView>(kit::Rect{0, 88, size.width, size.height - 88});
    tableView->setBackgroundColor(kit::Color::clear());
    view()->addSubview(tableView);
}
