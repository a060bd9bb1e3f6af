/*
 * Uploads one post to the own community's server as a multipart form and reports the parsed
 * outcome to a delegate, tagged with a client id. initWithId fixes the client id and a weak
 * delegate. zorazPost cancels any earlier request, then builds and starts a new one, whose
 * callbacks lead to finished or failed. Both of these release the held request before telling the
 * delegate. The engine holds at most one request at a time, and the destructor cancels it.
 */
#include "Classes/posting/SendStateEngine.h"

#include "Classes/posting/ZorazShared.h"
#include "Classes/shell/ShellXml.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Settings.h"
#include "kit/net/HttpRequest.h"

std::shared_ptr<SendStateEngine> SendStateEngine::initWithId(std::string clientId,
                                                             std::weak_ptr<SendStateDelegate> delegate) {
    // The constructor is private, so std::make_shared cannot be used and the pointer is built with
    // new.
    std::shared_ptr<SendStateEngine> engine(new SendStateEngine());
    engine->clientId_ = std::move(clientId);
    engine->delegate_ = std::move(delegate);
    return engine;
}

SendStateEngine::~SendStateEngine() { cancel(); }

void SendStateEngine::zorazPost(const std::string& uid, const std::string& resid, const std::string& cid,
                                const std::string& content, const std::string& type, const std::string& imageData,
                                const std::string& sendTime, const std::string& tagTime,
                                const std::string& location, const std::string& topic, const std::string& event) {
    // Starting a new post abandons any earlier one, so the engine only ever holds the latest
    // request.
    cancel();
    auto request = kit::HttpRequest::create(kit::Settings::shared().get(kit::Settings::kUploadHost) + kPath);
    request->addPostValue("uid", uid);
    request->addPostValue("content", content);
    request->addPostValue("ctype", type);
    request->addPostValue("stime", sendTime);
    request->addPostValue("ttime", tagTime);
    request->addPostValue("cid", cid);
    // Optional fields are left out of the form when empty instead of being sent blank.
    if (!location.empty()) request->addPostValue("gps", location);
    if (!topic.empty()) request->addPostValue("classid", topic);
    if (!event.empty()) request->addPostValue("aid", event);
    if (!resid.empty()) request->addPostValue("resid", resid);
    // The picture goes in as a file part named after the shared picture name plus ".jpg"; without
    // image bytes the post is text only.
    if (!imageData.empty())
        request->addData(imageData, "picture", ZorazShared::sharedData().sharePicName + ".jpg", "image/jpeg");
    request->setPostFormat(kit::HttpRequest::PostFormat::Multipart);
    request->setRequestMethod("POST");
    request->setTimeOutSeconds(kTimeOutSeconds);
    // The client id rides in the request's user info and comes back in both callbacks, so the
    // delegate can match a reply to the sender it started.
    request->setUserInfo({{"clientId", clientId_}});
    // The callbacks capture the engine weakly: if the engine is gone when the reply arrives, the
    // reply is dropped.
    std::weak_ptr<SendStateEngine> weak = weak_from_this();
    request->setCompletionCallback([weak](kit::HttpRequest& r) {
        if (auto self = weak.lock()) self->finished(r.responseStatusCode(), r.responseData(), r.userInfo().at("clientId"));
    });
    request->setFailedCallback([weak](kit::HttpRequest& r) {
        if (auto self = weak.lock()) self->failed(r.userInfo().at("clientId"));
    });
    request_ = request;
    request->startAsynchronous();
}

void SendStateEngine::cancel() {
    if (request_) request_->cancel();
    request_.reset();
}

bool SendStateEngine::isAccepted(int status, const std::string& body, std::string* blogId) {
    // A reply is accepted only with status 200, a non-empty body that parses as XML, a "result" of
    // "0000" and a non-empty "blog-id". Example: status 200 with result "0000" but an empty
    // blog-id gives false, and the delegate hears a failure.
    if (status != 200 || body.empty()) return false;
    auto doc = ShellXml::parse(body);
    if (!doc) return false;
    auto result = doc->root().childText("result");
    auto blog = doc->root().childText("blog-id");
    if (!result || !blog || *result != "0000" || blog->empty()) return false;
    if (blogId) *blogId = *blog;
    return true;
}

void SendStateEngine::finished(int status, const std::string& body, const std::string& clientId) {
    // The request is released before the delegate is told, so a delegate that posts again or
    // cancels does not touch the finished request.
    request_.reset();
    // Logs at most the first 512 bytes of the reply.
    kit::Log::info("zoraz_post reply: " + body.substr(0, 512));
    std::string blogId;
    bool ok = isAccepted(status, body, &blogId);
    // Keeps the engine alive through the delegate call; the composer releases its sender inside
    // sendStateOK and sendStateFail.
    auto keep = shared_from_this();
    if (auto d = delegate_.lock()) {
        if (ok)
            d->sendStateOK(clientId, blogId);
        else
            d->sendStateFail(clientId);
    }
}

void SendStateEngine::failed(const std::string& clientId) {
    // A transport failure is always reported as a failure; there is no reply body to inspect.
    request_.reset();
    auto keep = shared_from_this();
    if (auto d = delegate_.lock()) d->sendStateFail(clientId);
}
