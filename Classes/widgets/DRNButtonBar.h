#pragma once
// A hand-drawn segmented bar: equal-width text segments on a light background, the selected
// one red with a red line above the bottom line. Hit rectangles cover the bottom 40 points
// and sit 10 points right of the drawn segments, which screens rely on.
#include <memory>
#include <string>
#include <vector>

#include "kit/graphics/Text.h"
#include "kit/ui/View.h"

class DRNButtonBar;

class DRNButtonBarDelegate {
public:
    virtual ~DRNButtonBarDelegate() = default;
    virtual void valueChange(DRNButtonBar* bar) = 0;
};

class DRNButtonBar : public kit::View {
public:
    static constexpr const char* kSeparatorName = "drn_separator.png";

    DRNButtonBar(std::vector<std::string> items, std::weak_ptr<DRNButtonBarDelegate> delegate,
                 const kit::Rect& frame);
    // A plain bar: the caller sets titles, tabRect, font, delegate and separator.
    explicit DRNButtonBar(const kit::Rect& frame = {});

    const std::vector<std::string>& btns() const { return btns_; }
    void setBtns(std::vector<std::string> b) { btns_ = std::move(b); setNeedsDisplay(); }
    int selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(int i);
    const kit::Font& font() const { return font_; }
    void setFont(const kit::Font& f) { font_ = f; setNeedsDisplay(); }
    const kit::Rect& tabRect() const { return tabRect_; }
    void setTabRect(const kit::Rect& r) { tabRect_ = r; }
    bool withSeparator() const { return withSeparator_; }
    void setWithSeparator(bool w) { withSeparator_ = w; }
    std::shared_ptr<DRNButtonBarDelegate> _delegate() const { return delegate_.lock(); }
    void set_delegate(std::weak_ptr<DRNButtonBarDelegate> d) { delegate_ = std::move(d); }

    void draw(kit::BitmapContext& ctx, const kit::Rect& rect) override;
    void touchesBegan(const kit::Touches& touches, const kit::Event& event) override;
    void touchesMoved(const kit::Touches& touches, const kit::Event& event) override;
    void touchesEnded(const kit::Touches& touches, const kit::Event& event) override;

    // The segment a point (bar coordinates) selects, or -1.
    int segmentForTouchAt(kit::Point p) const;

private:
    std::vector<std::string> btns_;
    int selectedIndex_ = 0;
    kit::Font font_ = kit::Font::systemFont(15);
    kit::Rect tabRect_;
    bool withSeparator_ = false;
    std::weak_ptr<DRNButtonBarDelegate> delegate_;
};
