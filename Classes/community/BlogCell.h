#pragma once
// The row of one post in the feeds: author header (icon, name, time), the picture and the
// styled text on a card, a GIF play button over the picture, and a footer with the delete
// button that only the author's own list shows. The feed fills the views and attaches the
// actions; layoutSubviews places them from what they hold.
#include <memory>

#include "Classes/widgets/StyledContentLabel.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

class BlogCell : public kit::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "cell";
    static constexpr double kFooterHeight = 60;
    // The author's icon is shown in a square this wide; a post's picture at most kPictureWidth.
    static constexpr double kIconSide = 33;
    static constexpr double kPictureWidth = 310;

    explicit BlogCell(std::string reuseIdentifier = kReuseIdentifier);

    // The height a post row needs for a text and a picture of these heights.
    static double rowHeight(double textHeight, double pictureHeight, bool withFooter);
    // The shown height of a picture: scaled to 310 wide when it is at least that wide.
    static double pictureHeight(double width, double height);

    std::shared_ptr<kit::ImageView> headerBgImageView;
    std::shared_ptr<kit::ImageView> headerIcon;
    std::shared_ptr<kit::ImageView> headerIconCircle;
    std::shared_ptr<kit::Label> headerNicknameLabel;
    std::shared_ptr<kit::Button> headerIconAndNicknameBtn;
    std::shared_ptr<kit::ImageView> headerTikImageView;
    std::shared_ptr<kit::Label> headerTimeLabel;
    std::shared_ptr<kit::View> centerBgView;
    std::shared_ptr<kit::ImageView> mainImageView;
    std::shared_ptr<StyledContentLabel> contentLabel;
    std::shared_ptr<kit::Button> gifBtn;
    std::shared_ptr<kit::ImageView> bottomBgview;
    std::shared_ptr<kit::ImageView> bottomSeparateView;
    std::shared_ptr<kit::Button> trashBtn;

    // On: the footer (background and delete button) is laid out under the card.
    void setShowsFooter(bool on);
    bool showsFooter() const { return showsFooter_; }

    void layoutSubviews() override;

private:
    bool showsFooter_ = false;
};
