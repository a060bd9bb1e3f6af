#pragma once
// The material centre: the decoration packs (smoke, cartoon, words, poster, in one group that
// opens and closes), the frame packs and the free-collage backgrounds, each with the number
// of its catalogue items not downloaded yet, and the download panel of the kind picked. It
// owns one pack manager per kind and is their download host. Opened modally from the home
// page; it dismisses itself.
//
// The managers are made and their catalogues read on a preparation worker; each is published
// under the lock only once it is whole, so a touch sees either none or a complete manager.
// Counters and count labels live on the main thread.
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Classes/down_load_code/add_down_load_delegate.h"
#include "Classes/down_load_code/down_load_base_view.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

class DownloadHost;
class decorate_main_manager;
class frame_main_manager;
namespace kit {
class Label;
}

class sucaiCentre : public kit::ViewController,
                    public kit::TableViewDataSource,
                    public kit::TableViewDelegate,
                    public add_down_load_delegate,
                    public down_load_base_view_removeFromView {
public:
    static constexpr const char* kTitle = "素材中心";
    static constexpr const char* kCentreClosed = "change_activity_button_hidden";
    static constexpr const char* kCountChanged = "change_number";
    static constexpr double kHeaderHeight = 70;
    static constexpr double kRowHeight = 41;
    static constexpr int kCountTag = 77;

    // The six kinds, in the order the preparation makes them.
    enum Kind { Puzzle, Frame, Smoke, Lovely, Words, Poster };

    sucaiCentre();
    ~sucaiCentre() override;

    void viewDidLoad() override;

    // Header taps: 0 opens or closes the decoration group, 1 the frames, 2 the backgrounds.
    void head_btn_event(int tag);
    void addFrameManagerView();
    void addPintuManagerView();
    void addSmokeManagerView();
    void addLovelyManagerView();
    void addWordsManagerView();
    void addPosterManagerView();
    void goBack();
    // The managers and their catalogues, on the calling thread (the preparation worker).
    void prepareDatebase();
    // The three counts from the managers, shown in the headers on screen. Main thread.
    void setNumberValue();

    // The download host.
    void down_load_all_info(const std::shared_ptr<down_load_base>& downloader) override;
    void show_down_load_view(const std::shared_ptr<down_load_base_view>& panel) override;
    void down_load_view_did_need_to_update() override;
    void down_load_base_view_removeFromSuperView() override;
    const std::shared_ptr<DownloadHost>& downloadHost() const { return host_; }

    int numberOfSectionsInTableView(kit::TableView*) override { return 3; }
    int tableViewNumberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override { return kRowHeight; }
    double tableViewHeightForHeaderInSection(kit::TableView*, int) override { return kHeaderHeight; }
    kit::ViewPtr tableViewViewForHeaderInSection(kit::TableView*, int section) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;

    // What tests and the tour read.
    int decorationCount() const { return number2; }
    int frameCount() const { return number1; }
    int puzzleCount() const { return number3; }
    bool decorationGroupOpen() const { return _is_open_decorate; }
    std::shared_ptr<frame_main_manager> frameManager() const;
    std::shared_ptr<decorate_main_manager> decorateManager(Kind kind) const;
    bool prepared() const;
    const std::shared_ptr<kit::TableView>& tableView() const { return table_; }

    // Not used by the centre itself.
    void setiPhoneView(std::weak_ptr<kit::ViewController> editor) { iphoneview1 = std::move(editor); }

private:
    void openDecorations(Kind kind);
    std::shared_ptr<kit::TableView> table_;
    std::shared_ptr<DownloadHost> host_;
    kit::Observation countChanged_, panelClosed_;
    int number1 = 0, number2 = 0, number3 = 0;
    bool _is_open_decorate = false;
    int decorate_row = 0;
    std::map<int, std::weak_ptr<kit::Label>> _num_array;
    std::weak_ptr<kit::ViewController> iphoneview1;
    mutable std::mutex managersMutex_;  // guards the managers and prepared_ (the preparation publishes them)
    std::shared_ptr<frame_main_manager> _frame_main;
    std::array<std::shared_ptr<decorate_main_manager>, 6> decorate_;
    bool prepared_ = false;
};
