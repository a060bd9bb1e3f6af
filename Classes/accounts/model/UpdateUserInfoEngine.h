#pragma once
// Saves a member's nickname, sex, region and signature in one request, always on the cellular
// API host, and reports the outcome.
#include <memory>
#include <string>

namespace kit {
class HttpRequest;
}

class UpdateUserInfoDelegate {
public:
    virtual ~UpdateUserInfoDelegate() = default;
    virtual void updateUserInfoOK() = 0;
    virtual void updateUserInfoFail() = 0;
};

class UpdateUserInfoEngine : public std::enable_shared_from_this<UpdateUserInfoEngine> {
public:
    static std::shared_ptr<UpdateUserInfoEngine> create() {
        return std::shared_ptr<UpdateUserInfoEngine>(new UpdateUserInfoEngine());
    }
    // Stops its request without a report.
    ~UpdateUserInfoEngine();

    void updateUserInfo(const std::string& uid, const std::string& nickName, const std::string& sex,
                        const std::string& location, const std::string& signature);
    void cancel();
    void setDelegate(std::weak_ptr<UpdateUserInfoDelegate> d) { delegate_ = std::move(d); }

private:
    UpdateUserInfoEngine() = default;
    void ended(bool ok);
    std::shared_ptr<kit::HttpRequest> _request;
    std::weak_ptr<UpdateUserInfoDelegate> delegate_;
};
