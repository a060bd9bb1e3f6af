#include "Classes/community/PersonalBlogListViewController.h"

#include "Classes/accounts/User.h"
#include "Classes/shell/TitledScreen.h"

PersonalBlogListViewController::PersonalBlogListViewController(std::shared_ptr<User> user) : user_(std::move(user)) {
    setTitle(kTitle);
}

void PersonalBlogListViewController::viewDidLoad() { titled_screen::build(*this); }
