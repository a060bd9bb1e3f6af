#pragma once
// The outcome of the Devo Zoraz second step: the account texts under "devo_id",
// "devo_access_token", "devo_access_token_secret" and, after a bind, "vexa_id" and "vexa_password".
#include <map>
#include <string>

class DevoLoginStep2ViewDelegate {
public:
    using Info = std::map<std::string, std::string>;
    virtual ~DevoLoginStep2ViewDelegate() = default;
    virtual void DevoLoginStep2OK(const Info& info) = 0;
    virtual void DevoLoginStep2Ignore(const Info& info) = 0;
};
