/*
 * Draws one feed post as a table row, and gives the sizes a controller needs to know a row's
 * height before the row is built. The constructor builds every view once. Header icons, labels and
 * the picture go straight on the cell with touches off, while the buttons, the card background and
 * the text go in the content view. pictureHeight and rowHeight work only from numbers, so heights
 * can be computed from data alone. layoutSubviews then places the views from what they hold and
 * from showsFooter_, and setShowsFooter asks for that layout again.
 */
#include "Classes/community/BlogCell.h"

#include <algorithm>

#include "Classes/base/ImageScale.h"

using namespace kit;

namespace {
const Color kGrey102 = Color::fromWords(102, 102, 102);

// Adds a view to the given parent, normally the cell itself, and returns it so the member can be
// assigned in one line.
template <typename T>
std::shared_ptr<T> layerView(View& parent, std::shared_ptr<T> v) {
    v->setUserInteractionEnabled(false);  // drawn over the content view, touches pass below
    parent.addSubview(v);
    return v;
}
}  // namespace

// The frame is only a starting size; the table sets the real width and height, and layoutSubviews
// works in a 320-wide design.
BlogCell::BlogCell(std::string reuseIdentifier) : TableViewCell(Rect(0, 0, 320, 44), std::move(reuseIdentifier)) {
    setBackgroundColor(Color::clear());
    contentView().setBackgroundColor(Color::clear());

    centerBgView = View::make<View>(Rect());
    centerBgView->setBackgroundColor(Color::fromWords(246, 244, 232));
    contentView().addSubview(centerBgView);

    // The picture is added to the cell rather than the content view, so it draws above
    // centerBgView.
    mainImageView = layerView(*this, View::make<ImageView>(Rect(0, 44, 0, 0)));
    headerBgImageView = layerView(*this, View::make<ImageView>(Rect(5, 0, 310, 50)));
    headerBgImageView->setImage(Image::named("bloglist_top_bg.png"));
    headerIcon = layerView(*this, View::make<ImageView>(Rect(11, 6, kIconSide, kIconSide)));
    headerIconCircle = layerView(*this, View::make<ImageView>(Rect(10, 5, 35, 35)));
    headerIconCircle->setImage(Image::named("bloglist_icon_mask.png"));
    headerNicknameLabel = layerView(*this, View::make<Label>(Rect(50, 15, 100, 30)));
    headerNicknameLabel->setBackgroundColor(Color::clear());
    headerNicknameLabel->setFont(Font::systemFont(14));
    headerNicknameLabel->setTextColor(kGrey102);
    headerNicknameLabel->setLineBreakMode(LineBreakMode::TailTruncation);

    // Kept in the content view with touches enabled; layoutSubviews widens it over the icon and
    // the name.
    headerIconAndNicknameBtn = View::make<Button>(Rect(5, 2, 120, 40));
    contentView().addSubview(headerIconAndNicknameBtn);

    headerTikImageView = layerView(*this, View::make<ImageView>(Rect()));
    headerTikImageView->setImage(Image::named("bloglist_time.png"));
    headerTimeLabel = layerView(*this, View::make<Label>(Rect()));
    headerTimeLabel->setBackgroundColor(Color::clear());
    headerTimeLabel->setFont(Font::systemFont(10));
    headerTimeLabel->setTextColor(Color::gray(0.5));

    contentLabel = View::make<StyledContentLabel>(Rect());
    contentLabel->setBackgroundColor(Color::clear());
    contentLabel->setTextColor(kGrey102);
    contentLabel->setFont(Font::systemFont(14));
    contentView().addSubview(contentLabel);

    bottomSeparateView = View::make<ImageView>(Rect());
    bottomSeparateView->setImage(Image::named("bloglist_bottom_line.png"));
    contentView().addSubview(bottomSeparateView);

    bottomBgview = View::make<ImageView>(Rect(0, 0, 320, 60));
    bottomBgview->setImage(Image::named("blog_bottom_bg.png"));
    // The footer starts hidden, and layoutSubviews shows it only while showsFooter_ is on.
    bottomBgview->setHidden(true);
    contentView().addSubview(bottomBgview);
    trashBtn = View::make<Button>(Rect(15, 399, 30, 30));
    trashBtn->setBackgroundImage(ImageScale::imageAdapterOfName("trash", "png"));
    trashBtn->setHidden(true);
    contentView().addSubview(trashBtn);

    gifBtn = View::make<Button>(Rect(0, 0, 60, 60));
    gifBtn->setBackgroundImage(ImageScale::imageAdapterOfName("gifPlayBtn", "png"));
    gifBtn->setBackgroundImage(ImageScale::imageAdapterOfName("gifPlayBtn_over", "png"), ControlStates::Highlighted);
    // Added to the cell itself, so it stays above the picture it is centred on.
    addSubview(gifBtn);
}

