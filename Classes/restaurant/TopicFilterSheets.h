#pragma once
// The filter tabs of the topic lists and their district/area and cuisine sheets, as the
// featured column and the editor's topics both run them: a tab opens its sheet on the filter's
// wheels, and the sheet's "确定" commits the turned rows as the list's location or cuisine. Also
// the notice a city without the list shows.
#include <memory>
#include <optional>
#include <string>

#include "Classes/restaurant/TopicFilter.h"
#include "Classes/widgets/KWXTabView.h"
#include "Classes/widgets/QueltActionSheet.h"
#include "kit/ui/PickerView.h"

namespace kit {
struct Color;
class View;
class ViewController;
}  // namespace kit

class TopicFilterSheets : public KWXTabViewDataSource,
                          public KWXTabViewDelegate,
                          public kit::PickerViewDataSource,
                          public kit::PickerViewDelegate,
                          public queltActionSheetDelegate {
public:
    static constexpr const char* kComingSoon = "即将开通，敬请关注";

    TopicFilter& filter() { return filter_; }
    const std::shared_ptr<kit::PickerView>& locationPickerView() const { return locationPickerView_; }
    const std::string& currentLocation() const { return currentLocation_; }
    const std::string& currentDish() const { return currentDish_; }

    int numberOfComponentsInPickerView(kit::PickerView*) override;
    int pickerViewNumberOfRowsInComponent(kit::PickerView*, int component) override;
    double pickerViewWidthForComponent(kit::PickerView*, int component) override;
    std::optional<std::string> pickerViewTitleForRow(kit::PickerView*, int row, int component) override;
    void pickerViewDidSelectRow(kit::PickerView*, int row, int component) override;

    // The jingya face and "即将开通，敬请关注" in the text colour.
    static std::shared_ptr<kit::View> comingSoonPanel(const kit::Color& textColor);

protected:
    // Tab 0 opens the location sheet, tab 1 the cuisine sheet, over the host's navigation
    // view; the wheel is `pickerHeight` tall, else as tall as the sheet. False for any other tab.
    bool openSheet(kit::ViewController& host, int index, const std::shared_ptr<TopicFilterSheets>& self,
                   std::optional<double> pickerHeight);
    // The open sheet's rows become the filter, its choice the current location or cuisine.
    void commitSheet();

    TopicFilter filter_;
    int tabSelectedIndex_ = 0;
    std::shared_ptr<QueltActionSheet> sheet_;
    std::shared_ptr<kit::PickerView> locationPickerView_, dishPickerView_;
    std::string currentLocation_, currentDish_;
};
