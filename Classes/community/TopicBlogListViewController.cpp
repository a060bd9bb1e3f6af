#include "Classes/community/TopicBlogListViewController.h"

#include "Classes/posting/SendBlogStyleViewController.h"
#include "Classes/posting/ZorazShared.h"
#include "Classes/shell/TitledScreen.h"
#include "kit/ui/NavigationController.h"

TopicBlogListViewController::TopicBlogListViewController() { setTitle(kTitle); }

void TopicBlogListViewController::viewDidLoad() { titled_screen::buildPushed(*this); }

void TopicBlogListViewController::join(const std::string& keyword) {
    auto& shared = ZorazShared::sharedData();
    shared.clear();
    shared.setFoodSendSourceType(5);
    shared.keyword = keyword;
    if (auto* nav = navigationController()) nav->pushViewController(std::make_shared<SendBlogStyleViewController>(), true);
}
