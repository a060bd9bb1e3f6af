/*
 * Lays out one feed row. A header holds a background, an icon under a circular mask, a nickname,
 * and a time with a clock mark; below it sit an optional picture, styled text on a tinted panel,
 * and a bottom rule. layoutSubviews places the picture and text from the picture's size and the
 * text's fitted height, then sizes the panel and rule under them. The static height methods
 * measure text and picture without a cell. They take the picture's size from the image, the disk
 * cache's header or the loading picture.
 */
#include "Classes/restaurant/FeedCellForOrlimo.h"

#include <optional>
#include <utility>

#include "Classes/base/ImageCache.h"
#include "kit/net/OutsidePictures.h"
#include "kit/ui/StyledText.h"

using namespace kit;

namespace {

const Color kGrey4 = Color::gray(0.4);

// An image view that takes no touches; given no name it starts empty.
std::shared_ptr<ImageView> picture(const Rect& r, const char* name) {
    auto v = std::make_shared<ImageView>(r);
    if (name) v->setImage(Image::named(name));
    v->setUserInteractionEnabled(false);
    return v;
}

StyledText styled(const std::string& markup) {
    // Markup that does not parse as XHTML is shown as plain text.
    auto s = StyledText::fromXHTML(markup, true, true);
    return s ? std::move(*s) : StyledText::fromText(markup, true);
}

}  // namespace

FeedCellForOrlimo::FeedCellForOrlimo(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    headerBgImageView = picture(Rect(5, 0, 310, 50), "bloglist_top_bg.png");
    headerIcon = picture(Rect(11, 6, kIconSide, kIconSide), nullptr);
    headerIconCircle = picture(Rect(10, 5, 35, 35), "bloglist_icon_mask.png");
    headerNicknameLabel = std::make_shared<Label>(Rect(50, 15, 100, 30));
    headerNicknameLabel->setBackgroundColor(Color::clear());
    headerNicknameLabel->setFont(Font::systemFont(14));
    headerNicknameLabel->setTextColor(kGrey4);
    headerNicknameLabel->setLineBreakMode(LineBreakMode::TailTruncation);
    headerNicknameLabel->setUserInteractionEnabled(false);
    headerIconAndNicknameBtn = std::make_shared<ExButton>(Rect(5, 2, 120, 40));
    headerTikImageView = picture(Rect(), "bloglist_time.png");
    headerTimeLabel = std::make_shared<Label>(Rect());
    headerTimeLabel->setBackgroundColor(Color::clear());
    headerTimeLabel->setFont(Font::systemFont(10));
    headerTimeLabel->setTextColor(Color::gray(0.5));
    headerTimeLabel->setUserInteractionEnabled(false);
    // The picture starts with no size; layoutSubviews gives it one.
    statusImageView = picture(Rect(0, 44, 0, 0), nullptr);
    statusLabel = std::make_shared<StyledContentLabel>(Rect());
    statusLabel->setBackgroundColor(Color::clear());
    statusLabel->setTextColor(kGrey4);
    statusLabel->setFont(Font::systemFont(14));
    centerBgView = View::make(Rect());
    centerBgView->setBackgroundColor(Color::fromWords(246, 244, 232));
    centerBgView->setUserInteractionEnabled(false);
    bottomSeprateView = picture(Rect(), "bloglist_bottom_line.png");

    // The header and the picture lie over the content view and take no touches; only the
    // author button and the text do.
    contentView().addSubview(centerBgView);
    for (const ViewPtr& v : std::initializer_list<ViewPtr>{statusImageView, headerBgImageView, headerIcon,
                                                           headerIconCircle, headerNicknameLabel})
        addSubview(v);
    contentView().addSubview(headerIconAndNicknameBtn);
    addSubview(headerTikImageView);
    addSubview(headerTimeLabel);
    contentView().addSubview(statusLabel);
    contentView().addSubview(bottomSeprateView);
    contentView().setBackgroundColor(Color::clear());
}

