#pragma once
// A horizontal strip of tabs filled by its data source: the strip asks for each index and
// the owner answers by setting the tab's title, style, image and size. Taps go to the
// delegate with the tab's index; any change of look is the owner's.
#include <memory>
#include <utility>

#include "Classes/widgets/StripItems.h"
#include "kit/ui/ImageView.h"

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

class KWXTabItemView : public StripItemView {
public:
    explicit KWXTabItemView(const kit::Rect& frame = {});

    void layoutSubviews() override;

    const std::shared_ptr<kit::ImageView>& itemLine() const { return itemLine_; }
    void setItemLine(std::shared_ptr<kit::ImageView> v) { itemLine_ = std::move(v); }
    const std::shared_ptr<kit::ImageView>& itemSanjiao() const { return itemSanjiao_; }
    void setItemSanjiao(std::shared_ptr<kit::ImageView> v) { itemSanjiao_ = std::move(v); }
    std::shared_ptr<KWXTabItemViewDelegate> viewDelegate() const { return viewDelegate_.lock(); }
    void setViewDelegate(std::weak_ptr<KWXTabItemViewDelegate> d) { viewDelegate_ = std::move(d); }

private:
    void reportPressed() override;

    std::shared_ptr<kit::ImageView> itemLine_;
    std::shared_ptr<kit::ImageView> itemSanjiao_;
    std::weak_ptr<KWXTabItemViewDelegate> viewDelegate_;
};

class KWXTabView : public StripView<KWXTabItemView>, public KWXTabItemViewDelegate {
public:
    KWXTabView(const kit::Rect& frame, double itemWidth, double itemHeight, double marginLeft,
               double itemMarginLeft);
    explicit KWXTabView(const kit::Rect& frame = {});
    // The init forms that take two numbers each.
    static std::shared_ptr<KWXTabView> createWithMarginLeft(const kit::Rect& frame, double marginLeft,
                                                            double itemMarginLeft);
    static std::shared_ptr<KWXTabView> createWithItemWidth(const kit::Rect& frame, double itemWidth,
                                                           double itemHeight);

    void setNumberOfTabs(int numberOfTabs, int selectedIndex) { setItemCount(numberOfTabs, selectedIndex); }
    // Looks up the data source for each index: it may drop itself while answering.
    void updateTabs() { askForItems(); }
    // The four setTitle forms of the strip (StripItems.h).
    template <typename... Args>
    void setTabTitle(Args&&... args) {
        setTitle(std::forward<Args>(args)...);
    }

    void tabItemView(KWXTabItemView* item) override;

    std::shared_ptr<KWXTabViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<KWXTabViewDataSource> d) { dataSource_ = std::move(d); }
    std::shared_ptr<KWXTabViewDelegate> viewDelegate() const { return viewDelegate_.lock(); }
    void setViewDelegate(std::weak_ptr<KWXTabViewDelegate> d) { viewDelegate_ = std::move(d); }
    int numberOfTabs() const { return itemCount(); }

private:
    void askForItem(int index) override;
    std::shared_ptr<KWXTabItemView> makeItem(const kit::Rect& frame) override;

    std::weak_ptr<KWXTabViewDataSource> dataSource_;
    std::weak_ptr<KWXTabViewDelegate> viewDelegate_;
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
