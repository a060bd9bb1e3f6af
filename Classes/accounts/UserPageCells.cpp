/*
 * Builds the cell views of the user page: a count-over-caption button, a row of three thumbnail
 * buttons, a day header and a sideways-scrolling strip of item buttons. Each constructor makes its
 * labels or buttons and adds them to the cell's content view. Setters then refresh the cell:
 * configNum sets the counts, setDateString splits a date string across three labels, and
 * configeItems rebuilds the strip. layoutSubviews reapplies fixed frames, taken from the bounds'
 * width or from each button's index.
 */
#include "Classes/accounts/UserPageCells.h"

#include "Classes/base/StringDateStr.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextMeasure.h"

using namespace kit;

UserDataBtn::UserDataBtn(const Rect& frame) : Button(frame, ButtonType::Custom) {
    setBackgroundColor(Color::white());
    layer().borderWidth = 1;
    layer().borderColor = Color::fromWords(230, 227, 218);
    layer().cornerRadius = 3;
    numLabel_ = std::make_shared<Label>();
    numLabel_->setFont(Font::boldSystemFont(18));
    numLabel_->setTextColor(Color::fromWords(93, 93, 93));
    numLabel_->setTextAlignment(TextAlignment::Center);
    numLabel_->setBackgroundColor(Color::clear());
    // Both labels ignore touches, so a tap anywhere on the box reaches the button and fires its
    // actions.
    numLabel_->setUserInteractionEnabled(false);
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setFont(Font::systemFont(12));
    titleLabel_->setTextColor(Color::fromWords(156, 156, 156));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    titleLabel_->setBackgroundColor(Color::clear());
    titleLabel_->setUserInteractionEnabled(false);
    addSubview(numLabel_);
    addSubview(titleLabel_);
}

void UserDataBtn::configNum(const std::string& num, const std::string& iconFilename, const std::string& title) {
    (void)iconFilename;
    numLabel_->setText(num);
    titleLabel_->setText(title);
    // Measured with the same 12-point system font the caption uses, so titleWidth() reports the
    // caption's drawn width; setNeedsLayout makes layoutSubviews run again with the new text.
    titleWidth_ = textSize(title, Font::systemFont(12)).width;
    setNeedsLayout();
}

void UserDataBtn::layoutSubviews() {
    Button::layoutSubviews();
    const double w = bounds().size.width;
    // Both labels span the full width. The caption starts at y 23, so it overlaps the 25-high
    // number label by 2 points.
    numLabel_->setFrame(Rect(0, 0, w, 25));
    titleLabel_->setFrame(Rect(0, 23, w, 20));
}

UserTableViewBlogCell::UserTableViewBlogCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    // The three 90-wide buttons sit at x 10, 105 and 200, leaving 5-point gaps (10 + 90 = 100).
    // They stay hidden until the list controller gives them a post.
    const double xs[] = {10, 105, 200};
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = std::make_shared<ExButton>(Rect(xs[i], 0, 90, 90));
        buttons_[i]->setHidden(true);
        contentView().addSubview(buttons_[i]);
    }
}

UserTableViewDateCell::UserTableViewDateCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    day_ = std::make_shared<Label>(Rect(10, 0, 30, 40));
    day_->setFont(Font::boldSystemFont(25));
    day_->setTextColor(Color::fromWords(105, 105, 105));
    week_ = std::make_shared<Label>(Rect(43, 3, 30, 25));
    month_ = std::make_shared<Label>(Rect(43, 16, 100, 25));
    for (auto& l : {week_, month_}) {
        l->setFont(Font::systemFont(10));
        l->setTextColor(Color::fromWords(131, 146, 157));
    }
    for (auto& l : {day_, week_, month_}) {
        l->setBackgroundColor(Color::clear());
        contentView().addSubview(l);
    }
}

void UserTableViewDateCell::setDateString(const std::string& date) {
    dateString_ = date;
    // Anything shorter than the 10 characters of "yyyy-MM-dd" clears all three labels. A reused
    // cell then shows no old date, and substr is never asked for characters past the end.
    if (date.size() < 10) {
        day_->setText("");
        week_->setText("");
        month_->setText("");
        return;
    }
    // For a string shaped "yyyy-MM-dd…", characters 8–9 give the day, the first ten give the
    // weekday, and characters 0–6 give the "yyyy-MM" month label.
    day_->setText(date.substr(8, 2));
    week_->setText(StringDateStr::englishWeekday(StringDateStr::weekday(date.substr(0, 10))));
    month_->setText(date.substr(0, 7));
}

UserStateCell::UserStateCell(std::vector<std::string> items, std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    cellScrollView_ = std::make_shared<ScrollView>(Rect(0, 35.5, 320, 75));
    // A screen mode at least 640 pixels wide doubles the background's height, from 75 to 150.
    const bool retina = Screen::mainScreen().currentModeSize().width >= 640;
    newBgImage_ = std::make_shared<ImageView>(Image::named("cellBg.png"));
    newBgImage_->setFrame(Rect(0, 0, 2, retina ? 150 : 75));
    dateLabelView_ = View::make(Rect(10, 12.5, 67.5, 23));
    // No member keeps these three labels, so their tags 300–302 are the only way to reach them.
    // All three start at the same 30×23 frame; the first is bold 24-point and the others are
    // 12-point.
    const struct {
        int tag;
        bool bold;
        double size;
    } labels[] = {{300, true, 24}, {301, false, 12}, {302, false, 12}};
    for (const auto& l : labels) {
        auto label = std::make_shared<Label>(Rect(0, 0, 30, 23));
        label->setTag(l.tag);
        label->setFont(l.bold ? Font::boldSystemFont(l.size) : Font::systemFont(l.size));
        label->setTextColor(Color::fromWords(138, 138, 138));
        label->setBackgroundColor(Color::clear());
        dateLabelView_->addSubview(label);
    }
    contentView().addSubview(cellScrollView_);
    contentView().addSubview(dateLabelView_);
    configeItems(std::move(items));
}

void UserStateCell::configeItems(std::vector<std::string> items) {
    items_ = std::move(items);
    // Iterates over a copy, because each removal changes the scroll view's own subview list. This
    // clears the background and every old button.
    for (auto& sub : std::vector<ViewPtr>(cellScrollView_->subviews())) sub->removeFromSuperview();
    // Each item takes 75 points after a 10-point margin. For example, 3 items give 10 + 225 = 235.
    const double width = 10 + 75.0 * double(items_.size());
    cellScrollView_->setContentSize(Size(width, 75));
    // The background starts 200 points left of the content. It is 800 wide, or content width + 500
    // once the content passes 280. For example, 4 items give 310 and so 810.
    newBgImage_->setFrame(Rect(-200, 0, width > 280 ? width + 500 : 800, newBgImage_->frame().size.height));
    // Added before the buttons so it lies underneath them.
    cellScrollView_->addSubview(newBgImage_);
    for (size_t i = 0; i < items_.size(); ++i) {
        auto b = std::make_shared<ExButton>(Rect(10 + 75.0 * double(i), 5, 65, 65));
        // Tags 400 + i are how layoutSubviews finds each button again.
        b->setTag(400 + int(i));
        cellScrollView_->addSubview(b);
    }
}

// Re-frames each button with the same index formula configeItems used. A tag that is not found is
// skipped.
void UserStateCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    for (size_t i = 0; i < items_.size(); ++i)
        if (auto b = cellScrollView_->viewWithTag(400 + int(i))) b->setFrame(Rect(10 + 75.0 * double(i), 5, 65, 65));
}
