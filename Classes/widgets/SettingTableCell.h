#pragma once
// A settings row with a small arrow on the right.
#include <memory>
#include <string>

#include "kit/ui/ImageView.h"
#include "kit/ui/TableView.h"

class SettingTableCell : public kit::TableViewCell {
public:
    static constexpr int kArrowTag = 1001;

    explicit SettingTableCell(kit::TableViewCellStyle style = kit::TableViewCellStyle::Default,
                              std::string reuseIdentifier = {});

    std::shared_ptr<kit::ImageView> imgView;
};
