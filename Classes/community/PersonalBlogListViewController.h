/*
 * Declares the pieces the works list needs. There is a callback interface whose default ignores
 * the call, so a member page overrides only what it uses. There is the 60-point-icon row, and the
 * PagedListScreen subclass whose hooks read blog_ for counts, addresses and thumbnails.
 */
#pragma once
// A member's works ("美食作品"), ten at a time: a count row, a row per work with its thumbnail
// and title, and a load-more row. A work opens its pieces.
#include <memory>
#include <string>
#include <vector>

#include "Classes/accounts/model/User.h"
#include "Classes/community/PagedListScreen.h"

class User;

// What a list embedded in a member page tells the page.
class UserviewDelegate {
public:
    virtual ~UserviewDelegate() = default;
    // The default ignores both values, so a page that does not care about heights need not
    // override it.
    virtual void compareTabelviewHeight(float height, int index) {
        (void)height;
        (void)index;
    }
};

// The row of a work.
class BlogListCell : public kit::TableViewCell {
public:
    // Used for the cell's icon frame, for the crop size and for the decode size, so changing it
    // resizes all three together.
    static constexpr double kIconSide = 60;
    explicit BlogListCell(std::string reuseIdentifier);
    const std::shared_ptr<kit::ImageView>& iconView() const { return iconView_; }
    const std::shared_ptr<kit::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<kit::Label>& subTitleLabel() const { return subTitleLabel_; }
    const std::shared_ptr<kit::Button>& accesoryButton() const { return accesoryButton_; }

private:
    std::shared_ptr<kit::ImageView> iconView_;
    std::shared_ptr<kit::Label> titleLabel_, subTitleLabel_;
    std::shared_ptr<kit::Button> accesoryButton_;
};

class PersonalBlogListViewController : public PagedListScreen {
public:
    static constexpr const char* kTitle = "美食作品";
    static constexpr const char* kNoWorks = "暂时没有美食作品呢！";

    explicit PersonalBlogListViewController(std::shared_ptr<User> user);
    static std::shared_ptr<PersonalBlogListViewController> initWithVexaUser(std::shared_ptr<User> user);

    const std::shared_ptr<User>& user() const { return user_; }
    const std::vector<Blog>& blog() const { return blog_; }
    int recordNum() const { return recordNum_; }
    const std::string& urlString() const { return urlString_; }
    // Kept weak, so the list never keeps the member page alive.
    void setUserviewdelegate(std::weak_ptr<UserviewDelegate> d) { userviewdelegate_ = std::move(d); }

protected:
    std::string firstPageUrl() const override;
    std::string pageUrl(size_t held) const override;
    size_t heldCount() const override { return blog_.size(); }
    bool readPage(const std::string& body, bool first) override;
    // The count row is 45 points and each work 80; these feed the height reported through
    // rowsCounted.
    double countRowHeight() const override { return 45; }
    double itemRowHeight() const override { return 80; }
    kit::TableViewCellPtr countCell(kit::TableView* tv) override;
    kit::TableViewCellPtr itemCell(kit::TableView* tv, size_t index) override;
    void itemSelected(size_t index) override;
    // An out-of-range index yields an empty address, which the thumbnail pass skips.
    std::string iconUrlAt(size_t index) const override { return index < blog_.size() ? blog_[index].tImage : ""; }
    kit::Size iconShownSize() const override { return {BlogListCell::kIconSide, BlogListCell::kIconSide}; }
    void rowsCounted(double height) override;

private:
    std::shared_ptr<User> user_;
    std::vector<Blog> blog_;
    // -1 until the first reply is handled; an unreadable first page sets it to 0.
    int recordNum_ = -1;
    std::string urlString_;
    std::weak_ptr<UserviewDelegate> userviewdelegate_;
};
