#pragma once
// A member's follow list ("关注") or fan list (any other title) as the viewer sees it. For now
// a titled screen.
#include <string>

#include "kit/ui/ViewController.h"

class FollowerViewController : public kit::ViewController {
public:
    static constexpr const char* kFollowTitle = "关注";
    FollowerViewController(std::string title, std::string uid, std::string vid);
    void viewDidLoad() override;

    bool isFollowList() const { return title() == kFollowTitle; }
    const std::string& uid() const { return uid_; }
    const std::string& vid() const { return vid_; }

private:
    std::string uid_, vid_;
};
