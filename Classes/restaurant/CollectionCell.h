#pragma once
// The favourites screen's restaurant row: the restaurant row with a dial and an address
// button at its right (both hidden until the screen shows them) and a dark selected look.
// While the row shows its delete button, its content moves 30 points left to make room.
#include <memory>
#include <string>

#include "Classes/restaurant/ShopListTableCell.h"
#include "kit/ui/Button.h"

class CollectionCell : public ShopListTableCell {
public:
    static constexpr double kDeleteShift = 30;

    explicit CollectionCell(kit::TableViewCellStyle style = kit::TableViewCellStyle::Default,
                            std::string reuseIdentifier = {});
    static std::shared_ptr<CollectionCell> create(std::string reuseIdentifier);

    const std::shared_ptr<kit::Button>& dialBtn() const { return dialBtn_; }
    const std::shared_ptr<kit::Button>& addBtn() const { return addBtn_; }

    void layoutSubviews() override;
    void willTransitionToState(unsigned state) override;

private:
    std::shared_ptr<kit::Button> dialBtn_, addBtn_;
};
