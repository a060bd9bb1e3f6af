#include "Classes/community/OnlyOneBlogViewController.h"

#include "Classes/shell/TitledScreen.h"

OnlyOneBlogViewController::OnlyOneBlogViewController(std::string nibName) : nibName_(std::move(nibName)) {
    setTitle(kTitle);
}

void OnlyOneBlogViewController::viewDidLoad() { titled_screen::build(*this); }

void OnlyOneBlogViewController::setupWithBlogId(std::string blogId, std::string blogownerId) {
    blogId_ = std::move(blogId);
    blogownerId_ = std::move(blogownerId);
}
