#include "Classes/community/RichPicViewController.h"

#include "Classes/shell/TitledScreen.h"

RichPicViewController::RichPicViewController() { setTitle(kTitle); }

void RichPicViewController::viewDidLoad() { titled_screen::buildPushed(*this); }

void RichPicViewController::setItem_id(const std::string& itemId, const std::string& itemType) {
    itemId_ = itemId;
    itemType_ = itemType;
}

void RichPicViewController::setAid(const std::string& aid, const std::string& bid) {
    aid_ = aid;
    bid_ = bid;
}
