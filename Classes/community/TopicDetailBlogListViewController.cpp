#include "Classes/community/TopicDetailBlogListViewController.h"

#include "Classes/shell/TitledScreen.h"

TopicDetailBlogListViewController::TopicDetailBlogListViewController() { setTitle(kTitle); }

void TopicDetailBlogListViewController::viewDidLoad() { titled_screen::buildPushed(*this); }
