/*
 * Builds and starts one Devo API call. The caller's parameters plus access_token go into a
 * percent-encoded query for GET, or into post values for every other method, where a JPEG picture
 * forces multipart. The caller's callback is moved into one shared copy that both the completion
 * and the failure callbacks reach, so the reply arrives judged by judgeDevoReply or by
 * transportFailure.
 */
#include "kit/social/DevoRequest.h"

#include <memory>

#include "kit/foundation/Settings.h"
#include "kit/social/OAuth1.h"

namespace kit {

std::string DevoRequest::apiRoot() { return Settings::shared().get(Settings::kDevoHost) + "/2/"; }

HttpRequestPtr DevoRequest::start(const std::string& method, const std::string& httpMethod, const Params& params,
                                  PostDataType type, const std::optional<Picture>& picture, const Params& headers,
                                  const std::string& accessToken, std::function<void(social::JsonReply)> done) {
    // A copy, so the token is appended without touching the caller's list; it always goes last.
    Params all = params;
    all.emplace_back("access_token", accessToken);
    std::string url = apiRoot() + method;
    HttpRequestPtr request;
    if (httpMethod == "GET") {
        std::string query;
        // Keys and values are escaped with the RFC 3986 set, so a blank becomes %20 and an "&" or
        // "=" inside a value cannot split a pair.
        for (auto& [k, v] : all) query += (query.empty() ? "" : "&") + oauth1::percentEncode(k) + "=" + oauth1::percentEncode(v);
        request = HttpRequest::create(url + "?" + query);
        request->setRequestMethod("GET");
    } else {
        request = HttpRequest::create(url);
        // An empty httpMethod means POST; any other method that is not GET keeps the body path.
        request->setRequestMethod(httpMethod.empty() ? "POST" : httpMethod);
        for (auto& [k, v] : all) request->addPostValue(k, v);
        // A picture forces multipart whatever `type` says.
        bool multipart = type == PostDataType::Multipart || picture;
        if (picture) request->addData(picture->bytes, picture->key, "pic.jpg", "image/jpeg");
        request->setPostFormat(multipart ? HttpRequest::PostFormat::Multipart : HttpRequest::PostFormat::UrlEncoded);
    }
    for (auto& [k, v] : headers) request->addRequestHeader(k, v);
    request->setTimeOutSeconds(60);
    auto shared = std::make_shared<std::function<void(social::JsonReply)>>(std::move(done));
    request->setCompletionCallback([shared](HttpRequest& r) { (*shared)(social::judgeDevoReply(r)); });
    request->setFailedCallback([shared](HttpRequest& r) { (*shared)(social::transportFailure(r)); });
    request->startAsynchronous();
    return request;
}

}  // namespace kit
