#pragma once
// What the login screen tells the screen that asked for it. All optional.
#include <memory>
#include <string>

class ShareInfo;

class LoginDelegate {
public:
    virtual ~LoginDelegate() = default;
    virtual void LoginSuccess(const std::string& userId) { (void)userId; }
    virtual void LoginFail() {}
    virtual void devoLoginSuccess(const std::shared_ptr<ShareInfo>& info) { (void)info; }
};
