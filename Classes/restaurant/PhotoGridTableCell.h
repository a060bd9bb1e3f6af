#pragma once
// A row of up to three touchable photo squares that reports which one was touched, and the
// record of one such row.
#include <any>
#include <map>
#include <memory>
#include <string>

#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/TableView.h"

struct PhotoList {
    kit::ImagePtr itemImageOne, itemImageTwo, itemImageThree;
    std::string itemImageOneUrlString, itemImageTwoUrlString, itemImageThreeUrlString;
    std::map<std::string, std::any> itemDictOne, itemDictTwo, itemDictThree;
};
using PhotoListPtr = std::shared_ptr<PhotoList>;

class PhotoGridTableCell;

class PhotoGridTableCellDelegate {
public:
    virtual ~PhotoGridTableCellDelegate() = default;
    // index: 1, 2 or 3.
    virtual void photoGridTableCellWithCellRow(PhotoGridTableCell*, int cellRow, int itemIndex) = 0;
};

class PhotoGridTableCell : public kit::TableViewCell {
public:
    explicit PhotoGridTableCell(std::string reuseIdentifier);

    void setCellDelegate(std::weak_ptr<PhotoGridTableCellDelegate> d) { cellDelegate_ = std::move(d); }
    std::shared_ptr<kit::Button> imageItemOne, imageItemTwo, imageItemThree;
    int cellRow = 0;
    PhotoListPtr photoZineInfo;

    void itemDidSelectedClick(int tag);
    void layoutSubviews() override;

private:
    std::weak_ptr<PhotoGridTableCellDelegate> cellDelegate_;
};
