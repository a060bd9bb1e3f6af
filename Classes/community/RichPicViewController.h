#pragma once
// The pieces of one member's work (photos with captions), opened by a works link. For now
// a titled screen that keeps the work it was given.
#include <string>

#include "kit/ui/ViewController.h"

class RichPicViewController : public kit::ViewController {
public:
    static constexpr const char* kTitle = "作品";
    RichPicViewController();
    void viewDidLoad() override;

    void setItem_id(const std::string& itemId, const std::string& itemType);
    void setAid(const std::string& aid, const std::string& bid);

    const std::string& itemId() const { return itemId_; }
    const std::string& itemType() const { return itemType_; }
    const std::string& aid() const { return aid_; }
    const std::string& bid() const { return bid_; }

private:
    std::string itemId_, itemType_, aid_, bid_;
};
