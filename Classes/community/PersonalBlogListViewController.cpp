/*
 * Fills the paging hooks for one member's works. It builds the two query strings, reads each XML
 * page into blog_ and takes the total from the first page. It draws a count row in one of three
 * states and item rows with a cropped thumbnail or placeholder. A selected work opens a
 * RichPicViewController. Each row count also reports its total height to an optional member-page
 * delegate.
 */
#include "Classes/community/PersonalBlogListViewController.h"

#include "Classes/base/ImageScale.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/community/RichPicViewController.h"
#include "kit/foundation/Log.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"

namespace {

// Channels are given as 0–255 and scaled to fractions; rgb(102, 102, 102) is 0.4 grey.
kit::Color rgb(int r, int g, int b, double a = 1) { return kit::Color::rgba(r / 255.0, g / 255.0, b / 255.0, a); }

std::shared_ptr<kit::View> patternBackground(const kit::Rect& frame, const char* name) {
    auto v = std::make_shared<kit::View>(frame);
    // When the image cannot be loaded, the view is returned with no background set.
    if (auto image = kit::Image::named(name)) v->setBackgroundColor(kit::Color::withPattern(image));
    return v;
}

}  // namespace

BlogListCell::BlogListCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    // The 60-point icon sits 10 points in, and both labels start at x 80, 10 points to its right.
    iconView_ = std::make_shared<kit::ImageView>(kit::Rect(10, 10, kIconSide, kIconSide));
    iconView_->setImage(kit::Image::named("blog_loading.png"));
    titleLabel_ = std::make_shared<kit::Label>(kit::Rect(80, 10, 200, 20));
    titleLabel_->setFont(kit::Font::systemFont(16));
    titleLabel_->setTextColor(rgb(102, 102, 102));
    titleLabel_->setBackgroundColor(kit::Color::clear());
    subTitleLabel_ = std::make_shared<kit::Label>(kit::Rect(80, 35, 200, 35));
    subTitleLabel_->setFont(kit::Font::systemFont(14));
    subTitleLabel_->setTextColor(rgb(153, 153, 153));
    subTitleLabel_->setNumberOfLines(0);
    subTitleLabel_->setLineBreakMode(kit::LineBreakMode::TailTruncation);
    subTitleLabel_->setBackgroundColor(kit::Color::clear());
    accesoryButton_ = std::make_shared<kit::Button>(kit::Rect(296, 35, 13, 13));
    accesoryButton_->setImage(kit::Image::named("cellRight.png"));
    contentView().addSubview(iconView_);
    contentView().addSubview(titleLabel_);
    contentView().addSubview(subTitleLabel_);
    contentView().addSubview(accesoryButton_);
    setSelectedBackgroundView(patternBackground(frame(), "darkBg.png"));
}

PersonalBlogListViewController::PersonalBlogListViewController(std::shared_ptr<User> user) : user_(std::move(user)) {
    // A null user is replaced by an empty one, so user_->userid can always be read when building
    // addresses.
    if (!user_) user_ = std::make_shared<User>();
    title_ = kTitle;
    setTitle(kTitle);
    urlString_ = NetworkUtils::creatRequestWWAN("Blog/blog_list.php");
}

std::shared_ptr<PersonalBlogListViewController> PersonalBlogListViewController::initWithVexaUser(std::shared_ptr<User> user) {
    return std::make_shared<PersonalBlogListViewController>(std::move(user));
}

std::string PersonalBlogListViewController::firstPageUrl() const {
    // The first page always asks for offset 0 and 10 records; for user "7" the query part is
    // "?s=0&l=10&uid=7&tid=7".
    const std::string url = urlString_ + "?s=0&l=10&uid=" + user_->userid + "&tid=7";
    kit::Log::info("作品：" + url);
    return url;
}

std::string PersonalBlogListViewController::pageUrl(size_t held) const {
    // With 10 works held the query part is "?uid=…&s=10&l=10&tid=7", continuing right after the
    // last record held.
    return urlString_ + "?uid=" + user_->userid + "&s=" + std::to_string(held) + "&l=" + std::to_string(kPageSize) +
           "&tid=7";
}

