#pragma once
// One post with its replies. For now a titled screen that keeps what it was opened with.
#include <string>

#include "kit/ui/ViewController.h"

class OnlyOneBlogViewController : public kit::ViewController {
public:
    static constexpr const char* kTitle = "微博正文";
    // Layout file "OnlyOneBlogViewController".
    explicit OnlyOneBlogViewController(std::string nibName = "OnlyOneBlogViewController");
    void viewDidLoad() override;

    void setupWithBlogId(std::string blogId, std::string blogownerId);
    // The post screen shows its delete control on every post when opened from the own page.
    void setIsFromUserViewController(bool from) { isFromUserViewController_ = from; }
    bool isFromUserViewController() const { return isFromUserViewController_; }
    const std::string& blogId() const { return blogId_; }
    const std::string& blogownerId() const { return blogownerId_; }
    const std::string& nibName() const { return nibName_; }

private:
    std::string nibName_, blogId_, blogownerId_;
    bool isFromUserViewController_ = false;
};
