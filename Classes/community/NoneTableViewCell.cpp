/*
 * Builds the empty-feed row with all four views hidden. It then picks which to show from
 * isPageBlog and isFollowingBlog each time it draws or applyFlags is called. When both flags are
 * set, the page flag wins and nothing is shown.
 */
#include "Classes/community/NoneTableViewCell.h"

#include "Classes/base/ImageScale.h"

using namespace kit;

NoneTableViewCell::NoneTableViewCell(std::string reuseIdentifier)
    : TableViewCell(Rect(0, 0, 320, 44), std::move(reuseIdentifier)) {
    contentView().setBackgroundColor(Color::fromWords(247, 247, 247));
    tipLabel = View::make<Label>(Rect(0, 160, 320, 40));
    tipLabel->setBackgroundColor(Color::clear());
    tipLabel->setFont(Font::systemFont(13));
    tipLabel->setTextAlignment(TextAlignment::Center);
    tipLabel->setTextColor(Color::gray(0.5));
    imageview1 = View::make<ImageView>(Rect(115, 70, 90, 85));
    imageview1->setImage(Image::named("duihuatuxing.png"));
    imageview2 = View::make<ImageView>(Rect(220, 190, 23, 68));
    imageview2->setImage(Image::named("xiajiantou.png"));
    btn = View::make<Button>(Rect(95, 255, 130, 37.5));
    btn->setTitle(std::string("推荐"));
    btn->setTitleColor(Color::black());
    btn->setBackgroundImage(ImageScale::imageAdapterOfName("tuijianBtn", "png"));
    btn->setBackgroundImage(ImageScale::imageAdapterOfName("tuijianBtn_over", "png"), ControlStates::Highlighted);
    // Every view starts hidden, so nothing shows until the flags are applied.
    for (const ViewPtr& v : std::initializer_list<ViewPtr>{tipLabel, imageview1, imageview2, btn}) {
        v->setHidden(true);
        contentView().addSubview(v);
    }
}

void NoneTableViewCell::applyFlags() {
    // A page list shows no view at all.
    if (isPageBlog) {
        for (const ViewPtr& v : std::initializer_list<ViewPtr>{tipLabel, imageview1, imageview2, btn}) v->setHidden(true);
    } else if (isFollowingBlog) {
        // The tip returns to its lower spot under the bubble, because the plain-feed case moves it
        // to the top.
        tipLabel->setFrame(Rect(0, 160, 320, 40));
        for (const ViewPtr& v : std::initializer_list<ViewPtr>{tipLabel, imageview1, imageview2, btn}) v->setHidden(false);
    } else {
        imageview1->setHidden(true);
        imageview2->setHidden(true);
        btn->setHidden(true);
        tipLabel->setHidden(false);
        // A plain feed shows only the tip, moved to the top of the row.
        tipLabel->setFrame(Rect(0, 0, 320, 40));
    }
}

void NoneTableViewCell::draw(BitmapContext& ctx, const Rect& rect) {
    // Flags are applied before each draw, so changing them takes effect on the next redraw even
    // without an applyFlags call.
    applyFlags();
    TableViewCell::draw(ctx, rect);
}
