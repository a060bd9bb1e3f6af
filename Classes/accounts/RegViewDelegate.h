#pragma once
// What the registration screen tells the screen that opened it.
#include <string>

class RegViewDelegate {
public:
    virtual ~RegViewDelegate() = default;
    virtual void registerOk(const std::string& userId, const std::string& userName, const std::string& password) {
        (void)userId;
        (void)userName;
        (void)password;
    }
};
