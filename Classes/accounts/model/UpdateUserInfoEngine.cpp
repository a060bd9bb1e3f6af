/*
 * Posts a member's profile fields as one URL-encoded request to the cellular API host and reports
 * the outcome once to the delegate. The callbacks capture a weak pointer, so an engine that is
 * gone stays silent. ended drops the request before calling the delegate, so the delegate may
 * start a new update from inside its callback. Success needs status 200, a non-empty body that
 * parses, and a result of "0000".
 */
#include "Classes/accounts/model/UpdateUserInfoEngine.h"

#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "kit/foundation/Log.h"
#include "kit/net/HttpRequest.h"

// Destruction goes through cancel, which never reports, so the delegate hears nothing.
UpdateUserInfoEngine::~UpdateUserInfoEngine() { cancel(); }

void UpdateUserInfoEngine::cancel() {
    if (_request) _request->cancel();
    _request.reset();
}

void UpdateUserInfoEngine::updateUserInfo(const std::string& uid, const std::string& nickName, const std::string& sex,
                                          const std::string& location, const std::string& signature) {
    const std::string url = NetworkUtils::creatRequestWWAN("User/update_info.php");
    // A new update drops the one still running, without a report for it.
    cancel();
    _request = kit::HttpRequest::create(url);
    _request->addPostValue("uid", uid);
    _request->addPostValue("nick", nickName);
    _request->addPostValue("sex", sex);
    _request->addPostValue("lid", location);
    _request->addPostValue("sign", signature);
    _request->setPostFormat(kit::HttpRequest::PostFormat::UrlEncoded);
    _request->setRequestMethod("POST");
    _request->setTimeOutSeconds(120);
    std::weak_ptr<UpdateUserInfoEngine> weak = weak_from_this();
    _request->setCompletionCallback([weak](kit::HttpRequest& r) {
        auto self = weak.lock();
        if (!self) return;
        bool ok = false;
        if (r.responseStatusCode() == 200 && !r.responseData().empty())
            if (auto doc = ShellXml::parse(r.responseData())) ok = doc->root().childText("result") == "0000";
        kit::Log::info(ok ? "OK" : "Fail");
        self->ended(ok);
    });
    _request->setFailedCallback([weak](kit::HttpRequest&) {
        if (auto self = weak.lock()) self->ended(false);
    });
    kit::Log::info(url);
    _request->startAsynchronous();
}

void UpdateUserInfoEngine::ended(bool ok) {
    auto keep = shared_from_this();
    _request.reset();
    if (auto d = delegate_.lock()) {
        if (ok)
            d->updateUserInfoOK();
        else
            d->updateUserInfoFail();
    }
}
