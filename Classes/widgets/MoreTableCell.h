#pragma once
// The last row of a paged list: a centred text while idle, a spinner beside the text while
// the next page loads. Lists dequeue it under "more".
#include <memory>
#include <string>

#include "kit/ui/Controls.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

class MoreTableCell : public kit::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "more";

    explicit MoreTableCell(kit::TableViewCellStyle style = kit::TableViewCellStyle::Default,
                           std::string reuseIdentifier = kReuseIdentifier);

    void setLoadingMore(bool loading);

    const std::shared_ptr<kit::ActivityIndicatorView>& spinner() const { return spinner_; }
    void setSpinner(std::shared_ptr<kit::ActivityIndicatorView> s);
    const std::shared_ptr<kit::Label>& title() const { return title_; }
    void setTitle(std::shared_ptr<kit::Label> t);

    void layoutSubviews() override;

private:
    std::shared_ptr<kit::ActivityIndicatorView> spinner_;
    std::shared_ptr<kit::Label> title_;
};