void FeedCellForOrlimo::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // Over the content view, yet still under the author button.
    bringSubviewToFront(headerTikImageView.get());
    bringSubviewToFront(headerTimeLabel.get());
    headerBgImageView->setFrame(Rect(5, 0, 310, 50));
    const double w = headerTimeLabel->frame().width();
    // The time label keeps its width and is pinned to end at x 310; the clock mark sits 15 points
    // to its left.
    headerTimeLabel->setFrame(Rect(310 - w, 10, w, 30));
    headerTikImageView->setFrame(Rect(headerTimeLabel->frame().x() - 15, 20, 10, 10));
    Rect nick = headerNicknameLabel->frame();
    // The nickname is cut to 180 wide. The author button spans it plus 45 for the icon, so a
    // 100-wide nickname gives a 145-wide button.
    if (nick.width() > 180) headerNicknameLabel->setFrame(Rect(nick.x(), nick.y(), 180, 30));
    Rect btn = headerIconAndNicknameBtn->frame();
    headerIconAndNicknameBtn->setFrame(Rect(btn.x(), btn.y(), headerNicknameLabel->frame().width() + 45, btn.height()));

    double c = 0;
    const ImagePtr image = statusImageView->image();
    const Size s = image ? image->size() : Size();
    if (!statusImageView->isHidden() && s.width > 0 && s.height > 0) {
        // A picture 310 wide or wider is scaled to 310 keeping its ratio, so 620 by 400 becomes
        // 310 by 200. A narrower one keeps its size, centred on x 155.
        if (s.width >= 310) statusImageView->setFrame(Rect(5, 50, 310, s.height * 310 / s.width));
        else statusImageView->setFrame(Rect(155 - s.width / 2, 50, s.width, s.height));
        const Rect pic = statusImageView->frame();
        statusLabel->setFrame(Rect(10, pic.maxY() + 8, 300, statusLabel->frame().height()));
        statusLabel->sizeToFit();
        // Picture, text, the 8-point gap and 4 more.
        c = pic.height() + statusLabel->frame().height() + 12;
    } else {
        // A hidden picture, no picture, or one with a zero side collapses, and the text starts
        // right under the header.
        statusImageView->setFrame(Rect(5, 50, 0, 0));
        statusLabel->setFrame(Rect(10, 50, 300, statusLabel->frame().height()));
        statusLabel->sizeToFit();
        c = statusLabel->frame().height();
    }
    // The panel is 10 taller than its content, and the rule sits right under it.
    centerBgView->setFrame(Rect(5, 50, 310, c + 10));
    bottomSeprateView->setFrame(Rect(5, centerBgView->frame().maxY(), 310, 5));
}

double FeedCellForOrlimo::heightForCellWithWithImageUrlString(const std::string& url, const ImagePtr& image,
                                                              const std::string& styleContent) {
    std::optional<double> text;
    // Text is measured only when there is some, on a 300-wide label with the cell's 14-point font;
    // empty text counts as none.
    if (!styleContent.empty()) {
        StyledContentLabel label(Rect(0, 0, 300, 0));
        label.setFont(Font::systemFont(14));
        label.setText(styled(styleContent));
        text = label.sizeThatFits(Size(300, 100000)).height;
    }
    return heightForCell(url, image, text);
}

double FeedCellForOrlimo::heightForCell(const std::string& url, const ImagePtr& image, std::optional<double> textHeight) {
    // The disk cache's copy is measured by its header: nothing is decoded to measure a row.
    std::optional<Size> pic;
    if (image) pic = image->size();
    // Without an image, the size the disk cache stores for the URL is used; failing that, the
    // loading picture's size while a URL is set.
    if (!pic && !url.empty()) pic = kit::cachedPictureShownSize(ImageCache::keyFor(url));
    if (!pic && !url.empty())
        if (auto loading = Image::named("blogImageLoading.png")) pic = loading->size();
    double p = 0;
    // A picture without width has no height to scale to: counted as none.
    if (pic && pic->width > 0) p = pic->height * 310 / pic->width + 12;
    double s = 0;
    // Text measured as 0 still counts 16; absent text counts 0.
    if (textHeight) s = *textHeight > 0 ? *textHeight : 16;
    // A 620 by 400 picture (200 + 12) with 40 of text gives 212 + 40 + 70 = 322.
    return p + s + 50 + 15 + 5;
}
