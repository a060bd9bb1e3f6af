#pragma once
// "传张图片，发微博食评！": how the picture of a new post is got. Three rows: take a photo
// (the promotion picture first, once per installation), a collage of album photos, or one
// album photo to beautify.
#include <memory>

#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

namespace kit {
class Button;
}

class SendBlogStyleViewController : public kit::ViewController,
                                    public kit::TableViewDataSource,
                                    public kit::TableViewDelegate {
public:
    static constexpr const char* kTitle = "传张图片，发微博食评！";
    static constexpr const char* kCollageSharePicName = "AM517649778537325152-92-695345";
    static constexpr const char* kPromotionKey = "jingtou_promotion";
    static constexpr int kImageTag = 101;
    // Whether the device has a camera: the setting "cameraAvailable" ("1" unless said otherwise).
    static constexpr const char* kCameraSetting = "cameraAvailable";
    static bool hasCamera();

    // The screen of the interface file "SendBlogStyleViewController".
    SendBlogStyleViewController();
    ~SendBlogStyleViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void goBack();

    void pickerPictureFromAlbum();
    void cameraNewView();
    void goCamera();

    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    kit::Button* promotion() const { return promotion_.get(); }

    int tableViewNumberOfRowsInSection(kit::TableView*, int) override { return 3; }
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override { return 120; }
    double tableViewHeightForHeaderInSection(kit::TableView*, int) override { return 27; }
    kit::ViewPtr tableViewViewForHeaderInSection(kit::TableView*, int) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;

private:
    void openAlbum(bool collage);
    std::shared_ptr<kit::TableView> tableView_;
    std::shared_ptr<kit::Button> promotion_;
};
