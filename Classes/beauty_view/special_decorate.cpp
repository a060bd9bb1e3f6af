/*
 * Lays out the sticker strip on a paged grid of three columns and keeps its content width at whole
 * pages. initWithFrame puts the download button with its count badge in the first slot, hands the
 * maps to init_scroll_view_by_pos, and only then sets _count and shows it. Every button or cell
 * takes its centre from the current _unit_count and then calls placed(), which advances the
 * position and recomputes the page count.
 */
#include "Classes/beauty_view/special_decorate.h"

#include <cmath>
#include <cstdio>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/widgets/create_active_factory.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Text.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"

// A width-to-height ratio within 0.01 of 0.5633803 gives 15 slots a page (five rows of three), any
// other screen 12; a zero height takes the 12 case without dividing.
int special_decorate::slotsPerPage() {
    const kit::Rect b = kit::Screen::mainScreen().bounds();
    const bool fourInch = b.height() > 0 && std::fabs(b.width() / b.height() - 0.5633803) < 0.01;
    return fourInch ? 15 : 12;
}

// Pages sit 640 apart, so y is pulled back one page height (830 or 664) per page. At 12 a page,
// slot 13 is page 1, column 1, row 4: x = 195 + 130 + 640 = 965, y = 4 × 166 + 95 − 664 = 95, the
// second page's top row.
kit::Point special_decorate::slotCentre(int slot) {
    const int perPage = slotsPerPage();
    const int rise = perPage == 15 ? 830 : 664;
    const int page = slot / perPage;
    const int column = slot % 3;
    const double x = column * 195 + 130 + page * 640;
    const double y = (slot / 3) * 166 + 95 - page * rise;
    return {create_active_factory::fit_x_to_bound(float(x)), create_active_factory::fit_x_to_bound(float(y))};
}

void special_decorate::initWithFrame(const PlaceMap& pos, const TextMap& name, const TextMap& flag, int count,
                                     const std::string& key) {
    // The badge is built from the caller's count while _count is still zero; _count takes that
    // count only after the base strip has placed its cells.
    _current_effect_key = "beauty_noframe.png";
    inteval = 70;
    _pos = 0;
    _count = 0;
    add_upload(count);
    init_scroll_view_by_pos(pos, name, flag, key);
    setContentOffset({0, 0});
    _count = count;
    setCountText();
}

// Pages round up: 13 slots at 12 a page give 1 + 1 = 2 pages, twice the strip's width.
void special_decorate::placed() {
    increment_pos();
    const int perPage = slotsPerPage();
    const int pages = _unit_count / perPage + (_unit_count % perPage ? 1 : 0);
    setContentSize({bounds().width() * pages, 0});
}

void special_decorate::addCell(const std::string& name, const std::string& key, const std::string& flag,
                               kit::ImagePtr thumb) {
    // Decided before thumb is moved into createSpecial, which leaves thumb empty.
    const bool ask = !thumb && askThumbs_;
    auto cell = scroll_unit::createSpecial({_pos + 2.5, 0, kCell, kCell}, name, key, flag, std::move(thumb));
    if (!cell) return;
    if (ask) fillThumbnail(cell);
    // Reads _unit_count before placed() runs, so the cell takes the slot as it stands now.
    cell->setCenter(slotCentre(_unit_count));
    cell->setBackgroundColor(kit::Color::clear());
    cell->setDelegate(std::static_pointer_cast<scroll_view_base>(shared_from_this()));
    const double h = bounds().height();
    // Scales with the strip height: at h = 70 the frame is 9.5 right of the cell's left edge, 6
    // down, 30 by 30.
    _effect_frame_dic[key] = {cell->frame().x() + 0.13571428 * h, 1.2 * h / 14, 0.42857143 * h, 0.42857143 * h};
    // The grid shows no selection mark once it holds more than the source cell.
    if (_effect_bg) _effect_bg->setHidden(true);
    placed();
    addSubview(cell);
    if (_init_over) {
        --_count;
        setCountText();
    }
}

std::shared_ptr<kit::Button> special_decorate::makeButton(const kit::Rect& badge, double labelY, int count) {
    auto button = kit::View::make<kit::Button>(kit::Rect{0, 0, kCell, kCell});
    button->setCenter(slotCentre(_unit_count));
    askButtonPicture(button, kDownloadPicture);
    // The closure is owned by the button, so it holds both sides weakly; a tap after the strip is
    // gone does nothing, and a gone button reaches down_load as null.
    std::weak_ptr<scroll_view_base> weak = std::static_pointer_cast<scroll_view_base>(shared_from_this());
    std::weak_ptr<kit::Button> sender = button;
    button->addAction(
        [weak, sender] {
            auto self = weak.lock();
            auto b = sender.lock();
            if (self) self->down_load(b.get());
        },
        kit::ControlEvent::TouchUpInside);
    badge_ = kit::View::make<kit::ImageView>(badge);
    badge_->setImage(kit::Image::named(kBadgePicture));
    _down_load_count_label = kit::View::make<kit::Label>(kit::Rect{0, labelY, 36, 23});
    char text[16];
    std::snprintf(text, sizeof text, "%d", count);
    _down_load_count_label->setText(text);
    _down_load_count_label->setTextColor(kit::Color::white());
    _down_load_count_label->setFont(kit::Font::systemFont(13));
    _down_load_count_label->setBackgroundColor(kit::Color::clear());
    _down_load_count_label->setTextAlignment(kit::TextAlignment::Center);
    badge_->addSubview(_down_load_count_label);
    button->addSubview(badge_);
    return button;
}

void special_decorate::add_upload(int count) {
    const double w = bounds().width(), h = bounds().height();
    // A 36 by 23 badge at one eighth of the strip width, 15 above the button; the label sits h/480
    // above the badge top.
    _down_load_btn = makeButton({w / 8, -15, 36, 23}, -h / 480, count);
    addSubview(_down_load_btn);
    placed();
}

void special_decorate::add_decorate_upload(int count) {
    const double w = bounds().width(), h = bounds().height();
    _down_load_btn = makeButton({w / 8, -15, w * 0.109375, w * 0.109375}, -h / 192, count);
    addSubview(_down_load_btn);
    placed();
}

void special_decorate::decorate_change_left() {
    // Acts only when the strip's delegate is a decorate_scroll_view_effect; a current key missing
    // from the map changes nothing.
    auto d = std::dynamic_pointer_cast<decorate_scroll_view_effect>(stripDelegate());
    if (!d) return;
    auto it = change_left_effect_dic.find(_current_effect_key);
    if (it != change_left_effect_dic.end()) change_effect_by_key(it->second);
}

void special_decorate::decorate_change_right() {
    auto d = std::dynamic_pointer_cast<decorate_scroll_view_effect>(stripDelegate());
    if (!d) return;
    auto it = change_right_effect_dic.find(_current_effect_key);
    if (it != change_right_effect_dic.end()) change_effect_by_key(it->second);
}
