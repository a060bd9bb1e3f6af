#pragma once
// The featured-apps screen the home presents: the service's recommended applications
// ("精品应用") and the maker's own from the bundle ("VEXA应用"), switched by a two-button
// header. The service's list is cached for five minutes under its URL; icons are fetched one
// at a time and cached when their header is a picture's, then decoded off the main thread for
// the rows. A touched row opens the application's address.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Classes/shell/FineModel.h"
#include "kit/net/OutsidePictures.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

namespace kit {
class ActivityIndicatorView;
class Button;
class HttpRequest;
class Image;
class RequestQueue;
}  // namespace kit

class FineSoftwareViewController : public kit::ViewController,
                                   public kit::TableViewDataSource,
                                   public kit::TableViewDelegate {
public:
    static constexpr const char* kTitle = "精品推荐";
    static constexpr const char* kServiceTab = "精品应用";
    static constexpr const char* kOwnTab = "VEXA应用";
    static constexpr const char* kOwnListName = "VEXA_Software_Recommend";
    static constexpr int kHeaderTag = 997;
    static constexpr int kServiceButtonTag = 999;
    static constexpr int kOwnButtonTag = 1000;
    static constexpr int kServiceLineTag = 998;
    static constexpr int kOwnLineTag = 1001;
    static constexpr double kCacheSeconds = 300;
    static constexpr double kTimeOutSeconds = 30;

    FineSoftwareViewController();
    ~FineSoftwareViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void goBack();

    void switchTo(const kit::Button& sender);
    void setHeaderViewState(kit::View& header, int selectIndex);

    // The service path ("Recommend/app_list.php?...") of the list.
    void requestFineTable(const std::string& path);
    // True when the reply parsed and held at least one item.
    bool parseFineXml(const std::string& data);
    void imgDownLoad(const std::string& url);
    // The list path for the bundle's version.
    static std::string listPath();

    // kit::TableViewDataSource / kit::TableViewDelegate
    int tableViewNumberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) override;

    std::shared_ptr<kit::TableView> _tableView;
    std::shared_ptr<kit::ActivityIndicatorView> loadingAni;
    std::vector<FineModel> fineArr;
    std::vector<FineModel> vexaSoftwareArr;
    // The list shown: fineArr or vexaSoftwareArr.
    const std::vector<FineModel>* dataPointer = &fineArr;

private:
    void requestDone(kit::HttpRequest& r);
    void requestError();
    void requestDoneFinish(kit::HttpRequest& r);
    std::shared_ptr<const kit::Image> iconFor(const FineModel& model);
    void buildHeader();
    void loadOwnList();

    std::shared_ptr<kit::HttpRequest> fineReq_;
    std::shared_ptr<kit::RequestQueue> queue_;
    std::set<std::string> pendingIcons_;  // icon URLs queued and not yet ended
    // Decoded icons by URL (the placeholder for a cached copy that did not decode), and those
    // being decoded.
    std::map<std::string, std::shared_ptr<const kit::Image>> icons_;
    kit::PictureAsks iconAsks_;  // the disk cache's copies, by address
};
