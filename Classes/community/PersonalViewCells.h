#pragma once
// The rows of a member's personal page: the header, the record / personal-data switch, the
// food-map entry, a record row and a personal-data row; and a community topic record. The cells
// only build their subviews: the screen fills them and listens for the switch's "Record" and
// "PersonalData" notifications.
#include <memory>
#include <string>

#include "Classes/widgets/DRNButtonBar.h"
#include "kit/ui/TableView.h"

namespace kit {
class Button;
class ImageView;
class Label;
}  // namespace kit

struct Topic {
    std::string topicId, title, content, endTime, join, click, imageUrl, keyword, resId, resTitle;
};

class PersonalView_UserInfoCell : public kit::TableViewCell {
public:
    explicit PersonalView_UserInfoCell(std::string reuseIdentifier);
    std::shared_ptr<kit::ImageView> iconView;
    std::shared_ptr<kit::Label> userNameLabel;
    std::shared_ptr<kit::ImageView> sexView;
    std::shared_ptr<kit::Button> moreButton;
    std::shared_ptr<kit::Label> loginNameLabel, vexaIdLabel, locationLabel, signatureLabel;
};

class PersonalView_ButtonBarCell : public kit::TableViewCell {
public:
    static constexpr const char* kRecordNotification = "Record";
    static constexpr const char* kPersonalDataNotification = "PersonalData";

    explicit PersonalView_ButtonBarCell(std::string reuseIdentifier);
    void valueChange(DRNButtonBar* bar);

    std::shared_ptr<DRNButtonBar> btnBar;
    std::shared_ptr<kit::ImageView> lineView;

private:
    // The bar holds its delegate weakly; the cell keeps this one alive.
    std::shared_ptr<DRNButtonBarDelegate> barDelegate_;
};

class PersonalView_RecordMapCell : public kit::TableViewCell {
public:
    explicit PersonalView_RecordMapCell(std::string reuseIdentifier);
    std::shared_ptr<kit::Label> mapLabel;
    std::shared_ptr<kit::Button> mapBtn;
    std::shared_ptr<kit::ImageView> lineView;
};

// A plain row; its labels are left for the screen to make.
class PersonalView_RecordCell : public kit::TableViewCell {
public:
    explicit PersonalView_RecordCell(std::string reuseIdentifier)
        : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}
    std::shared_ptr<kit::Label> resTitleLabel, addTimeLabel;
};

class PersonalView_PersonalDataCell : public kit::TableViewCell {
public:
    explicit PersonalView_PersonalDataCell(std::string reuseIdentifier);
    std::shared_ptr<kit::Label> titleLabel, numLabel;
    std::shared_ptr<kit::Button> creditInfoButton;  // not made
    std::shared_ptr<kit::Button> accesoryButton;
    std::shared_ptr<kit::ImageView> lineView;
};
