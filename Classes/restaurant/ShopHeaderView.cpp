/*
 * Builds both restaurant heads from one set of texts and places their elements. The shared base
 * turns the texts into labels and badge pictures, choosing fonts, colours and the average's prefix
 * by kind, and lays out the name line: the name is measured into the width the badges leave, the
 * badges follow it and the star picture sits below. Each subclass adds the elements it shows and
 * places the rest in its own rows; the frame-only constructors make no elements, so every layout
 * step returns at once for them.
 */
#include "Classes/restaurant/ShopHeaderView.h"

#include <algorithm>
#include <cmath>

#include "Classes/restaurant/ShopDetailCells.h"
#include "kit/graphics/Text.h"

using namespace kit;

namespace {
const Color kBrown = Color::fromWords(124, 62, 13);

std::shared_ptr<Label> headLabel(const std::string& text, const Font& font, std::optional<Color> colour) {
    auto label = shopPageLabel(font, colour);
    label->setText(text);
    return label;
}

// A badge takes its picture's size; without one it stays empty at size zero.
std::shared_ptr<ImageView> picture(const std::optional<std::string>& name) {
    auto image = name ? Image::named(*name) : nullptr;
    if (!image) return std::make_shared<ImageView>(Rect());
    return std::make_shared<ImageView>(image);
}

// Only the exact flag "1" turns a badge on; "0", "" or any other text gives no picture.
std::optional<std::string> badge(const std::string& flag, const char* name) {
    if (flag == "1") return std::string(name);
    return std::nullopt;
}

// Truncates to whole points and turns zero, negative or NaN widths into 0: 12.7 gives 12.
unsigned whole(double w) { return w > 0 ? static_cast<unsigned>(w) : 0u; }
}  // namespace

std::optional<std::string> RestaurantHeaderBase::starImageName(const std::string& star) {
    static const char* const kStars[] = {"xx0.png", "xx1.png", "xx2.png", "xx3.png", "xx4.png", "xx5.png"};
    // Exactly one character from '0' to '5': "3" gives the table's entry at index 3, while "", "6"
    // or "35" give nothing.
    if (star.size() != 1 || star[0] < '0' || star[0] > '5') return std::nullopt;
    return std::string(kStars[star[0] - '0']);
}

RestaurantHeaderBase::RestaurantHeaderBase(Kind kind, const RestaurantHeaderTexts& t) : View(Rect()), kind_(kind) {
    const bool header = kind == Kind::Header;
    // The header keeps the labels' default colours; the title line uses a white name and brown
    // other texts.
    const std::optional<Color> colour = header ? std::nullopt : std::optional<Color>(kBrown);
    title_ = headLabel(t.title, Font::boldSystemFont(header ? 18 : 16),
                       header ? std::nullopt : std::optional<Color>(Color::white()));
    dish_ = headLabel(t.dish, Font::systemFont(14), colour);
    // An empty average stays empty, so no bare prefix shows; the header's prefix has a space after
    // the colon, the title line's has none.
    average_ = headLabel(t.average.empty() ? std::string() : (header ? "人均: " : "人均:") + t.average,
                         Font::systemFont(14), colour);
    area_ = headLabel(t.area, Font::systemFont(14), colour);
    star_ = picture(starImageName(t.star));
    vouch_ = picture(badge(t.vouch, "join.png"));
    discount_ = picture(badge(t.discount, "discount.png"));
    pepsi_ = picture(badge(t.pepsi, "pepsi.png"));
}

double RestaurantHeaderBase::left() const { return bounds().origin.x + (kind_ == Kind::Header ? 15 : 20); }

unsigned RestaurantHeaderBase::getTitleWide() const {
    if (!title_) return 0;
    // g is the room the badges take: the vouch width plus 2, then each further badge's width with
    // 2 before it when something came before. Example: vouch 20 and discount 16, no pepsi: 22,
    // then 24 + 16 = 40.
    unsigned g = 0;
    // Widths come from the badges' current frames; layout keeps their sizes, so repeated layouts
    // give the same result.
    const unsigned v = whole(vouch_->frame().width());
    if (v >= 1) g = v + 2;
    for (const auto& b : {discount_, pepsi_}) {
        const unsigned w = whole(b->frame().width());
        if (w >= 1) g = (g > 0 ? g + 2 : g) + w;
    }
    if (title_->text().empty()) return 0;
    // The header's name line has 290 points, the title line's 280; 40 points of badges leave the
    // header's name 250. Badges that fill the line leave it no width.
    const double room = (kind_ == Kind::Header ? 290.0 : 280.0) - g;
    if (room <= 0) return 0;
    // Wrapped measuring keeps the width within room; the result is cut to whole points.
    return whole(measureText(title_->text(), title_->font(), Size(room, 20000), text::LineBreak::WordWrap).width);
}

