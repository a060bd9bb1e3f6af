/*
 * Answers the filter sheets' picker wheels by asking the TopicFilter, and tells the location
 * picker from the cuisine picker by pointer. openSheet builds a fresh action sheet and picker for
 * the tab. It copies the committed rows to pending and puts the wheels on the committed rows.
 * commitSheet writes the turned rows back and keeps the id of the chosen item.
 */
#include "Classes/restaurant/TopicFilterSheets.h"

#include "kit/foundation/Device.h"
#include "kit/graphics/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ViewController.h"

using namespace kit;

int TopicFilterSheets::numberOfComponentsInPickerView(PickerView* p) {
    // Any picker other than the location one is answered as the cuisine wheel.
    return TopicFilter::componentCount(p == locationPickerView_.get());
}

int TopicFilterSheets::pickerViewNumberOfRowsInComponent(PickerView* p, int component) {
    return filter_.rowCount(p == locationPickerView_.get(), component);
}

double TopicFilterSheets::pickerViewWidthForComponent(PickerView* p, int component) {
    return TopicFilter::componentWidth(p == locationPickerView_.get(), component);
}

std::optional<std::string> TopicFilterSheets::pickerViewTitleForRow(PickerView* p, int row, int component) {
    return filter_.rowTitle(p == locationPickerView_.get(), row, component);
}

void TopicFilterSheets::pickerViewDidSelectRow(PickerView* p, int row, int component) {
    filter_.turned(*p, p == locationPickerView_.get(), row, component);
}

bool TopicFilterSheets::openSheet(ViewController& host, int index, const std::shared_ptr<TopicFilterSheets>& self,
                                  std::optional<double> pickerHeight) {
    if (index < 0 || index > 1) return false;
    tabSelectedIndex_ = index;
    // The sheet is 342 points tall on system 7.0 and later, otherwise 284.
    const double height = Device::systemVersionNumber() >= 7.0 ? 342 : 284;
    sheet_ = QueltActionSheet::create(height, "");
    sheet_->setQueltDelegate(std::static_pointer_cast<queltActionSheetDelegate>(self));
    auto& picker = index == 1 ? dishPickerView_ : locationPickerView_;
    // A picker left from an earlier opening is taken off its view before a new one replaces it.
    if (picker) picker->removeFromSuperview();
    // The filter is opened before the picker asks for rows, so the location sheet's areas already
    // belong to the committed district.
    if (index == 1) filter_.openDish();
    else filter_.openLocation();
    picker = std::make_shared<PickerView>(Rect(0, 0, 320, pickerHeight.value_or(sheet_->view()->bounds().size.height)));
    picker->setShowsSelectionIndicator(true);
    picker->setDataSource(std::static_pointer_cast<PickerViewDataSource>(self));
    picker->setDelegate(std::static_pointer_cast<PickerViewDelegate>(self));
    sheet_->view()->addSubview(picker);
    // The sheet covers the navigation controller's view when there is one, otherwise the host's
    // own view.
    if (auto* nav = host.navigationController()) sheet_->showInView(nav->view().get());
    else sheet_->showInView(host.view().get());
    // The rows are reloaded after showing, then the wheels are moved onto the committed rows.
    picker->reloadAllComponents();
    filter_.showCommitted(*picker, index != 1);
    return true;
}

void TopicFilterSheets::commitSheet() {
    if (tabSelectedIndex_ == 1) {
        // When the commit yields no item, the current id stays as it was, but the filter's
        // committed rows have still changed.
        if (auto item = filter_.commitDish()) currentDish_ = item->itemId;
    } else {
        if (auto item = filter_.commitLocation()) currentLocation_ = item->itemId;
    }
}

ViewPtr TopicFilterSheets::comingSoonPanel(const Color& textColor) {
    // The panel starts 50 points down. The face sits at x 50 and the text to its right from x 90.
    auto panel = View::make(Rect(0, 50, 320, 460));
    panel->setBackgroundColor(Color::clear());
    auto face = std::make_shared<ImageView>(Rect(50, 0, 35, 35));
    face->setImage(Image::named("jingya.png"));
    panel->addSubview(face);
    auto label = std::make_shared<Label>(Rect(90, 0, 230, 30));
    label->setText(kComingSoon);
    label->setFont(Font::systemFont(18));
    label->setTextColor(textColor);
    label->setBackgroundColor(Color::clear());
    panel->addSubview(label);
    return panel;
}
