#pragma once
// The 90-point row of one restaurant: name and up to three badges on the first line, star
// picture and average spend on the second, cuisine, area and (nearby style) distance on the
// third, and a check box while editing. The owning list fills texts, pictures and picture
// sizes; the row only lays them out.
#include <memory>
#include <optional>
#include <string>

#include "Classes/widgets/CheckBox.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

class ShopListTableCell;

class CellCheckBoxDelegate {
public:
    virtual ~CellCheckBoxDelegate() = default;
    virtual void clickCheck(CheckBox* checkBox) = 0;
};

class ShopListTableCell : public kit::TableViewCell, public CheckBoxDelegate {
public:
    static constexpr double kHeight = 90;
    // Room of the first line for the name and its badges.
    static constexpr double kNameLineWidth = 280;

    explicit ShopListTableCell(kit::TableViewCellStyle style = kit::TableViewCellStyle::Default,
                               std::string reuseIdentifier = {});
    // The check box's delegate is the cell, which needs a shared owner: make cells here.
    static std::shared_ptr<ShopListTableCell> create(std::string reuseIdentifier);

    // What the name's text needs within the first line's room less the badges'.
    kit::Size getNameTextSize() const;
    // Room the shown badges take on the first line, the gaps between them included.
    double badgeRoom() const;

    void clickCheck(CheckBox* checkBox) override;
    void layoutSubviews() override;

    const std::shared_ptr<kit::Label>& name() const { return name_; }
    const std::shared_ptr<kit::Label>& average() const { return average_; }
    const std::shared_ptr<kit::Label>& dish() const { return dish_; }
    const std::shared_ptr<kit::Label>& area() const { return area_; }
    const std::shared_ptr<kit::ImageView>& vouch() const { return vouch_; }
    const std::shared_ptr<kit::ImageView>& discount() const { return discount_; }
    const std::shared_ptr<kit::ImageView>& level() const { return level_; }
    const std::shared_ptr<kit::ImageView>& pepsi() const { return pepsi_; }
    const std::shared_ptr<kit::Label>& distance() const { return distance_; }
    const std::shared_ptr<CheckBox>& check() const { return check_; }
    bool editer() const { return editer_; }
    void setEditer(bool e) { editer_ = e; setNeedsLayout(); }
    int shopListStyle() const { return shopListStyle_; }
    void setShopListStyle(int s) { shopListStyle_ = s; setNeedsLayout(); }
    std::shared_ptr<CellCheckBoxDelegate> _delegate() const { return delegate_.lock(); }
    void set_delegate(std::weak_ptr<CellCheckBoxDelegate> d) { delegate_ = std::move(d); }

protected:
    // The check box reports to the cell: only a cell with a shared owner can take it.
    void attachCheckBox();

private:

    std::shared_ptr<kit::Label> name_, average_, dish_, area_, distance_;
    std::shared_ptr<kit::ImageView> vouch_, discount_, level_, pepsi_;
    std::shared_ptr<CheckBox> check_;
    std::shared_ptr<kit::View> line_;
    bool editer_ = false;
    int shopListStyle_ = 0;
    std::weak_ptr<CellCheckBoxDelegate> delegate_;
};

// The search-bar closing message of tables and scroll views that sit under a search bar.
class SearchTableDelegate {
public:
    virtual ~SearchTableDelegate() = default;
    virtual void DismissSearchBar() = 0;
};

// A plain table that asks its delegate to close the search bar when a touch begins in it.
class SearchTableView : public kit::TableView {
public:
    explicit SearchTableView(const kit::Rect& frame = {});

    void touchesBegan(const kit::Touches& touches, const kit::Event& event) override;

    std::shared_ptr<SearchTableDelegate> searchTableDelegate() const { return searchTableDelegate_.lock(); }
    void setSearchTableDelegate(std::weak_ptr<SearchTableDelegate> d) { searchTableDelegate_ = std::move(d); }

private:
    std::weak_ptr<SearchTableDelegate> searchTableDelegate_;
};

// The one-line row of the search page and of the district, area and dish lists.
class SearchViewCell : public kit::TableViewCell {
public:
    explicit SearchViewCell(kit::TableViewCellStyle style = kit::TableViewCellStyle::Default,
                            std::string reuseIdentifier = {});

    // A "Cell" row of a name list, reused when the table has one; `title`, when given, is shown.
    static std::shared_ptr<SearchViewCell> nameRow(kit::TableView& table, const std::optional<std::string>& title);

    const std::shared_ptr<kit::Label>& titleLab() const { return titleLab_; }
    const std::shared_ptr<kit::ImageView>& arrow() const { return arrow_; }

private:
    std::shared_ptr<kit::Label> titleLab_;
    std::shared_ptr<kit::ImageView> arrow_;
};
