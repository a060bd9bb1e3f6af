#pragma once
// The posts of one topic in detail; the composer returns here after a post. For now a titled screen.
#include "kit/ui/ViewController.h"

class TopicDetailBlogListViewController : public kit::ViewController {
public:
    static constexpr const char* kTitle = "话题详情";
    TopicDetailBlogListViewController();
    void viewDidLoad() override;
};
