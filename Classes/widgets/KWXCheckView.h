/*
 * Declares the check strip, its item view and three listener interfaces whose methods default to
 * doing nothing, so an owner overrides only what it needs. The strip is its items' listener and
 * forwards their taps to its own delegate. The data source and delegates are held weakly, so their
 * owners must keep them alive. Sizes given at construction or through the check item setters go
 * into each item made afterwards.
 */
#pragma once
// A row of choices, each a check area with its title to the right, filled by a data source
// like the tab strip. A tap rebuilds every item so the owner can draw the chosen one.
#include <memory>
#include <utility>

#include "Classes/widgets/StripItems.h"

class KWXCheckView;
class KWXCheckItemView;

class KWXCheckViewDataSource {
public:
    virtual ~KWXCheckViewDataSource() = default;
    // Returns nothing, so an answer has to be given by calling back into the strip, for example
    // through setCheckTitle.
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

class KWXCheckItemView : public StripItemView {
public:
    KWXCheckItemView(const kit::Rect& frame, kit::Size checkItemSize, double textMarginLeft);

    void layoutSubviews() override;

    std::shared_ptr<KWXCheckItemViewDelegate> viewDelegate() const { return viewDelegate_.lock(); }
    void setViewDelegate(std::weak_ptr<KWXCheckItemViewDelegate> d) { viewDelegate_ = std::move(d); }
    kit::Size itemSize() const { return itemSize_; }
    double marginLeft() const { return marginLeft_; }

private:
    void reportPressed() override;

    std::weak_ptr<KWXCheckItemViewDelegate> viewDelegate_;
    // Upper bound for the check area; layoutSubviews uses the smaller of this and the item's
    // bounds in each direction.
    kit::Size itemSize_;
    double marginLeft_ = 0;
};

class KWXCheckView : public StripView<KWXCheckItemView>, public KWXCheckItemViewDelegate {
public:
    // Gap between the check area and the title, passed to every item the strip makes.
    static constexpr double kTextMarginLeft = 3;

    KWXCheckView(const kit::Rect& frame, double itemWidth, double itemHeight, double marginLeft,
                 double itemMarginLeft);
    // With zero item sizes, each item's check area is 0 wide and its title starts at x 3.
    explicit KWXCheckView(const kit::Rect& frame = {});
    static std::shared_ptr<KWXCheckView> createWithMarginLeft(const kit::Rect& frame, double marginLeft,
                                                              double itemMarginLeft);
    static std::shared_ptr<KWXCheckView> createWithItemWidth(const kit::Rect& frame, double itemWidth,
                                                             double itemHeight);

    void setNumberOfChecks(int numberOfChecks, int selectedIndex) { setItemCount(numberOfChecks, selectedIndex); }
    void updateChecks() { askForItems(); }
    // The four setTitle forms of the strip (StripItems.h).
    template <typename... Args>
    void setCheckTitle(Args&&... args) {
        setTitle(std::forward<Args>(args)...);
    }

    void checkItemView(KWXCheckItemView* item) override;

    std::shared_ptr<KWXCheckViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<KWXCheckViewDataSource> d) { dataSource_ = std::move(d); }
    std::shared_ptr<KWXCheckViewDelegate> viewDelegate() const { return viewDelegate_.lock(); }
    void setViewDelegate(std::weak_ptr<KWXCheckViewDelegate> d) { viewDelegate_ = std::move(d); }
    int numberOfChecks() const { return itemCount(); }
    double checkItemWidth() const { return checkItemWidth_; }
    // Only items made after the change pick up the new size, since makeItem reads it when creating
    // an item; existing items keep theirs.
    void setCheckItemWidth(double w) { checkItemWidth_ = w; }
    double checkItemHeight() const { return checkItemHeight_; }
    void setCheckItemHeight(double h) { checkItemHeight_ = h; }

private:
    void askForItem(int index) override;
    std::shared_ptr<KWXCheckItemView> makeItem(const kit::Rect& frame) override;

    std::weak_ptr<KWXCheckViewDataSource> dataSource_;
    std::weak_ptr<KWXCheckViewDelegate> viewDelegate_;
    double checkItemWidth_ = 0;
    double checkItemHeight_ = 0;
};