bool PersonalBlogListViewController::readPage(const std::string& body, bool first) {
    auto doc = ShellXml::parse(body);
    if (!doc) {
        // An unreadable first page sets the count to 0, so the count row shows the no-works text;
        // an unreadable later page leaves everything unchanged.
        if (first) recordNum_ = 0;
        return false;
    }
    auto works = doc->selectNodes("//xml/blog");
    if (first) {
        const std::string t = doc->firstText("//xml/total").value_or("");
        // A missing or empty total becomes 0, and so does a non-numeric one through atoi.
        setTotal(t.empty() ? 0 : std::atoi(t.c_str()));
        // Counts only the first page's works; later pages add to blog_ but not to this.
        recordNum_ = int(works.size());
    }
    for (const auto& w : works) {
        Blog b;
        // Each field missing from the XML becomes an empty string.
        b.blogid = w.childText("blog-id").value_or("");
        b.title = w.childText("title").value_or("");
        b.date = w.childText("date").value_or("");
        b.comment = w.childText("comment").value_or("");
        b.hit = w.childText("hit").value_or("");
        b.tImage = w.childText("image-url").value_or("");
        b.type = w.childText("type").value_or("");
        blog_.push_back(std::move(b));
    }
    return true;
}

kit::TableViewCellPtr PersonalBlogListViewController::countCell(kit::TableView* tv) {
    auto cell = tv->dequeueReusableCellWithIdentifier("CountCell");
    if (!cell) cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "CountCell");
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    auto& label = cell->textLabel();
    // A reused cell may carry the other state's background and text, so both are cleared first.
    cell->setBackgroundView(nullptr);
    label.setText("");
    // With recordNum_ still -1 (no first reply yet) and nothing held, neither branch runs and the
    // row stays blank.
    if (blog_.empty() && recordNum_ == 0) {
        label.setText(kNoWorks);
        label.setFont(kit::Font::systemFont(14));
        label.setTextAlignment(kit::TextAlignment::Center);
        label.setTextColor(rgb(102, 102, 102));
    } else if (!blog_.empty()) {
        label.setText("共" + std::to_string(total()) + "组美食作品");
        label.setFont(kit::Font::systemFont(18));
        label.setTextAlignment(kit::TextAlignment::Left);
        label.setTextColor(kit::Color::rgba(0, 0, 0, 0.6));
        label.setBackgroundColor(kit::Color::clear());
        cell->setBackgroundView(patternBackground(kit::Rect(0, 0, 320, 44), "searchOneCellBg.jpg"));
    }
    return cell;
}

kit::TableViewCellPtr PersonalBlogListViewController::itemCell(kit::TableView* tv, size_t index) {
    auto cell = std::dynamic_pointer_cast<BlogListCell>(tv->dequeueReusableCellWithIdentifier("BlogListCellIdentifier"));
    if (!cell) cell = std::make_shared<BlogListCell>("BlogListCellIdentifier");
    const Blog& b = blog_[index];
    cell->titleLabel()->setText(b.title);
    // No address shows the guest picture, a fetched thumbnail is center-cropped to 60 × 60, and a
    // pending one shows the loading picture.
    if (b.tImage.empty()) {
        cell->iconView()->setImage(kit::Image::named("load_guest.png"));
    } else if (auto icon = iconFor(b.tImage)) {
        cell->iconView()->setImage(
            ImageScale::cropCenterAndScaleImageToSize(icon, {BlogListCell::kIconSide, BlogListCell::kIconSide}));
    } else {
        cell->iconView()->setImage(kit::Image::named("blog_loading.png"));
    }
    return cell;
}

void PersonalBlogListViewController::itemSelected(size_t index) {
    auto works = std::make_shared<RichPicViewController>("RichPicViewController");
    works->setAid(user_->userid, blog_[index].blogid);
    if (auto nav = pushingNavigation()) nav->pushViewController(works, true);
}

void PersonalBlogListViewController::rowsCounted(double height) {
    // Reported under index 1; when the delegate is gone, the height is dropped.
    if (auto d = userviewdelegate_.lock()) d->compareTabelviewHeight(float(height), 1);
}
