#pragma once
// "添加餐厅": a member reports a restaurant the catalogue lacks: its name, its district or
// business area in the chosen city and its address. Mode 0 is the plain form; mode 1 comes from
// the post's restaurant picker, whose delegate then receives the typed name as the post's
// restaurant (id "0") when the success alert is closed.
#include <memory>
#include <string>
#include <vector>

#include "Classes/posting/RestaurantPick.h"
#include "Classes/restaurant/model/CatalogueStores.h"
#include "Classes/restaurant/model/Restaurant.h"
#include "Classes/widgets/KWXTabView.h"
#include "Classes/widgets/QueltActionSheet.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"

class MyBarButtonItem;
namespace kit {
class HttpRequest;
class ProgressHUD;
}

class AddRestaurantViewController : public kit::ViewController,
                                    public KWXTabViewDataSource,
                                    public KWXTabViewDelegate,
                                    public kit::PickerViewDataSource,
                                    public kit::PickerViewDelegate,
                                    public queltActionSheetDelegate,
                                    public kit::TextFieldDelegate,
                                    public kit::AlertViewDelegate {
public:
    static constexpr const char* kTitle = "添加餐厅";
    static constexpr int kNameTag = 100;
    static constexpr int kAddressTag = 200;

    AddRestaurantViewController();
    AddRestaurantViewController(int mode, std::weak_ptr<RestaurantPickerHost> callbackObj);
    ~AddRestaurantViewController() override;

    // Puts the text into the name field (building the view first when needed).
    void setResTitle(std::string title);
    void addRes();

    int addMode = 0;
    std::string resTitle;
    std::vector<PickItem> districtArray;
    std::vector<PickItem> areaArray;  // empty while no district is picked
    int districtSelectedIndex = 0;
    int areaSelectedIndex = -1;
    std::optional<PickItem> selectItem;

    const std::shared_ptr<KWXTabView>& tabview() const { return tabview_; }
    const std::shared_ptr<QueltActionSheet>& vsheet() const { return vsheet_; }
    const std::shared_ptr<kit::PickerView>& picker() const { return picker_; }
    kit::TextField* field(int tag) const;
    bool isSubmitting() const { return commitRequest_ != nullptr; }

    void loadView() override;

    void tabViewItemForIndex(KWXTabView*, int index) override;
    void tabViewDidSelected(KWXTabView*, int index) override;
    int numberOfComponentsInPickerView(kit::PickerView*) override { return 2; }
    int pickerViewNumberOfRowsInComponent(kit::PickerView*, int component) override;
    double pickerViewWidthForComponent(kit::PickerView*, int component) override { return component == 0 ? 120 : 180; }
    std::optional<std::string> pickerViewTitleForRow(kit::PickerView*, int row, int component) override;
    void pickerViewDidSelectRow(kit::PickerView*, int row, int component) override;
    void queltActionSheetDismiss() override;
    bool textFieldShouldReturn(kit::TextField* field) override;
    void alertViewClickedButtonAtIndex(kit::AlertView*, int index) override;

private:
    void requestFinished(kit::HttpRequest& request);
    void requestFailed();
    void setBarItemsEnabled(bool on);
    void hideOverlay();

    std::weak_ptr<RestaurantPickerHost> callbackObj_;
    std::shared_ptr<MyBarButtonItem> leftItem_, rightItem_;
    std::shared_ptr<KWXTabView> tabview_;
    std::shared_ptr<QueltActionSheet> vsheet_;
    std::shared_ptr<kit::PickerView> picker_;
    std::shared_ptr<kit::HttpRequest> commitRequest_;
    std::shared_ptr<kit::ProgressHUD> activity_;
    std::shared_ptr<kit::AlertView> successAlert_;
};
