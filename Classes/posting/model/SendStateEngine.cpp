/*
 * Uploads one community post as a multipart POST and turns the reply into one success call or one
 * failure call on the delegate. Both public entry points feed upload. upload cancels the engine's
 * previous request, builds the form, tags the request with the client id and holds it in request_
 * until a callback arrives. The callbacks capture only a weak pointer, so an engine that no longer
 * exists reports nothing. finished and failed clear request_ before anything else, so isUploading
 * is already false when the delegate is called.
 */
#include "Classes/posting/model/SendStateEngine.h"

#include <cstdint>
#include <cstdlib>
#include <random>

#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/posting/model/ZorazShared.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Settings.h"
#include "kit/net/HttpRequest.h"

std::shared_ptr<SendStateEngine> SendStateEngine::initWithId(std::string clientId,
                                                             std::weak_ptr<SendStateDelegate> delegate) {
    // new is used because the constructor is private, and std::make_shared cannot reach a private
    // constructor.
    std::shared_ptr<SendStateEngine> engine(new SendStateEngine());
    engine->clientId_ = std::move(clientId);
    engine->delegate_ = std::move(delegate);
    return engine;
}

// Destroying the engine cancels the request held in request_; the callbacks' weak pointer would
// find no engine anyway.
SendStateEngine::~SendStateEngine() { cancel(); }

void SendStateEngine::zorazPost(const std::string& uid, const std::string& resid, const std::string& cid,
                                const std::string& content, const std::string& type, const std::string& imageData,
                                const std::string& sendTime, const std::string& tagTime,
                                const std::string& location, const std::string& topic, const std::string& event) {
    // The URL is the configured upload host followed by kPath; the picture is named after the
    // shared sharePicName, so "p1" sends "p1.jpg".
    upload(kit::Settings::shared().get(kit::Settings::kUploadHost) + kPath,
           {{"uid", uid}, {"content", content}, {"ctype", type}, {"stime", sendTime}, {"ttime", tagTime}, {"cid", cid}},
           {{"gps", location}, {"classid", topic}, {"aid", event}, {"resid", resid}}, imageData,
           ZorazShared::sharedData().sharePicName + ".jpg");
}

void SendStateEngine::send(const std::string& uid, const std::string& cid, const std::string& content,
                           const std::string& type, const std::string& imageData, const std::string& sendTime,
                           const std::string& tagTime, const std::string& location, const std::string& topic,
                           const std::string& event) {
    // The absolute value of a random 32-bit number, taken in 64 bits so the lowest one has one too.
    std::random_device device;
    // The unsigned draw is stored as a signed value, which may be negative; llabs below makes the
    // name positive, so -7 names the file "7.jpg".
    const auto random = static_cast<int32_t>(device());
    upload(NetworkUtils::creatRequestWWAN(kOlderPath),
           {{"uid", uid}, {"content", content}, {"ctype", type}, {"stime", sendTime}, {"ttime", tagTime}, {"cid", cid}},
           {{"gps", location}, {"classid", topic}, {"aid", event}}, imageData,
           std::to_string(std::llabs(static_cast<long long>(random))) + ".jpg");
}

void SendStateEngine::upload(const std::string& url, const std::vector<std::pair<std::string, std::string>>& fields,
                             const std::vector<std::pair<std::string, std::string>>& optionalFields,
                             const std::string& imageData, const std::string& fileName) {
    // Any earlier request is cancelled and released first, so request_ only ever holds the newest
    // upload.
    cancel();
    auto request = kit::HttpRequest::create(url);
    for (const auto& [key, value] : fields) request->addPostValue(key, value);
    for (const auto& [key, value] : optionalFields)
        if (!value.empty()) request->addPostValue(key, value);
    if (!imageData.empty()) request->addData(imageData, "picture", fileName, "image/jpeg");
    request->setPostFormat(kit::HttpRequest::PostFormat::Multipart);
    request->setRequestMethod("POST");
    request->setTimeOutSeconds(kTimeOutSeconds);
    // The client id travels with the request, so the report carries the id from the moment of
    // sending even if setClientId changes it later.
    request->setUserInfo({{"clientId", clientId_}});
    // The weak capture means the request does not keep the engine alive, and a reply that arrives
    // after the engine is gone is dropped.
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
    // A status other than 200, or an empty body, fails before any parsing.
    if (status != 200 || body.empty()) return false;
    auto doc = ShellXml::parse(body);
    if (!doc) return false;
    auto result = doc->root().childText("result");
    auto blog = doc->root().childText("blog-id");
    // Both elements must be direct children of the root; a result of "0000" with an empty blog-id
    // still fails.
    if (!result || !blog || *result != "0000" || blog->empty()) return false;
    if (blogId) *blogId = *blog;
    return true;
}

void SendStateEngine::finished(int status, const std::string& body, const std::string& clientId) {
    // Clearing request_ first makes isUploading false by the time the delegate hears of the
    // result.
    request_.reset();
    // Only the first 512 bytes of the reply go to the log.
    kit::Log::info("zoraz_post reply: " + body.substr(0, 512));
    std::string blogId;
    bool ok = isAccepted(status, body, &blogId);
    // keep holds the engine alive through the delegate call, in case the delegate drops its last
    // reference to the engine there.
    auto keep = shared_from_this();
    if (auto d = delegate_.lock()) {
        if (ok)
            d->sendStateOK(clientId, blogId);
        else
            d->sendStateFail(clientId);
    }
}

void SendStateEngine::failed(const std::string& clientId) {
    request_.reset();
    auto keep = shared_from_this();
    // A transport failure reports the same sendStateFail as a refused reply, so the delegate
    // cannot tell the two apart.
    if (auto d = delegate_.lock()) d->sendStateFail(clientId);
}
