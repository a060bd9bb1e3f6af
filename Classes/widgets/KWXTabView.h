#pragma once
// A horizontal strip of tabs filled by its data source: the strip asks for each index and
// the owner answers by setting the tab's title, style, image and size. Taps go to the
// delegate with the tab's index; any change of look is the owner's.
#include <map>
#include <memory>
#include <string>

#include "Classes/widgets/StripItems.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/Text.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

class KWXTabView;
class KWXTabItemView;

class KWXTabViewDataSource {
public:
    virtual ~KWXTabViewDataSource() = default;
    // Answers by calling one of the strip's setTabTitle forms for the index.
    virtual void tabViewItemForIndex(KWXTabView* tabView, int index) { (void)tabView; (void)index; }
};

class KWXTabViewDelegate {
public:
    virtual ~KWXTabViewDelegate() = default;
    virtual void tabViewDidSelected(KWXTabView* tabView, int index) { (void)tabView; (void)index; }
};

class KWXTabItemViewDelegate {
public:
    virtual ~KWXTabItemViewDelegate() = default;
    virtual void tabItemView(KWXTabItemView* item) { (void)item; }
};

class KWXTabItemView : public kit::View {
public:
    explicit KWXTabItemView(const kit::Rect& frame = {});

    void itemPressed();
    void touchesEnded(const kit::Touches& touches, const kit::Event& event) override;
    void layoutSubviews() override;

    const std::shared_ptr<kit::Button>& itemButton() const { return itemButton_; }
    void setItemButton(std::shared_ptr<kit::Button> b) { itemButton_ = std::move(b); }
    const std::shared_ptr<kit::Label>& itemTitle() const { return itemTitle_; }
    void setItemTitle(std::shared_ptr<kit::Label> l) { itemTitle_ = std::move(l); }
    const std::shared_ptr<kit::ImageView>& itemLine() const { return itemLine_; }
    void setItemLine(std::shared_ptr<kit::ImageView> v) { itemLine_ = std::move(v); }
    const std::shared_ptr<kit::ImageView>& itemSanjiao() const { return itemSanjiao_; }
    void setItemSanjiao(std::shared_ptr<kit::ImageView> v) { itemSanjiao_ = std::move(v); }
    std::shared_ptr<KWXTabItemViewDelegate> viewDelegate() const { return viewDelegate_.lock(); }
    void setViewDelegate(std::weak_ptr<KWXTabItemViewDelegate> d) { viewDelegate_ = std::move(d); }

private:
    std::shared_ptr<kit::Button> itemButton_;
    std::shared_ptr<kit::Label> itemTitle_;
    std::shared_ptr<kit::ImageView> itemLine_;
    std::shared_ptr<kit::ImageView> itemSanjiao_;
    std::weak_ptr<KWXTabItemViewDelegate> viewDelegate_;
};

class KWXTabView : public kit::View, public KWXTabItemViewDelegate {
public:
    using ItemViews = std::map<int, std::shared_ptr<KWXTabItemView>>;

    KWXTabView(const kit::Rect& frame, double itemWidth, double itemHeight, double marginLeft,
               double itemMarginLeft);
    explicit KWXTabView(const kit::Rect& frame = {});
    ~KWXTabView() override;
    // The init forms that take two numbers each.
    static std::shared_ptr<KWXTabView> createWithMarginLeft(const kit::Rect& frame, double marginLeft,
                                                            double itemMarginLeft);
    static std::shared_ptr<KWXTabView> createWithItemWidth(const kit::Rect& frame, double itemWidth,
                                                           double itemHeight);

    void setNumberOfTabs(int numberOfTabs, int selectedIndex);
    void updateTabs();

    void setTabTitle(const std::string& title, const kit::Font& font, const kit::Color& textColor,
                     kit::TextAlignment textAlignment, kit::LineBreakMode lineBreakMode, kit::ImagePtr image,
                     double width, double height, int index);
    void setTabTitle(const std::string& title, kit::ImagePtr image, double width, double height, int index);
    void setTabTitle(const std::string& title, const kit::Font& font, const kit::Color& textColor,
                     kit::TextAlignment textAlignment, kit::LineBreakMode lineBreakMode, kit::ImagePtr image,
                     int index);
    void setTabTitle(const std::string& title, kit::ImagePtr image, int index);
    void setItem(int index, double width, double height);

    void tabItemView(KWXTabItemView* item) override;

    std::shared_ptr<KWXTabViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<KWXTabViewDataSource> d) { dataSource_ = std::move(d); }
    std::shared_ptr<KWXTabViewDelegate> viewDelegate() const { return viewDelegate_.lock(); }
    void setViewDelegate(std::weak_ptr<KWXTabViewDelegate> d) { viewDelegate_ = std::move(d); }
    int selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(int i) { selectedIndex_ = i; }
    int numberOfTabs() const { return numberOfTabs_; }
    const ItemViews& itemViews() const { return itemViews_; }
    void setItemViews(ItemViews v) { itemViews_ = std::move(v); }

private:
    using TitleStyle = StripTitleStyle;
    void createTab(const std::string& title, const TitleStyle* style, kit::ImagePtr image, double width,
                   double height, int index);

    std::weak_ptr<KWXTabViewDataSource> dataSource_;
    std::weak_ptr<KWXTabViewDelegate> viewDelegate_;
    ItemViews itemViews_;
    int numberOfTabs_ = 0;
    int selectedIndex_ = 0;
    double marginLeft_ = 0;
    double itemMarginLeft_ = 0;
    double itemWidth_ = 0;
    double itemHeight_ = 0;
};

// A ready-made owner of a strip with four fixed tabs.
class KWXSelectedBarView : public kit::View, public KWXTabViewDataSource, public KWXTabViewDelegate {
public:
    explicit KWXSelectedBarView(const kit::Rect& frame = {});

    void tabViewItemForIndex(KWXTabView* tabView, int index) override;
    void tabViewDidSelected(KWXTabView* tabView, int index) override;

    const std::shared_ptr<KWXTabView>& tabView() const { return tabView_; }
    void setTabView(std::shared_ptr<KWXTabView> t) { tabView_ = std::move(t); }
    int selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(int i) { selectedIndex_ = i; }

private:
    std::shared_ptr<KWXTabView> tabView_;
    int selectedIndex_ = 0;
};
