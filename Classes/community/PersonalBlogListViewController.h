#pragma once
// A member's works list. For now a titled screen holding the member it lists.
#include <memory>

#include "kit/ui/ViewController.h"

class User;

// What a list embedded in a member page tells the page.
class UserviewDelegate {
public:
    virtual ~UserviewDelegate() = default;
    virtual void compareTabelviewHeight(float height, int index) {
        (void)height;
        (void)index;
    }
};

class PersonalBlogListViewController : public kit::ViewController {
public:
    static constexpr const char* kTitle = "作品";
    explicit PersonalBlogListViewController(std::shared_ptr<User> user);
    void viewDidLoad() override;

    const std::shared_ptr<User>& user() const { return user_; }
    void setUserviewdelegate(std::weak_ptr<UserviewDelegate> d) { userviewdelegate_ = std::move(d); }

private:
    std::shared_ptr<User> user_;
    std::weak_ptr<UserviewDelegate> userviewdelegate_;
};
