#pragma once
// A row of choices, each a check area with its title to the right, filled by a data source
// like the tab strip. A tap rebuilds every item so the owner can draw the chosen one.
#include <map>
#include <memory>
#include <string>

#include "Classes/widgets/StripItems.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/Text.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"

class KWXCheckView;
class KWXCheckItemView;

class KWXCheckViewDataSource {
public:
    virtual ~KWXCheckViewDataSource() = default;
    virtual void checkViewItemForIndex(KWXCheckView* checkView, int index) { (void)checkView; (void)index; }
};

class KWXCheckViewDelegate {
public:
    virtual ~KWXCheckViewDelegate() = default;
    virtual void checkViewDidSelected(KWXCheckView* checkView, int index) { (void)checkView; (void)index; }
};

class KWXCheckItemViewDelegate {
public:
    virtual ~KWXCheckItemViewDelegate() = default;
    virtual void checkItemView(KWXCheckItemView* item) { (void)item; }
};

class KWXCheckItemView : public kit::View {
public:
    KWXCheckItemView(const kit::Rect& frame, kit::Size checkItemSize, double textMarginLeft);

    void itemPressed();
    void touchesEnded(const kit::Touches& touches, const kit::Event& event) override;
    void layoutSubviews() override;

    const std::shared_ptr<kit::Button>& itemButton() const { return itemButton_; }
    void setItemButton(std::shared_ptr<kit::Button> b) { itemButton_ = std::move(b); }
    const std::shared_ptr<kit::Label>& itemTitle() const { return itemTitle_; }
    void setItemTitle(std::shared_ptr<kit::Label> l) { itemTitle_ = std::move(l); }
    std::shared_ptr<KWXCheckItemViewDelegate> viewDelegate() const { return viewDelegate_.lock(); }
    void setViewDelegate(std::weak_ptr<KWXCheckItemViewDelegate> d) { viewDelegate_ = std::move(d); }
    kit::Size itemSize() const { return itemSize_; }
    double marginLeft() const { return marginLeft_; }

private:
    std::shared_ptr<kit::Button> itemButton_;
    std::shared_ptr<kit::Label> itemTitle_;
    std::weak_ptr<KWXCheckItemViewDelegate> viewDelegate_;
    kit::Size itemSize_;
    double marginLeft_ = 0;
};

class KWXCheckView : public kit::View, public KWXCheckItemViewDelegate {
public:
    using ItemViews = std::map<int, std::shared_ptr<KWXCheckItemView>>;
    static constexpr double kTextMarginLeft = 3;

    KWXCheckView(const kit::Rect& frame, double itemWidth, double itemHeight, double marginLeft,
                 double itemMarginLeft);
    explicit KWXCheckView(const kit::Rect& frame = {});
    ~KWXCheckView() override;
    static std::shared_ptr<KWXCheckView> createWithMarginLeft(const kit::Rect& frame, double marginLeft,
                                                              double itemMarginLeft);
    static std::shared_ptr<KWXCheckView> createWithItemWidth(const kit::Rect& frame, double itemWidth,
                                                             double itemHeight);

    void setNumberOfChecks(int numberOfChecks, int selectedIndex);
    void updateChecks();

    void setCheckTitle(const std::string& title, const kit::Font& font, const kit::Color& textColor,
                       kit::TextAlignment textAlignment, kit::LineBreakMode lineBreakMode, kit::ImagePtr image,
                       double width, double height, int index);
    void setCheckTitle(const std::string& title, kit::ImagePtr image, double width, double height, int index);
    void setCheckTitle(const std::string& title, const kit::Font& font, const kit::Color& textColor,
                       kit::TextAlignment textAlignment, kit::LineBreakMode lineBreakMode, kit::ImagePtr image,
                       int index);
    void setCheckTitle(const std::string& title, kit::ImagePtr image, int index);
    void setItem(int index, double width, double height);

    void checkItemView(KWXCheckItemView* item) override;

    std::shared_ptr<KWXCheckViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<KWXCheckViewDataSource> d) { dataSource_ = std::move(d); }
    std::shared_ptr<KWXCheckViewDelegate> viewDelegate() const { return viewDelegate_.lock(); }
    void setViewDelegate(std::weak_ptr<KWXCheckViewDelegate> d) { viewDelegate_ = std::move(d); }
    int selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(int i) { selectedIndex_ = i; }
    int numberOfChecks() const { return numberOfChecks_; }
    const ItemViews& itemViews() const { return itemViews_; }
    void setItemViews(ItemViews v) { itemViews_ = std::move(v); }
    double checkItemWidth() const { return checkItemWidth_; }
    void setCheckItemWidth(double w) { checkItemWidth_ = w; }
    double checkItemHeight() const { return checkItemHeight_; }
    void setCheckItemHeight(double h) { checkItemHeight_ = h; }

private:
    using TitleStyle = StripTitleStyle;
    void createCheck(const std::string& title, const TitleStyle* style, kit::ImagePtr image, double width,
                     double height, int index);

    std::weak_ptr<KWXCheckViewDataSource> dataSource_;
    std::weak_ptr<KWXCheckViewDelegate> viewDelegate_;
    ItemViews itemViews_;
    int numberOfChecks_ = 0;
    int selectedIndex_ = 0;
    double marginLeft_ = 0;
    double itemMarginLeft_ = 0;
    double itemWidth_ = 0;
    double itemHeight_ = 0;
    double checkItemWidth_ = 0;
    double checkItemHeight_ = 0;
};
