/*
 * Builds three list pieces: a restaurant row, a table that dismisses its delegate's search bar on
 * touch, and a one-line search cell with a right arrow. The restaurant row measures its name in
 * the width its badges leave free, then places up to three badge images left to right after the
 * name. Because of that, badge frames must already carry their image sizes when layout runs. In
 * edit mode a check box appears and shifts the row's content right.
 */
#include "Classes/restaurant/ShopListTableCell.h"

#include <cmath>

#include "kit/ui/TextMeasure.h"

using namespace kit;

namespace {

const Color kNameColor = Color::fromWords(105, 104, 100);
const Color kGrey = Color::fromWords(153, 153, 153);
const Color kSelectedBackground = Color::fromWords(246, 243, 233);
const Color kLineColor = Color::fromWords(228, 225, 212);

// Each label starts with an empty frame; layoutSubviews gives most of them their real frames
// later.
std::shared_ptr<Label> makeLabel(const Color& color, double fontSize, TextAlignment alignment) {
    auto label = std::make_shared<Label>(Rect());
    label->setTextColor(color);
    label->setFont(Font::systemFont(fontSize));
    label->setTextAlignment(alignment);
    label->setBackgroundColor(Color::clear());
    label->setOpaque(true);
    return label;
}

// A badge with zero frame width counts as absent in the spacing math below, so whoever sets a
// badge image must also size its frame.
double widthOf(const std::shared_ptr<ImageView>& v) { return v->frame().size.width; }

}  // namespace

ShopListTableCell::ShopListTableCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    name_ = makeLabel(kNameColor, 18, TextAlignment::Left);
    average_ = makeLabel(kGrey, 14, TextAlignment::Left);
    dish_ = makeLabel(kGrey, 15, TextAlignment::Left);
    area_ = makeLabel(kGrey, 13, TextAlignment::Right);
    vouch_ = std::make_shared<ImageView>(Rect());
    discount_ = std::make_shared<ImageView>(Rect());
    level_ = std::make_shared<ImageView>(Rect());
    pepsi_ = std::make_shared<ImageView>(Rect());
    distance_ = makeLabel(kGrey, 14, TextAlignment::Right);
    // The box starts with no delegate; create() wires this cell in afterwards through
    // attachCheckBox, so a cell built directly with the constructor never forwards clicks.
    check_ = std::make_shared<CheckBox>(Rect(15, 12, 20, 20), std::weak_ptr<CheckBoxDelegate>());
    check_->checkBtn()->setSelected(false);

    auto selected = View::make(Rect(0, 0, 320, 44));
    selected->setBackgroundColor(kSelectedBackground);
    setSelectedBackgroundView(selected);
    setAccessoryType(TableViewCellAccessoryType::None);

    line_ = View::make(Rect(0, 89, 320, 1));
    line_->setBackgroundColor(kLineColor);

    for (const ViewPtr& v : std::initializer_list<ViewPtr>{name_, average_, dish_, area_, vouch_, discount_, level_,
                                                           pepsi_, distance_, check_, line_}) {
        contentView().addSubview(v);
    }
}

std::shared_ptr<ShopListTableCell> ShopListTableCell::create(std::string reuseIdentifier) {
    auto cell = std::make_shared<ShopListTableCell>(TableViewCellStyle::Default, std::move(reuseIdentifier));
    cell->attachCheckBox();
    return cell;
}

void ShopListTableCell::attachCheckBox() {
    check_->set_delegate(std::static_pointer_cast<ShopListTableCell>(self()));
}

// Adds each present badge's width plus 2-point gaps. Example: vouch 20, discount 30, pepsi 0 gives
// 20+2=22, then 22+2+30=54, and pepsi is skipped. Vouch counts when wider than 0, the other two
// only from 1 point up.
double ShopListTableCell::badgeRoom() const {
    double room = 0;
    if (widthOf(vouch_) > 0) room += widthOf(vouch_) + 2;
    for (const auto* badge : {&discount_, &pepsi_}) {
        const double w = widthOf(*badge);
        if (w >= 1) {
            if (room > 0) room += 2;
            room += w;
        }
    }
    return room;
}

// Returns a zero size when there is no text or the badges leave no room. The 20000 height lets the
// text wrap to as many lines as it needs.
Size ShopListTableCell::getNameTextSize() const {
    const std::string& text = name_->text();
    if (text.empty()) return {0, 0};
    const double width = kNameLineWidth - badgeRoom();
    if (width <= 0) return {0, 0};
    return measureText(text, name_->font(), Size{width, 20000}, text::LineBreak::WordWrap);
}

