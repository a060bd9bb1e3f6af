/*
 * Asks the service for one ad position's current ad and, when it is newer than the caller's,
 * downloads its picture into Documents before answering the delegate. get_vexacamera_ads_info
 * sends the info request. Its completion reads the date, link and picture URL, compares dates, and
 * then either answers at once or chains get_vexacamera_ads_pic, whose completion writes the file
 * and answers. Both requests share the single request_ slot, so starting the picture download
 * replaces the info request.
 */
#include "Classes/shell/model/VexaAdvertisingNet.h"

#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/base/StringHelper.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/UrlEncoding.h"

using kit::HttpRequest;

namespace {

// Renders headers for the log as "{ name: value; ... }"; an empty map gives "{ }".
std::string headersText(const HttpRequest::Headers& headers) {
    std::string out = "{";
    for (const auto& [name, value] : headers) out += " " + name + ": " + value + ";";
    return out + " }";
}

// A body is whole when the declared length says so; a reply without one never is.
bool isWhole(const HttpRequest& r) {
    // Status 200, some headers and a non-empty body are all required before the length is even
    // checked; a declared "1024" with 1000 bytes received is not whole.
    if (r.responseStatusCode() != 200 || r.responseHeaders().empty() || r.responseData().empty()) return false;
    auto declared = r.responseHeader("Content-Length");
    return declared && StringHelper::longLongValue(*declared) == static_cast<long long>(r.responseData().size());
}

}  // namespace

VexaAdvertisingNet::VexaAdvertisingNet() {
    err_msg_.reserve(256);
    kit::Log::info("init not type");
}

// The position is escaped into the query only when a request is built. The default constructor
// leaves pos_type_ empty, so its requests carry no pos parameter and its answers no AD_POST_TYPE.
VexaAdvertisingNet::VexaAdvertisingNet(std::string posType) : pos_type_(std::move(posType)) {
    err_msg_.reserve(256);
    kit::Log::info("init type:" + *pos_type_);
}

VexaAdvertisingNet::~VexaAdvertisingNet() {
    if (request_) request_->cancel();
}

// "a/b/c.jpg" gives "ad_c.jpg"; a URL with no slash is appended whole, and one ending in "/" gives
// just "ad_".
std::string VexaAdvertisingNet::pictureFileName(const std::string& picUrl) {
    const size_t slash = picUrl.rfind('/');
    return "ad_" + (slash == std::string::npos ? picUrl : picUrl.substr(slash + 1));
}

// Cancelling before replacing means a superseded request is not left running beside the new one.
void VexaAdvertisingNet::replaceRequest(std::shared_ptr<HttpRequest> next) {
    if (request_) request_->cancel();
    request_ = std::move(next);
}

void VexaAdvertisingNet::get_vexacamera_ads_info(const std::string& bundleAdDate) {
    bundle_ad_date_ = bundleAdDate;
    std::string path = kInfoPath;
    // kInfoPath already holds a query, hence "&": position "top" gives kInfoPath followed by
    // "&pos=top".
    if (pos_type_) path += "&pos=" + kit::url::escapeValue(*pos_type_);
    auto r = HttpRequest::create(NetworkUtils::creatRequestUrl(path));
    r->setTimeOutSeconds(kTimeOutSeconds);
    r->setShouldContinueWhenAppEntersBackground(true);
    // The object cancels its request when it goes, so no callback outlives it.
    r->setCompletionCallback([this](HttpRequest& done) { getAdsInfoFinished(done); });
    r->setFailedCallback([this](HttpRequest&) { getAdsInfoFailed(); });
    replaceRequest(r);
    r->startAsynchronous();
}

void VexaAdvertisingNet::get_vexacamera_ads_pic(const std::optional<std::string>& url) {
    if (!url) return;
    auto r = HttpRequest::create(*url);
    r->setTimeOutSeconds(kTimeOutSeconds);
    r->setShouldContinueWhenAppEntersBackground(true);
    r->setCompletionCallback([this](HttpRequest& done) { getAdsPicFinished(done); });
    r->setFailedCallback([this](HttpRequest& failed) { getAdsPicFailed(failed); });
    replaceRequest(r);
    r->startAsynchronous();
}

