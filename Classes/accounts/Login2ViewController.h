#pragma once
// The own-service login screen.
// For now a titled screen; its own subsystem fills it in.
#include <memory>
#include <string>

#include "Classes/accounts/LoginDelegate.h"
#include "kit/ui/ViewController.h"

class Login2ViewController : public kit::ViewController {
public:
    Login2ViewController();
    // Held without ownership; told of the outcome.
    void setLoginDelegate(const std::weak_ptr<LoginDelegate>& d) { loginDelegate_ = d; }
    std::shared_ptr<LoginDelegate> loginDelegate() const { return loginDelegate_.lock(); }
    // Remember-password flag, read from the user default "rememberPwd".
    bool remember = false;

private:
    std::weak_ptr<LoginDelegate> loginDelegate_;

public:
    void viewDidLoad() override;

    static constexpr const char* kTitle = "登录";
};
