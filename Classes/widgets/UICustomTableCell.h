#pragma once
// A table cell with the app's fixed background and selected-background colours.
#include <string>

#include "kit/ui/TableView.h"

class UICustomTableCell : public kit::TableViewCell {
public:
    explicit UICustomTableCell(kit::TableViewCellStyle style = kit::TableViewCellStyle::Default,
                               std::string reuseIdentifier = {});
};
