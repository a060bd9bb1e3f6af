#pragma once
// A member's follows ("关注", type "0") or fans (any other title, type "1"), ten at a time: a
// count row, a row per member with a rounded avatar and the name, and a load-more row. A
// member row opens that member's page for the logged-in viewer. Each row's follow button is
// wired to the follow toggle and kept hidden.
#include <memory>
#include <string>
#include <vector>

#include "Classes/community/PagedListScreen.h"

class FollowerModel {
public:
    std::string userid, username, usericon, usersign, city, isFollowed;
};

class FollowerCell : public kit::TableViewCell {
public:
    static constexpr double kIconSide = 50;
    explicit FollowerCell(std::string reuseIdentifier);
    const std::shared_ptr<kit::ImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<kit::Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<kit::Button>& button() const { return button_; }

private:
    std::shared_ptr<kit::ImageView> iconView_;
    std::shared_ptr<kit::Label> nameLabel_;
    std::shared_ptr<kit::Button> button_;
};

class FollowerViewController : public PagedListScreen {
public:
    static constexpr const char* kFollowTitle = "关注";
    static constexpr const char* kRequestFailed = "网络请求失败!";
    static constexpr const char* kNotXml = "网络堵车，请稍后再试!";

    // title, the viewer's id, the listed member's id.
    FollowerViewController(std::string title, std::string uid, std::string vid);
    void viewDidLoad() override;

    // The row's follow button was pressed (its tag is the row).
    void setFollower(int row);

    const std::string& type() const { return type_; }
    const std::string& beVisitedId() const { return beVisitedId_; }
    const std::string& vid() const { return vid_; }
    const std::vector<FollowerModel>& followers() const { return followers_; }
    bool isFollowList() const { return type_ == "0"; }

protected:
    std::string firstPageUrl() const override;
    std::string pageUrl(size_t held) const override;
    size_t heldCount() const override { return followers_.size(); }
    bool readPage(const std::string& body, bool first) override;
    void firstPageFailed() override;
    void firstPageUnreadable() override;
    double countRowHeight() const override { return 53; }
    double itemRowHeight() const override { return 70; }
    kit::TableViewCellPtr countCell(kit::TableView* tv) override;
    kit::TableViewCellPtr itemCell(kit::TableView* tv, size_t index) override;
    void itemSelected(size_t index) override;
    std::string iconUrlAt(size_t index) const override {
        return index < followers_.size() ? followers_[index].usericon : "";
    }
    kit::Size iconShownSize() const override { return {FollowerCell::kIconSide, FollowerCell::kIconSide}; }

private:
    void setFollowerEnded(kit::HttpRequest& r, size_t index, bool wasFollowed);
    std::string listUrl() const;
    std::string type_, beVisitedId_, vid_;
    std::vector<FollowerModel> followers_;
    kit::HttpRequestPtr toggleRequest_;
};
