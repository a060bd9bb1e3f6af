#pragma once
// The post list of a topic. For now a titled screen whose join starts a post on the topic;
// the composer returns here after a post.
#include <string>

#include "kit/ui/ViewController.h"

class TopicBlogListViewController : public kit::ViewController {
public:
    static constexpr const char* kTitle = "话题";
    TopicBlogListViewController();
    void viewDidLoad() override;

    // Starts a post on the topic: the post context is reset with source type 5 and the
    // keyword, and the post style chooser opens.
    void join(const std::string& keyword);
};