void RestaurantHeaderBase::layoutSubviews() {
    View::layoutSubviews();
    // Frame-only heads have no elements, so layout stops here.
    if (!title_) return;
    const double x = left();
    const double w = getTitleWide();
    title_->setFrame(Rect(x, 5, w, 25));
    const Size vs = vouch_->frame().size, ds = discount_->frame().size, ps = pepsi_->frame().size;
    // Badges follow the name at y 5. Example: x 15, name 100, vouch 20, discount 16: vouch at 117,
    // discount at 139, pepsi at 157.
    vouch_->setFrame(Rect(x + w + 2, 5, vs.width, vs.height));
    // The discount starts 2 points after the vouch when there is one, else 2 points after the
    // name.
    const double dx = x + w + vs.width + (vs.width > 0 ? 4 : 2);
    discount_->setFrame(Rect(dx, 5, ds.width, ds.height));
    pepsi_->setFrame(Rect(dx + ds.width + (ds.width > 2 ? 2 : 0), 5, ps.width, ps.height));
    // The star is centred in a 25-point line, then moved down 5 in the header or 30 in the title
    // line: a 15-point star lands at y 10 or 35, and one taller than 25 is not moved up. Without a
    // picture its frame stays as it is.
    if (auto image = star_->image()) {
        const Size s = image->size();
        const double y = std::max(0.0, (25 - s.height) / 2) + (kind_ == Kind::Header ? 5 : 30);
        star_->setFrame(Rect(x, y, s.width, s.height));
    }
}

// --- the header

ShopHeaderView::ShopHeaderView(const std::string& title, const std::string& dish, const std::string& average,
                               const std::string& star, const std::string& vouch, const std::string& discount,
                               const std::string& pepsi, const std::string& area)
    : RestaurantHeaderBase(Kind::Header, {title, dish, average, star, vouch, discount, pepsi, area}) {
    // Taste and service start empty for the owner to fill.
    taste_ = headLabel("", Font::systemFont(14), std::nullopt);
    service_ = headLabel("", Font::systemFont(14), std::nullopt);
    commentButton_ = std::make_shared<Button>(Rect(), ButtonType::Custom);
    checkInButton_ = std::make_shared<Button>(Rect(), ButtonType::Custom);
    // Each button's tap goes through comment or checkIn on to the delegate.
    commentButton_->addAction([this] { comment(); }, ControlEvent::TouchUpInside);
    checkInButton_->addAction([this] { checkIn(); }, ControlEvent::TouchUpInside);
    // The header adds no name or badges to itself; those are the title line's.
    for (const ViewPtr& v : std::initializer_list<ViewPtr>{commentButton_, checkInButton_, dish_, average_, area_,
                                                           star_, taste_, service_})
        addSubview(v);
}

ShopHeaderView::ShopHeaderView(const Rect& frame) : RestaurantHeaderBase(Kind::Header, frame) {}

void ShopHeaderView::comment() {
    // Does nothing when the delegate was never set or is gone.
    if (auto d = delegate.lock()) d->shopHeaderViewComment(this);
}

void ShopHeaderView::checkIn() {
    if (auto d = delegate.lock()) d->shopHeaderViewCheckIn(this);
}

void ShopHeaderView::layoutSubviews() {
    RestaurantHeaderBase::layoutSubviews();
    if (!title_) return;
    const double x = left();
    // Two columns at x and x + 150, in rows 25 points apart from y 5; the buttons below at y 83
    // are 137 wide and 150 apart.
    dish_->setFrame(Rect(x + 150, 5, 200, 25));
    average_->setFrame(Rect(x, 30, 100, 25));
    area_->setFrame(Rect(x + 150, 30, 200, 25));
    taste_->setFrame(Rect(x, 55, 100, 25));
    service_->setFrame(Rect(x + 150, 55, 200, 25));
    checkInButton_->setFrame(Rect(x - 3, 83, 137, 33));
    commentButton_->setFrame(Rect(x + 147, 83, 137, 33));
}

// --- the title line

RestaurantTitleView::RestaurantTitleView(const std::string& title, const std::string& dish,
                                         const std::string& average, const std::string& star,
                                         const std::string& vouch, const std::string& discount,
                                         const std::string& pepsi, const std::string& area)
    : RestaurantHeaderBase(Kind::Title, {title, dish, average, star, vouch, discount, pepsi, area}) {
    // The title line adds only the name and the three badges to itself.
    for (const ViewPtr& v : std::initializer_list<ViewPtr>{title_, vouch_, discount_, pepsi_}) addSubview(v);
}

RestaurantTitleView::RestaurantTitleView(const Rect& frame) : RestaurantHeaderBase(Kind::Title, frame) {}

void RestaurantTitleView::layoutSubviews() {
    RestaurantHeaderBase::layoutSubviews();
    if (!title_) return;
    const double x = left();
    // The average takes the second row's right column beside the star; dish and area fill the
    // third row.
    average_->setFrame(Rect(x + 150, 30, 200, 25));
    dish_->setFrame(Rect(x, 55, 100, 25));
    area_->setFrame(Rect(x + 150, 55, 200, 25));
}