// The click is dropped if the delegate is gone.
void ShopListTableCell::clickCheck(CheckBox* checkBox) {
    if (auto d = delegate_.lock()) d->clickCheck(checkBox);
}

void ShopListTableCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // While editing, the custom frames are left as they were.
    if (isEditing()) return;

    // Left edge: content view x, plus 30 for the visible check box, plus a 10-point margin; with x
    // 0 in edit mode, the name starts at 40.
    double x = contentView().frame().x();
    check_->setHidden(!editer_);
    if (editer_) x += 30;
    x += 10;

    const double nameWidth = getNameTextSize().width;
    // Height stays 26 whatever height was measured, so a wrapped name may be cut off.
    name_->setFrame(Rect(x, 7, nameWidth, 26));

    const Size vs = vouch_->frame().size, ds = discount_->frame().size, ps = pepsi_->frame().size;
    // Badges chain after the name. Example: x 10, name 100, vouch 20, discount 30 puts vouch at
    // 112, discount at 10+100+20+4=134 and pepsi at 10+100+20+30+4+2=166.
    const double afterVouch = vs.width > 0 ? 4 : 2;
    vouch_->setFrame(Rect(x + nameWidth + 2, 7, vs.width, vs.height));
    discount_->setFrame(Rect(x + nameWidth + vs.width + afterVouch, 7, ds.width, ds.height));
    pepsi_->setFrame(
        Rect(x + nameWidth + vs.width + ds.width + afterVouch + (ds.width > 0 ? 2 : 0), 7, ps.width, ps.height));

    const Size ls = level_->frame().size;
    // Centers the level image in the 26-point band starting at y 33; a 12-point image gives half
    // 7, so y is 40, and an image taller than 26 is pinned at 33.
    const double half = (26 - ls.height) / 2;
    level_->setFrame(Rect(x, half < 0 ? 33 : 33 + std::floor(half), ls.width, ls.height));

    // These frames are fixed and ignore the check-box shift; distance is only placed when
    // shopListStyle_ is 1, otherwise it keeps its earlier frame.
    average_->setFrame(Rect(120, 33, 200, 26));
    dish_->setFrame(Rect(x, 59, 100, 26));
    area_->setFrame(Rect(190, 59, 120, 26));
    if (shopListStyle_ == 1) distance_->setFrame(Rect(210, 59, 100, 26));
}

SearchTableView::SearchTableView(const Rect& frame) : TableView(frame, TableViewStyle::Plain) {}

void SearchTableView::touchesBegan(const Touches& touches, const Event& event) {
    // Holds a strong reference so the table outlives the base handler and the delegate call below.
    auto keep = self();
    TableView::touchesBegan(touches, event);
    // Runs after the normal touch handling, and only while the delegate still exists.
    if (auto d = searchTableDelegate_.lock()) d->DismissSearchBar();
}

SearchViewCell::SearchViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    titleLab_ = std::make_shared<Label>(Rect(10, 0, 290, 40));
    titleLab_->setFont(Font::named("Arial", 14));
    titleLab_->setTextColor(Color::fromWords(102, 102, 102));
    titleLab_->setBackgroundColor(Color::clear());
    contentView().addSubview(titleLab_);

    arrow_ = std::make_shared<ImageView>(Image::named("cellRightArrow.png"));
    arrow_->setFrame(Rect(305, 17, 5, 8));
    contentView().addSubview(arrow_);

    auto selected = View::make(Rect(0, 0, 320, 40));
    selected->setBackgroundColor(kSelectedBackground);
    setSelectedBackgroundView(selected);
    setBackgroundColor(Color::clear());
}

std::shared_ptr<SearchViewCell> SearchViewCell::nameRow(TableView& table, const std::optional<std::string>& title) {
    // A reused cell is kept only if it is a SearchViewCell; otherwise a new one is made. With no
    // title, a reused cell keeps the text from its last use.
    auto cell = std::dynamic_pointer_cast<SearchViewCell>(table.dequeueReusableCellWithIdentifier("Cell"));
    if (!cell) cell = std::make_shared<SearchViewCell>(TableViewCellStyle::Default, "Cell");
    if (title) cell->titleLab()->setText(*title);
    return cell;
}
