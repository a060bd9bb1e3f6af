#pragma once
// The recommended-apps screen: three tabs over the stored lists of the recommended-apps loader
// (featured applications, application platforms, the maker's own), a tab whose list is empty
// hidden and the others closed up; a row opens its application's link; a strip at the bottom
// shows the stored ad (a picture, or a GIF through a web view) and opens its link.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes/shell/model/VexaRecommand.h"
#include "kit/graphics/Image.h"
#include "kit/net/OutsidePictures.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

namespace kit {
class Button;
class ImageView;
class WebView;
}  // namespace kit

class Recommend : public kit::ViewController,
                  public kit::TableViewDataSource,
                  public kit::TableViewDelegate,
                  public VexaRecommandDelegate {
public:
    static constexpr double kTabY = 45, kTabWidth = 106, kTabHeight = 49;
    static constexpr double kSlotX[3] = {1, 107.5, 214};
    static constexpr int kEmptyMark = 9999;

    Recommend();
    ~Recommend() override;

    void viewDidLoad() override;

    void check_fun(const std::string& cls);
    // Fills the rows from the stored list of the class under "CLASS".
    void getRecommandFinished() override;
    void showRecommendApp();
    void showRecommendPlatform();
    void showRecommendVexaApp();
    void ad_click();
    void goToCover();
    void showProgressView() {}
    void dismissProgressView() {}
    void set_from_which_view(int v) { from_which_view = v; }

    // The ad page for a GIF picture file.
    static std::string adHtml(const std::string& filePath);
    // The rows' geometry for a description.
    static double rowHeight(const std::string& info);
    static int infoLines(const std::string& info);

    // kit::TableViewDataSource / kit::TableViewDelegate
    int tableViewNumberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) override;

    int from_which_view = 0;
    std::shared_ptr<kit::TableView> table;
    bool is_checking = false;
    std::vector<std::string> downloadurl, name, info;
    std::vector<kit::ImagePtr> thumbaddress;  // nullptr: the row has no thumbnail (or not yet)
    // Featured, platform and the maker's tabs, in that order.
    std::array<std::shared_ptr<kit::Button>, 3> tabButton;
    std::array<std::shared_ptr<kit::ImageView>, 3> tabOver;
    std::shared_ptr<kit::ImageView> recommend_menubg;
    std::shared_ptr<kit::WebView> ad_web;
    std::shared_ptr<kit::ImageView> ad_imgview;
    bool platformMustHidden = false;
    bool appMustHidden = false;
    int tableWithNothing = 0;

private:
    void buildTabs();
    void buildAdStrip();
    void rearrangeForEmptyTabs();
    void placePlainBackground(double x);
    void moveTab(int tab, double x);
    void hideTab(int tab);
    void select(int tab);

    std::array<bool, 3> tabGone_{};  // hidden for an empty list
    kit::PictureAsks pictures_;  // the ad strip's picture
    kit::PictureAsks thumbs_;    // the rows' thumbnails, by row; a new fill drops them all
};
