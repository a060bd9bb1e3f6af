#pragma once
// One member's post on the restaurant detail page: the author band (icon in its ring, name,
// clock and time), the picture if any and the styled text, a separator under it. The page
// fills the views and sizes the labels; layoutSubviews places them from what they hold.
#include <memory>
#include <optional>
#include <string>

#include "Classes/widgets/QueltActionSheet.h"
#include "Classes/widgets/StyledContentLabel.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

class FeedCellForOrlimo : public kit::TableViewCell {
public:
    // The author's icon's side, and the widest the post's picture shows (layoutSubviews).
    static constexpr double kIconSide = 33;
    static constexpr double kPictureWidth = 310;

    explicit FeedCellForOrlimo(std::string reuseIdentifier);

    // The row height: the picture counted 310 wide (the given one, else the cached one of
    // the URL as its header gives it, else the loading picture while the URL is not empty)
    // plus the text's height.
    static double heightForCellWithWithImageUrlString(const std::string& url, const kit::ImagePtr& image,
                                                      const std::string& styleContent);
    // The same with the text measured already: its height, or nothing for no text (an empty
    // text that has markup counts 16).
    static double heightForCell(const std::string& url, const kit::ImagePtr& image, std::optional<double> textHeight);

    std::shared_ptr<kit::ImageView> headerBgImageView;
    std::shared_ptr<kit::ImageView> headerIcon;
    std::shared_ptr<kit::ImageView> headerIconCircle;
    std::shared_ptr<kit::Label> headerNicknameLabel;
    std::shared_ptr<ExButton> headerIconAndNicknameBtn;
    std::shared_ptr<kit::ImageView> headerTikImageView;
    std::shared_ptr<kit::Label> headerTimeLabel;
    std::shared_ptr<kit::View> centerBgView;
    std::shared_ptr<kit::ImageView> bottomSeprateView;
    std::shared_ptr<kit::ImageView> statusImageView;
    std::shared_ptr<StyledContentLabel> statusLabel;

    void layoutSubviews() override;
};
