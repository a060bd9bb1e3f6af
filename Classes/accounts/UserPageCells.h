#pragma once
// The user page's pieces: the count buttons of the header, the date and thumbnail rows of its
// post list, and the horizontal strip cell of a day's posts.
#include <memory>
#include <string>
#include <vector>

#include "Classes/widgets/QueltActionSheet.h"
#include "kit/ui/Button.h"
#include "kit/ui/TableView.h"

namespace kit {
class Label;
class ScrollView;
class ImageView;
}  // namespace kit

// A count over a title, on a white rounded box.
class UserDataBtn : public kit::Button {
public:
    explicit UserDataBtn(const kit::Rect& frame);
    // The picture name is accepted and not shown.
    void configNum(const std::string& num, const std::string& iconFilename, const std::string& title);
    kit::Label& numLabel() { return *numLabel_; }
    kit::Label& caption() { return *titleLabel_; }
    double titleWidth() const { return titleWidth_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<kit::Label> numLabel_, titleLabel_;
    double titleWidth_ = 0;
};

// Up to three thumbnails of one day.
class UserTableViewBlogCell : public kit::TableViewCell {
public:
    explicit UserTableViewBlogCell(std::string reuseIdentifier);
    ExButton* btn(int i) const { return buttons_[i].get(); }

private:
    std::shared_ptr<ExButton> buttons_[3];
};

// A day: "dd" large, the weekday word and "yyyy-MM".
class UserTableViewDateCell : public kit::TableViewCell {
public:
    explicit UserTableViewDateCell(std::string reuseIdentifier);
    void setDateString(const std::string& date);
    const std::string& dateString() const { return dateString_; }
    kit::Label& dayLabel() { return *day_; }
    kit::Label& weekLabel() { return *week_; }
    kit::Label& monthLabel() { return *month_; }

private:
    std::string dateString_;
    std::shared_ptr<kit::Label> day_, week_, month_;
};

// A day's posts on a horizontal strip (no screen makes it yet).
class UserStateCell : public kit::TableViewCell {
public:
    UserStateCell(std::vector<std::string> items, std::string reuseIdentifier);
    void configeItems(std::vector<std::string> items);
    kit::ScrollView* cellScrollView() const { return cellScrollView_.get(); }
    kit::View* dateLabelView() const { return dateLabelView_.get(); }
    void layoutSubviews() override;

private:
    std::vector<std::string> items_;
    std::shared_ptr<kit::ScrollView> cellScrollView_;
    std::shared_ptr<kit::ImageView> newBgImage_;
    std::shared_ptr<kit::View> dateLabelView_;
};
