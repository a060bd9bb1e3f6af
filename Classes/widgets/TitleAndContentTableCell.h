#pragma once
// Form-table cells: a bold title over a content text of any length, and a title with a red
// value on one line and an optional close button that reports the cell's tag.
#include <memory>
#include <string>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

class TitleAndContentTableCell : public kit::TableViewCell {
public:
    explicit TitleAndContentTableCell(kit::TableViewCellStyle style = kit::TableViewCellStyle::Default,
                                      std::string reuseIdentifier = {});

    // The content text's size in its font within 280 x 20000 points, word wrapped.
    kit::Size getContentTextSize() const;
    void layoutSubviews() override;

    const std::shared_ptr<kit::Label>& title() const { return title_; }
    void setTitle(std::shared_ptr<kit::Label> l);
    const std::shared_ptr<kit::Label>& content() const { return content_; }
    void setContent(std::shared_ptr<kit::Label> l);

private:
    std::shared_ptr<kit::Label> title_;
    std::shared_ptr<kit::Label> content_;
};

class PickerTableCellDelegate {
public:
    virtual ~PickerTableCellDelegate() = default;
    virtual void didClickedCloseButton(int tag) { (void)tag; }
};

class PickerTableCell : public kit::TableViewCell {
public:
    static constexpr int kCloseButtonTag = 1;

    explicit PickerTableCell(kit::TableViewCellStyle style = kit::TableViewCellStyle::Default,
                             std::string reuseIdentifier = {});

    // Reports the cell's own tag, not the button's.
    void doAction();
    void layoutSubviews() override;

    const std::shared_ptr<kit::Label>& title() const { return title_; }
    void setTitle(std::shared_ptr<kit::Label> l);
    const std::shared_ptr<kit::Label>& content() const { return content_; }
    void setContent(std::shared_ptr<kit::Label> l);
    const std::shared_ptr<kit::Button>& closeBtn() const { return closeBtn_; }
    void setCloseBtn(std::shared_ptr<kit::Button> b);
    std::shared_ptr<PickerTableCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PickerTableCellDelegate> d) { delegate_ = std::move(d); }

private:
    std::shared_ptr<kit::Label> title_;
    std::shared_ptr<kit::Label> content_;
    std::shared_ptr<kit::Button> closeBtn_;
    std::weak_ptr<PickerTableCellDelegate> delegate_;
};
