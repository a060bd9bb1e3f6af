/*
 * Builds the fixed-layout subviews of the personal page's table cells and turns the button bar's
 * selection into a notification. Each constructor creates its views through the local helpers,
 * places them at hard-coded positions for a 320-point-wide row and adds them to the content view;
 * none of them fills in data. The switch cell owns a small forwarding delegate, so the bar's
 * change reaches valueChange, which posts one of two notification names for the screen to observe.
 */
#include "Classes/community/PersonalViewCells.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace {
// Makes a label with its frame and text; the font is set only when a size is given, so
// std::nullopt keeps the label's default font.
std::shared_ptr<kit::Label> label(const kit::Rect& frame, const std::string& text, std::optional<double> fontSize) {
    auto l = std::make_shared<kit::Label>(frame);
    l->setText(text);
    if (fontSize) l->setFont(kit::Font::systemFont(*fontSize));
    return l;
}
std::shared_ptr<kit::ImageView> picture(const kit::Rect& frame, const char* name) {
    auto v = std::make_shared<kit::ImageView>(frame);
    v->setImage(kit::Image::named(name));
    return v;
}
std::shared_ptr<kit::Button> imageButton(const kit::Rect& frame, const char* name) {
    auto b = std::make_shared<kit::Button>(frame, kit::ButtonType::Custom);
    b->setImage(kit::Image::named(name), kit::ControlStates::Normal);
    return b;
}
// One-point separator image used by the switch, map and personal-data rows, each stretching it
// across 320 points.
const char* kLine = "member_line99.png";

// Receives the bar's delegate call and hands it to the owning cell through a raw pointer; the cell
// keeps this adapter alive through barDelegate_.
struct BarForwarder : DRNButtonBarDelegate {
    explicit BarForwarder(PersonalView_ButtonBarCell* c) : cell(c) {}
    void valueChange(DRNButtonBar* bar) override { cell->valueChange(bar); }
    PersonalView_ButtonBarCell* cell;
};
}  // namespace

PersonalView_UserInfoCell::PersonalView_UserInfoCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    iconView = picture(kit::Rect(10, 10, 100, 100), "load_header_imge.png");
    // No font size here, unlike the detail labels below, which use 13.
    userNameLabel = label(kit::Rect(120, 10, 80, 20), "美食达人", std::nullopt);
    sexView = picture(kit::Rect(200, 10, 11, 17), "boy.png");
    moreButton = imageButton(kit::Rect(296, 11, 9, 17), "arrow1.png");
    loginNameLabel = label(kit::Rect(120, 30, 190, 15), "用  户  名:", 13);
    vexaIdLabel = label(kit::Rect(120, 45, 190, 15), "VEXAID:", 13);
    locationLabel = label(kit::Rect(120, 60, 190, 15), "地      区:", 13);
    signatureLabel = label(kit::Rect(120, 75, 190, 30), "个性签名:", 13);
    // Zero lines plus word wrap lets the signature run over more than one line inside its
    // 30-point-high frame.
    signatureLabel->setNumberOfLines(0);
    signatureLabel->setLineBreakMode(kit::LineBreakMode::WordWrap);
    contentView().addSubview(iconView);
    contentView().addSubview(userNameLabel);
    contentView().addSubview(sexView);
    contentView().addSubview(moreButton);
    for (auto& l : {loginNameLabel, vexaIdLabel, locationLabel, signatureLabel}) contentView().addSubview(l);
}

PersonalView_ButtonBarCell::PersonalView_ButtonBarCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)),
      barDelegate_(std::make_shared<BarForwarder>(this)) {
    setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    // At y 27 the line sits inside the 35-point height of the bar.
    lineView = picture(kit::Rect(0, 27, 320, 1), kLine);
    btnBar = std::make_shared<DRNButtonBar>(std::vector<std::string>{"记录", "个人数据"}, barDelegate_,
                                            kit::Rect(0, 0, 210, 35));
    contentView().addSubview(lineView);
    contentView().addSubview(btnBar);
}

// Selected index 0 posts kRecordNotification; any other index posts kPersonalDataNotification. A
// null bar posts nothing.
void PersonalView_ButtonBarCell::valueChange(DRNButtonBar* bar) {
    if (!bar) return;
    kit::NotificationCenter::defaultCenter().post(bar->selectedIndex() == 0 ? kRecordNotification
                                                                             : kPersonalDataNotification);
}

PersonalView_RecordMapCell::PersonalView_RecordMapCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    mapLabel = label(kit::Rect(240, 10, 50, 20), "觅食地图", 12);
    mapBtn = imageButton(kit::Rect(290, 0, 20, 30), "tubiao19.png");
    lineView = picture(kit::Rect(0, 30, 320, 1), kLine);
    contentView().addSubview(mapLabel);
    contentView().addSubview(mapBtn);
    contentView().addSubview(lineView);
}

PersonalView_PersonalDataCell::PersonalView_PersonalDataCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    // Both labels start empty; the screen supplies the title and count text.
    titleLabel = label(kit::Rect(10, 15, 35, 20), "", 15);
    numLabel = label(kit::Rect(105, 15, 20, 20), "", 15);
    lineView = picture(kit::Rect(0, 48, 320, 1), kLine);
    accesoryButton = imageButton(kit::Rect(296, 15, 9, 17), "arrow1.png");
    contentView().addSubview(titleLabel);
    contentView().addSubview(numLabel);
    contentView().addSubview(lineView);
    contentView().addSubview(accesoryButton);
}
