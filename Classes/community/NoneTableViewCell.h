#pragma once
// The row of an empty ordinary feed: a grey tip at the top, or for an empty following list a
// speech bubble, the tip, an arrow and a "推荐" button; nothing for a page list.
#include <memory>

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

class NoneTableViewCell : public kit::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "none";
    explicit NoneTableViewCell(std::string reuseIdentifier = kReuseIdentifier);

    std::shared_ptr<kit::Label> tipLabel;
    std::shared_ptr<kit::ImageView> imageview1;
    std::shared_ptr<kit::ImageView> imageview2;
    std::shared_ptr<kit::Button> btn;
    bool isFollowingBlog = false;
    bool isPageBlog = false;

    // Shows the views the flags ask for.
    void draw(kit::BitmapContext& ctx, const kit::Rect& rect) override;
    // The same choice without drawing (the owner calls it after setting the flags).
    void applyFlags();
};
