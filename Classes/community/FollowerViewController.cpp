#include "Classes/community/FollowerViewController.h"

#include "Classes/shell/TitledScreen.h"

FollowerViewController::FollowerViewController(std::string title, std::string uid, std::string vid)
    : uid_(std::move(uid)), vid_(std::move(vid)) {
    setTitle(std::move(title));
}

void FollowerViewController::viewDidLoad() { titled_screen::build(*this); }
