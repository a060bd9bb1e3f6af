/*
 * Sends one private message as a URL-encoded POST and turns the reply into a single OK or fail
 * call on the delegate. The completion and failure callbacks hold only a weak pointer, so an
 * engine that is gone reports nothing, and ended keeps the engine alive while the delegate runs.
 * Success needs status 200, a non-empty body that parses, and a root child "result" equal to
 * "0000".
 */
#include "Classes/accounts/model/SendMailEngine.h"

#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "kit/foundation/Log.h"
#include "kit/net/HttpRequest.h"

std::shared_ptr<SendMailEngine> SendMailEngine::initWithSender(std::string sender, std::string receiver) {
    std::shared_ptr<SendMailEngine> engine(new SendMailEngine());
    engine->sender_ = std::move(sender);
    engine->receiver_ = std::move(receiver);
    return engine;
}

SendMailEngine::~SendMailEngine() {
    if (_request) _request->cancel();
}

void SendMailEngine::sendTitle(const std::string& title, const std::string& content) {
    const std::string url = NetworkUtils::creatRequestUrl("Message/send_message.php");
    // A message still in flight is stopped before the new request replaces it in _request.
    if (_request) _request->cancel();
    _request = kit::HttpRequest::create(url);
    _request->addPostValue("uid", sender_);
    _request->addPostValue("to", receiver_);
    _request->addPostValue("title", title);
    _request->addPostValue("msg", content);
    _request->setPostFormat(kit::HttpRequest::PostFormat::UrlEncoded);
    _request->setRequestMethod("POST");
    _request->setTimeOutSeconds(120);
    std::weak_ptr<SendMailEngine> weak = weak_from_this();
    _request->setCompletionCallback([weak](kit::HttpRequest& r) {
        auto self = weak.lock();
        if (!self) return;
        kit::Log::info("requestFinished");
        bool ok = false;
        if (r.responseStatusCode() == 200 && !r.responseData().empty())
            if (auto doc = ShellXml::parse(r.responseData())) ok = doc->root().childText("result") == "0000";
        self->ended(ok);
    });
    _request->setFailedCallback([weak](kit::HttpRequest&) {
        auto self = weak.lock();
        if (!self) return;
        kit::Log::info("requestFailed");
        self->ended(false);
    });
    kit::Log::info(url);
    _request->startAsynchronous();
}

void SendMailEngine::cancel() {
    if (!_request) return;
    _request->cancel();
    _request.reset();
    kit::Log::info("requestFailed");
    // Unlike the destructor, cancel does report: the delegate gets SendMailFail at once.
    ended(false);
}

void SendMailEngine::ended(bool ok) {
    // The strong reference keeps the engine alive even if the delegate drops its last pointer to
    // it during the call.
    auto keep = shared_from_this();
    if (auto d = delegate_.lock()) {
        if (ok)
            d->SendMailOK();
        else
            d->SendMailFail();
    }
}