std::map<std::string, std::string> VexaAdvertisingNet::result(const std::string& localPic) const {
    std::map<std::string, std::string> out{{"AD_DATE", ad_date_}, {"AD_LINK", ad_link_}, {"AD_LOCAL_PIC", localPic}};
    if (pos_type_) out["AD_POST_TYPE"] = *pos_type_;
    return out;
}

void VexaAdvertisingNet::tellFail() {
    if (auto d = delegate()) d->getAdsInfoFail(pos_type_);
}

void VexaAdvertisingNet::getAdsInfoFinished(HttpRequest& r) {
    // A non-200 completion keeps the status message in err_msg_, where err_msg() can read it, and
    // reports failure.
    if (r.responseStatusCode() != 200) {
        err_msg_ = r.responseStatusMessage();
        kit::Log::error("vexa getAdsInfo fail:" + err_msg_);
        tellFail();
        return;
    }
    auto doc = ShellXml::parse(r.responseData());
    // An empty element is an empty text; only a missing one fails.
    auto date = doc ? doc->firstText("//adv/date") : std::nullopt;
    auto link = doc ? doc->firstText("//adv/url") : std::nullopt;
    auto pic = doc ? doc->firstText("//adv/pic") : std::nullopt;
    auto linkText = link ? kit::url::unescape(*link) : std::nullopt;
    auto picText = pic ? kit::url::unescape(*pic) : std::nullopt;
    // A reply that is not XML, a missing date, url or pic element, or a link or picture whose
    // unescaping gives nothing all end as failure. For example, a reply with date and url but no
    // pic fails.
    if (!date || !linkText || !picText) {
        tellFail();
        return;
    }
    ad_date_ = *date;
    ad_link_ = *linkText;
    ad_pic_url_ = *picText;
    kit::Log::info("ad_date:" + ad_date_ + " ,bunad_date:" + bundle_ad_date_);
    // Both dates compare as numbers: a caller date of 5 against an ad date of 7 goes on, while
    // equal dates fail.
    if (StringHelper::longLongValue(bundle_ad_date_) >= StringHelper::longLongValue(ad_date_)) {
        tellFail();  // the caller already shows this ad or a newer one
        return;
    }
    // A non-empty picture URL hands off to the download, whose completion answers instead; an
    // empty one answers at once with AD_LOCAL_PIC "".
    if (!ad_pic_url_.empty()) {
        get_vexacamera_ads_pic(ad_pic_url_);
        return;
    }
    if (auto d = delegate()) d->getAdsInfoFinished(result(""));
}

void VexaAdvertisingNet::getAdsInfoFailed() { tellFail(); }

void VexaAdvertisingNet::getAdsPicFinished(HttpRequest& r) {
    // An incomplete picture, or one that cannot be kept, ends without an answer.
    if (!isWhole(r)) return;
    kit::Log::info("header:" + headersText(r.responseHeaders()));
    // The file is named after ad_pic_url_, the picture URL of the last info reply, not after the
    // URL this request fetched.
    const std::string name = pictureFileName(ad_pic_url_);
    auto path = kit::files::safeJoin(kit::Paths::documents(), name);
    if (!path) {
        kit::Log::info("ads pic not written: \"" + name + "\" is no plain file name");
        return;
    }
    kit::Log::info("ads pic write to:" + *path);
    // A write that fails ends silently, like an incomplete body, with no delegate call.
    if (!kit::files::writeAtomic(*path, r.responseData())) return;
    if (auto d = delegate()) d->getAdsInfoFinished(result(name));
}

void VexaAdvertisingNet::getAdsPicFailed(HttpRequest& r) {
    // A picture cut short is dropped like one whose length is wrong: no answer.
    if (r.error().kind == kit::HttpError::Kind::Truncated) return;
    // Every other error kind reports failure for the position.
    tellFail();
}
