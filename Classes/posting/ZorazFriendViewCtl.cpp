#include "Classes/posting/ZorazFriendViewCtl.h"

std::shared_ptr<ZorazFriendViewCtl> ZorazFriendViewCtl::initWithSelectedFriends(
    std::vector<std::shared_ptr<FriendWrapper>> friends) {
    std::shared_ptr<ZorazFriendViewCtl> vc(new ZorazFriendViewCtl());
    vc->setTitle("@好友");
    for (auto& f : friends)
        if (f) vc->selected_.push_back(f);
    return vc;
}
