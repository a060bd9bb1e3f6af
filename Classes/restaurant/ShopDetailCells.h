/*
 * Declares five table cells that follow one pattern: the constructor builds labels and pictures
 * through shopPageLabel, accessors hand them out for the owner to fill, and layoutSubviews places
 * them at fixed offsets from the content view's left edge plus 15 points, doing nothing while the
 * cell is editing. Only the titled-text and address cells measure their text and expose the
 * result.
 */
#pragma once
// The info rows of a restaurant page: a titled text, a review, a coupon, an address and a
// post. Each builds and lays out its own elements; the owner fills them and sizes the row.
#include <memory>
#include <optional>
#include <string>

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

// The restaurant page's text element: left aligned, clear, white when highlighted.
std::shared_ptr<kit::Label> shopPageLabel(const kit::Font& font, std::optional<kit::Color> colour = std::nullopt);

// A bold heading with a blue wrapping text under it, whose frame follows the measured text.
class ShopDetailTableCell : public kit::TableViewCell {
public:
    explicit ShopDetailTableCell(kit::TableViewCellStyle style = kit::TableViewCellStyle::Default,
                                 std::string reuseIdentifier = {});
    // The elements are handed out so the owner can set their text and look; the cell only places
    // them.
    const std::shared_ptr<kit::Label>& title() const { return title_; }
    const std::shared_ptr<kit::Label>& content() const { return content_; }
    unsigned maxCellHeight = 0;  // kept for the owner
    // The content's size within 266 points; zero without text.
    kit::Size getContentTextSize() const;
    // Places the title and sizes the content from getContentTextSize.
    void layoutSubviews() override;

private:
    std::shared_ptr<kit::Label> title_, content_;
};

// A reviewer's name with the level right after it, a score row of texts and pictures, and a review
// of at most three lines.
class ShopDetailCommentTableCell : public kit::TableViewCell {
public:
    explicit ShopDetailCommentTableCell(kit::TableViewCellStyle style = kit::TableViewCellStyle::Default,
                                        std::string reuseIdentifier = {});
    // title and service are pictures laid over titleText and serviceText in the score row.
    const std::shared_ptr<kit::ImageView>& title() const { return title_; }
    const std::shared_ptr<kit::ImageView>& service() const { return service_; }
    const std::shared_ptr<kit::Label>& titleText() const { return titleText_; }
    const std::shared_ptr<kit::Label>& serviceText() const { return serviceText_; }
    const std::shared_ptr<kit::ImageView>& time() const { return time_; }
    const std::shared_ptr<kit::Label>& name() const { return name_; }
    const std::shared_ptr<kit::Label>& content() const { return content_; }
    const std::shared_ptr<kit::Label>& level() const { return level_; }
    const std::shared_ptr<kit::Label>& average() const { return average_; }
    const std::shared_ptr<kit::Label>& dish() const { return dish_; }
    const std::shared_ptr<kit::Label>& type() const { return type_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<kit::ImageView> title_, service_;
    std::shared_ptr<kit::Label> titleText_, serviceText_;
    std::shared_ptr<kit::ImageView> time_;
    std::shared_ptr<kit::Label> name_, content_, level_, average_, dish_, type_;
};

// A centred heading over a wrapping text held in a fixed frame; nothing is measured.
class ShopDetailDiscountTableCell : public kit::TableViewCell {
public:
    explicit ShopDetailDiscountTableCell(kit::TableViewCellStyle style = kit::TableViewCellStyle::Default,
                                         std::string reuseIdentifier = {});
    const std::shared_ptr<kit::Label>& title() const { return title_; }
    const std::shared_ptr<kit::Label>& content() const { return content_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<kit::Label> title_, content_;
};

// A short heading at the left with the text in a 216-point column beside it, both from the top
// edge.
class ShopDetailAddressTableCell : public kit::TableViewCell {
public:
    explicit ShopDetailAddressTableCell(kit::TableViewCellStyle style = kit::TableViewCellStyle::Default,
                                        std::string reuseIdentifier = {});
    const std::shared_ptr<kit::Label>& title() const { return title_; }
    const std::shared_ptr<kit::Label>& content() const { return content_; }
    // The content's size within 216 points; zero without text.
    kit::Size getContentTextSize() const;
    // The content's height plus 10.
    double getContentHeight() const;
    // Sizes the content frame from getContentHeight, so its height is the measured text plus 10.
    void layoutSubviews() override;

private:
    std::shared_ptr<kit::Label> title_, content_;
};

// A heading line, then a picture at its natural size with the title and name stacked to its right.
class ShopDetailBlogTableCell : public kit::TableViewCell {
public:
    explicit ShopDetailBlogTableCell(kit::TableViewCellStyle style = kit::TableViewCellStyle::Default,
                                     std::string reuseIdentifier = {});
    const std::shared_ptr<kit::Label>& top() const { return top_; }
    // The icon's frame is read from its picture at each layout, so a new picture takes its size
    // only after the next layout.
    const std::shared_ptr<kit::ImageView>& icon() const { return icon_; }
    const std::shared_ptr<kit::Label>& name() const { return name_; }
    const std::shared_ptr<kit::Label>& title() const { return title_; }
    void layoutSubviews() override;

private:
    std::shared_ptr<kit::Label> top_;
    std::shared_ptr<kit::ImageView> icon_;
    std::shared_ptr<kit::Label> name_, title_;
};