double BlogCell::pictureHeight(double width, double height) {
    // Zero or negative sizes give 0, which rowHeight treats as having no picture.
    if (width <= 0 || height <= 0) return 0;
    // A wide picture keeps its aspect at 310 wide, so 620×400 becomes 200. A narrower one keeps
    // its own height, so 200×150 stays 150.
    return width >= kPictureWidth ? height * kPictureWidth / width : height;
}

double BlogCell::rowHeight(double textHeight, double pictureHeight, bool withFooter) {
    // Text 40 and picture 200 with a footer give 40 + 200 + 70 + 12 + 60 = 382. With no picture
    // the extra 12 is not added.
    double h = textHeight + pictureHeight + 70;
    if (pictureHeight > 0) h += 12;
    if (withFooter) h += kFooterHeight;
    return h;
}

void BlogCell::setShowsFooter(bool on) {
    showsFooter_ = on;
    // The footer is placed only during layout, so a change of this flag needs another layout pass.
    setNeedsLayout();
}

void BlogCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    headerBgImageView->setFrame(Rect(5, 0, 310, 50));

    const double timeWidth = headerTimeLabel->sizeThatFits(Size(320, 30)).width;
    // Right-aligned to x 310 at its fitted width, with the clock icon 15 points to its left.
    headerTimeLabel->setFrame(Rect(310 - timeWidth, 10, timeWidth, 30));
    headerTikImageView->setFrame(Rect(headerTimeLabel->frame().x() - 15, 20, 10, 10));

    Rect name = headerNicknameLabel->frame();
    // The name is sized to fit elsewhere; here it is capped at 180 wide, which keeps long names
    // clear of the time.
    if (name.width() > 180) headerNicknameLabel->setFrame(Rect(name.x(), name.y(), 180, 30));
    name = headerNicknameLabel->frame();
    const Rect btn = headerIconAndNicknameBtn->frame();
    // The tap area grows with the name: 45 points for the icon plus the name's width.
    headerIconAndNicknameBtn->setFrame(Rect(btn.x(), btn.y(), name.width() + 45, btn.height()));

    double cardHeight;
    const ImagePtr& picture = mainImageView->image();
    // The label is given a zero-height frame at width 300 first, so sizeThatFits measures at the
    // width the text will really have.
    const double textHeight = [&] {
        contentLabel->setFrame(Rect(10, 0, 300, 0));
        return contentLabel->sizeThatFits(Size(300, 100000)).height;
    }();
    // Hidden or empty pictures take the else branch, where the text moves up to y 50 and the card
    // loses the 12-point gap.
    if (picture && !mainImageView->isHidden() && picture->size().width > 0) {
        const double w = picture->size().width, h = pictureHeight(w, picture->size().height);
        if (w >= 310) mainImageView->setFrame(Rect(5, 50, 310, h));
        else mainImageView->setFrame(Rect(155 - w / 2, 50, w, h));
        contentLabel->setFrame(Rect(10, mainImageView->frame().maxY() + 12, 300, textHeight));
        // The card spans the picture, the 12-point gap, the text and 10 points of padding below
        // it.
        cardHeight = h + textHeight + 12 + 10;
    } else {
        mainImageView->setFrame(Rect(5, 50, 0, 0));
        contentLabel->setFrame(Rect(10, 50, 300, textHeight));
        cardHeight = textHeight + 10;
    }
    centerBgView->setFrame(Rect(5, 50, 310, cardHeight));

    bottomBgview->setHidden(!showsFooter_);
    if (showsFooter_) {
        // The footer starts 15 below the text, and the delete button sits 15 inside the footer.
        const double footerY = contentLabel->frame().maxY() + 15;
        bottomBgview->setFrame(Rect(0, footerY, 320, kFooterHeight));
        trashBtn->setFrame(Rect(15, footerY + 15, 30, 30));
    } else {
        trashBtn->setHidden(true);  // never shown without its footer
    }
    // A 5-point separator line sits directly under the card.
    bottomSeparateView->setFrame(Rect(5, centerBgView->frame().maxY(), 310, 5));
    // Only a visible play button is moved, onto the centre of the picture's new frame.
    if (!gifBtn->isHidden()) gifBtn->setCenter(mainImageView->center());
}
