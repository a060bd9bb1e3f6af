#pragma once
// The @-friend picker. So far it keeps the friends chosen for the post and hands them back;
// the picking screen itself is still to come.
#include <memory>
#include <vector>

#include "Classes/posting/FriendWrapper.h"
#include "kit/ui/ViewController.h"

class ZorazFriendViewCtl : public kit::ViewController {
public:
    static std::shared_ptr<ZorazFriendViewCtl> initWithSelectedFriends(
        std::vector<std::shared_ptr<FriendWrapper>> friends);
    // Every friend ticked now, in ticking order.
    std::vector<std::shared_ptr<FriendWrapper>> allSelectFriends() const { return selected_; }

private:
    ZorazFriendViewCtl() = default;
    std::vector<std::shared_ptr<FriendWrapper>> selected_;
};
