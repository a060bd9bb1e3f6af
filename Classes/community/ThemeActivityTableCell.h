#pragma once
// A topic row with a picture on the left and its title over a few lines of description.
#include <memory>
#include <string>

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"

class ThemeActivityTableCell : public kit::TableViewCell {
public:
    explicit ThemeActivityTableCell(std::string reuseIdentifier = "topic");

    std::shared_ptr<kit::ImageView> icon;
    std::shared_ptr<kit::Label> title;
    std::shared_ptr<kit::Label> content;

    // Left as they are while editing.
    void layoutSubviews() override;
};
