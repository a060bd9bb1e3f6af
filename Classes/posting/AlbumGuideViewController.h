#pragma once
// The small dimmed overlay the composer lays over the window: the taste verdict (type 1), the
// dish name and price (type 2), and the sending panel with its cancel (type 3). It reports the
// answer to its delegate, which takes the view off the window.
#include <memory>
#include <string>

#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"

class AlbumGuideViewController;

// Every operation is optional.
class AlbumGuideDelegate {
public:
    virtual ~AlbumGuideDelegate() = default;
    // Closed without an answer.
    virtual void removeGuideLayer(AlbumGuideViewController*) {}
    virtual void removeGuideLayerFaceType(AlbumGuideViewController*, int faceType) { (void)faceType; }
    virtual void removeGuideLayerDish(AlbumGuideViewController*, const std::string& dish, const std::string& price) {
        (void)dish;
        (void)price;
    }
    virtual void blogCancelSending() {}
};

class AlbumGuideViewController : public kit::ViewController,
                                 public kit::TableViewDataSource,
                                 public kit::TableViewDelegate,
                                 public kit::TextFieldDelegate {
public:
    static constexpr int kFace = 1;
    static constexpr int kDish = 2;
    static constexpr int kSending = 3;
    static constexpr int kDishPanelTag = 101;
    static constexpr int kDishFieldTag = 1000;
    static constexpr int kPriceFieldTag = 1001;
    // The verdicts by row: picture and words.
    static constexpr const char* kFaceImages[4] = {"face-delicious.png", "face-good.png", "face-normal.png",
                                                   "face-disappointed.png"};
    static constexpr const char* kFaceTexts[4] = {"味道很好", "味道一般", "令人失望", "实在难吃"};

    static std::shared_ptr<AlbumGuideViewController> initWithGuideType(int type,
                                                                       std::weak_ptr<AlbumGuideDelegate> delegate);
    void loadView() override;
    void viewDidLoad() override;
    int guideType() const { return guideType_; }

    void guideRemove();
    void dish();
    void blogCancelSending();

    int tableViewNumberOfRowsInSection(kit::TableView*, int) override { return 4; }
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override { return 40; }
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    bool textFieldShouldReturn(kit::TextField* field) override;

private:
    AlbumGuideViewController() = default;
    void setupFaceView();
    void setupDishView();
    kit::TextField* field(int tag) const;

    int guideType_ = 0;
    std::weak_ptr<AlbumGuideDelegate> delegate_;
};
