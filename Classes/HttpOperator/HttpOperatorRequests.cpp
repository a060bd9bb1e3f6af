// The service requests of the request utility: login, registration, topics, uploads, the
// share agent, push tokens and recommended apps. Query values are escaped one by one; URLs
// that carry a password or a token never reach the log.
#include <random>

#include "Classes/HttpOperator/HttpOperator.h"
#include "Classes/base/NetworkUnit.h"
#include "Classes/base/ShellXml.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/UrlEncoding.h"

namespace {

// Fallback error text for a parsed reply that has no message node, or for a body that is not XML
// at all.
constexpr const char* kUnknownError = "unkonw error";
// Sent as the appname value to the share-agent endpoints.
constexpr const char* kAppName = "vexa_camera_iphone";
// Time-out in seconds of every GET built here, including the asynchronous ones.
constexpr double kSyncTimeOut = 30;
// A synchronous request that got no reply at all (no status to give back).
constexpr int kNoReply = -2;

// Each query value is escaped on its own, so a "&" or "=" inside a value cannot split the query
// into extra parameters.
std::string q(const std::string& value) { return kit::url::escapeValue(value); }

// A random decimal number from 0 to 2147483647 followed by ".jpg", for example "48213.jpg". It
// names the uploaded picture part.
std::string randomJpegName() {
    // The engine is shared by every caller, and callers may run on several threads, so each draw
    // takes this lock.
    static std::mutex m;
    static std::mt19937 engine{std::random_device{}()};
    std::lock_guard<std::mutex> lock(m);
    return std::to_string(std::uniform_int_distribution<int>(0, 0x7fffffff)(engine)) + ".jpg";
}

// A GET carrying the default user agent and the given time-out. The caller starts it.
std::shared_ptr<kit::HttpRequest> get(const std::string& url, double timeOut) {
    auto r = kit::HttpRequest::create(url);
    r->addRequestHeader("User-Agent", kit::HttpRequest::defaultUserAgent());
    r->setTimeOutSeconds(timeOut);
    return r;
}

// A multipart POST that keeps running after the app enters the background, so an upload already
// under way is not cut off when the user leaves.
std::shared_ptr<kit::HttpRequest> multipart(const std::string& url, double timeOut) {
    auto r = kit::HttpRequest::create(url);
    r->setPostFormat(kit::HttpRequest::PostFormat::Multipart);
    r->setRequestMethod("POST");
    r->setTimeOutSeconds(timeOut);
    r->setShouldContinueWhenAppEntersBackground(true);
    return r;
}

// The reply body parsed as XML, or nothing when it does not parse.
std::optional<ShellXml> xmlOf(const kit::HttpRequest& r) { return ShellXml::parse(r.responseData()); }

// Text of the first node at the path, or "" when the document is missing or nothing matches.
// Callers can compare the result with "0000" without checking either case.
std::string firstText(const std::optional<ShellXml>& doc, const std::string& xpath) {
    return doc ? doc->firstText(xpath).value_or("") : std::string();
}

// With a non-zero status this is the server's status message; with status 0 (no reply) it is the
// transport error's message, such as a time-out.
std::string statusWords(const kit::HttpRequest& r) {
    return r.responseStatusCode() ? r.responseStatusMessage() : r.error().message;
}

}  // namespace

// The host is chosen from the Wi-Fi state at each call. A request built after a switch to cellular
// therefore goes to the cellular host.
std::string HttpOperator::apiBase() {
    auto& s = kit::Settings::shared();
    const bool wifi = NetworkUnit::sharedInstance()->isWifiEnable();
    return s.origin(kit::Settings::kApiScheme, wifi ? kit::Settings::kApiHostWifi : kit::Settings::kApiHostCellular) +
           "/dedide/dodoziva/MobileAPI";
}

std::string HttpOperator::uploadBase() {
    // One upload host serves both networks.
    return kit::Settings::shared().get(kit::Settings::kUploadHost) + "/dedide/dodoziva/MobileAPI";
}

// registerSettings runs first so that the album host setting has its default, even when no other
// entry point has registered it yet.
std::string HttpOperator::albumUploadUrl() {
    registerSettings();
    return kit::Settings::shared().get(kAlbumUploadHostSetting) + "/ultra_upload_service/upload_mo.dedide_items.php";
}

// --- synchronous

int HttpOperator::vexa_mblog_login_sync(const std::string& uidOrName, const std::string& pwd, int loginType) {
    // Only both values empty counts as missing arguments (-1). If just one is empty, the request
    // is still sent.
    if (uidOrName.empty() && pwd.empty()) return -1;
    // loginType 1 sends the value as uid; any other type sends it as name. Both values are
    // escaped, including the password.
    const std::string url = apiBase() + (loginType == 1 ? "/User/login.php?uid=" : "/User/login.php?name=") +
                            q(uidOrName) + "&pass=" + q(pwd);
    auto r = get(url, kSyncTimeOut);
    r->startSynchronous();
    // A non-200 status is returned as it is. Status 0 means no reply came, and it becomes -2 so
    // that it cannot be read as 0, success.
    if (r->responseStatusCode() != 200) {
        setErr_msg(statusWords(*r));
        return r->responseStatusCode() ? r->responseStatusCode() : kNoReply;
    }
    auto doc = xmlOf(*r);
    // "0000" is the service's success result. The vexa-id is stored even when the node is absent,
    // as an empty string.
    if (firstText(doc, "//xml/result") == "0000") {
        setLogin_vexa_id(firstText(doc, "//xml/vexa-id"));
        return 0;
    }
    // For any other result, err_msg gets the reply's message, or the fallback text when the body
    // is not XML or has no message.
    auto message = doc ? doc->firstText("//xml/message") : std::nullopt;
    setErr_msg(message.value_or(kUnknownError));
    return 4000;
}

int HttpOperator::vexa_mblog_reg_sync(const std::string& email, const std::string& pwd, const std::string& nick,
                                      const std::string& sex, const std::string&, const std::string& sign,
                                      const std::optional<std::string>& iconJpeg, std::string* vexaId) {
    auto r = multipart(apiBase() + "/User/registe.php", kSyncTimeOut);
    r->addPostValue("email", email);
    r->addPostValue("pass", pwd);
    if (!nick.empty()) r->addPostValue("nick", nick);
    if (!sex.empty()) r->addPostValue("sex", sex);
    if (!sign.empty()) r->addPostValue("sign", sign);
    r->addPostValue("verify_tag", "1");
    if (iconJpeg) r->addData(*iconJpeg, "picture", randomJpegName(), "image/jpeg");
    {
        // Registration takes the form_req slot. This cancels any upload or other form request this
        // utility still has running.
        std::lock_guard<std::mutex> lock(mutex_);
        if (form_req) form_req->cancel();
        form_req = r;
    }
    // Blocks the calling thread until a reply or the time-out.
    r->startSynchronous();
    if (r->responseStatusCode() != 200) {
        setErr_msg(statusWords(*r));
        return r->responseStatusCode() ? r->responseStatusCode() : kNoReply;
    }
    auto doc = xmlOf(*r);
    if (firstText(doc, "//xml/result") == "0000") {
        if (vexaId) *vexaId = firstText(doc, "//xml/vexa-id");
        return 0;
    }
    // Unlike login, a refusal that carries no message leaves err_msg as it was.
    if (auto message = doc ? doc->firstText("//xml/message") : std::nullopt) setErr_msg(*message);
    return 4000;
}

// The method is static and sets no err_msg. A non-200 reply gives an empty list.
std::vector<std::string> HttpOperator::vexa_mblog_get_topic_sync() {
    auto r = get(apiBase() + "/Recommend/get_topic_list.php?ctype=vexacamera", kSyncTimeOut);
    r->startSynchronous();
    std::vector<std::string> topics;
    if (r->responseStatusCode() != 200) return topics;
    const std::string& body = r->responseData();
    auto trim = [](std::string piece) {
        auto strip = [](char c) { return c == '\\' || c == 'n' || c == ' '; };
        size_t a = 0, b = piece.size();
        while (a < b && strip(piece[a])) ++a;
        while (b > a && strip(piece[b - 1])) --b;
        return piece.substr(a, b - a);
    };
    size_t start = 0;
    // Splits on the two-character text backslash-r, not on a carriage return. Each piece is
    // trimmed of backslashes, 'n' letters and spaces at both ends. Example: the body a\r\nb gives
    // "a" and "\nb", which trim to "a" and "b".
    for (size_t cut; (cut = body.find("\\r", start)) != std::string::npos; start = cut + 2)
        topics.push_back(trim(body.substr(start, cut - start)));
    // The piece after the last separator is always added, so an empty body gives one empty topic.
    topics.push_back(trim(body.substr(start)));
    return topics;
}

int HttpOperator::vexa_get_shareagent_state_sync() {
    // The app name and the escaped bundle version go in the query.
    auto r = get(apiBase() + "/Share/share_agent_state.php?appname=" + std::string(kAppName) +
                     "&ver=" + q(kit::Bundle::main().version()),
                 kSyncTimeOut);
    r->startSynchronous();
    if (r->responseStatusCode() != 200) {
        setErr_msg(statusWords(*r));
        return r->responseStatusCode() ? r->responseStatusCode() : kNoReply;
    }
    // A "0000" code gives 0. Any other code, or a body that is not XML, gives 4000.
    return firstText(xmlOf(*r), "//result/code") == "0000" ? 0 : 4000;
}

int HttpOperator::vexa_get_caseinfo_sync(const std::vector<std::string>* caseIds,
                                         std::map<std::string, kit::Value>* caseInfos) {
    // A null list returns -1. An empty list is still sent, as an empty case_ids value.
    if (!caseIds) return -1;
    std::string joined;
    // Ids are joined with commas, for example {"7","9"} becomes "7,9".
    for (const auto& id : *caseIds) joined += (joined.empty() ? "" : ",") + id;
    auto r = kit::HttpRequest::create(apiBase() + "/Share/get_case_info.php");
    r->addRequestHeader("User-Agent", kit::HttpRequest::defaultUserAgent());
    r->setTimeOutSeconds(10);
    r->setPostFormat(kit::HttpRequest::PostFormat::UrlEncoded);
    r->addPostValue("case_ids", joined);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (form_req) form_req->cancel();
        form_req = r;
    }
    r->startSynchronous();
    if (r->responseStatusCode() != 200) {
        setErr_msg(statusWords(*r));
        return r->responseStatusCode() ? r->responseStatusCode() : kNoReply;
    }
    auto doc = xmlOf(*r);
    // Without a "0000" code the result is 4000 and caseInfos is left untouched. A body that is not
    // XML also returns here, so doc is present in the loop below.
    if (firstText(doc, "//result/code") != "0000") return 4000;
    for (const auto& partner : doc->selectNodes("//result/case/partners/partner")) {
        auto name = partner.childText("name");
        auto code = partner.childText("code");
        auto msg = partner.childText("msg");
        // A partner lacking name, code or msg is skipped. With a null caseInfos nothing is filled,
        // yet the call returns 0. A repeated name overwrites the earlier entry, and a missing
        // state becomes "".
        if (!name || !code || !msg || !caseInfos) continue;
        (*caseInfos)[*name] = kit::Value::dict({{"partner_name", *name},
                                                {"ret_code", *code},
                                                {"message", *msg},
                                                {"state", partner.childText("state").value_or("")}});
    }
    return 0;
}

kit::Value HttpOperator::translateRecommendAPPXML(const std::string& url, int cls) {
    auto r = get(url, kSyncTimeOut);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cancels this utility's previous plain request, whether a file fetch, a catalogue read or
        // another recommendation request.
        if (request) request->cancel();
        request = r;
    }
    r->startSynchronous();
    // On failure only an empty "md5" entry comes back.
    if (r->responseStatusCode() != 200) return kit::Value::dict({{"md5", ""}});
    // The body's MD5 is kept per cls in Documents/recommend/recommendMD5_<cls>. The result "local"
    // means the list is unchanged since the last download and no lists are returned.
    const std::string md5 = md5Hash(r->responseData());
    const std::string folder = kit::files::join(kit::Paths::documents(), "recommend");
    kit::files::makeDirectories(folder);
    const std::string marker = kit::files::join(folder, "recommendMD5_" + std::to_string(cls));
    auto& defaults = kit::UserDefaults::standard();
    // The first-time flag is one setting shared by every cls value. Until it has been set once,
    // the marker is ignored.
    if (defaults.boolForKey("NOTFirstTimeToRECAPP") && kit::files::read(marker) == md5)
        return kit::Value::dict({{"md5", "local"}});
    defaults.setBool("NOTFirstTimeToRECAPP", true);
    // The marker is written before parsing. A body that then fails to parse still reads as "local"
    // the next time the same bytes arrive.
    kit::files::writeAtomic(marker, md5);
    kit::ValueArray names, ids, thumbs, downloads, infos;
    // Each list is filled on its own. An item without an id attribute gets "" so that itemid keeps
    // one entry per item; the other lists can come out shorter when an item lacks that child.
    if (auto doc = xmlOf(*r)) {
        auto list = [&](const std::string& xpath, kit::ValueArray& into) {
            for (const auto& node : doc->selectNodes(xpath)) into.emplace_back(node.text());
        };
        list("//apps/item/name", names);
        for (const auto& item : doc->select("//apps/item")) {
            auto it = item.attributes.find("id");
            ids.emplace_back(it == item.attributes.end() ? std::string() : it->second);
        }
        list("//apps/item/thumb", thumbs);
        list("//apps/item/downloadurl", downloads);
        list("//apps/item/info", infos);
    }
    // ITEMNUM records the number of names, 0 when the body was not XML.
    defaults.setInteger("ITEMNUM", static_cast<long long>(names.size()));
    return kit::Value::dict({{"name", kit::Value(names)},
                             {"itemid", kit::Value(ids)},
                             {"thumbaddress", kit::Value(thumbs)},
                             {"downloadurl", kit::Value(downloads)},
                             {"info", kit::Value(infos)},
                             {"md5", "net"}});
}

// --- asynchronous

void HttpOperator::startForm(const std::shared_ptr<kit::HttpRequest>& r, void (HttpOperator::*onDone)(kit::HttpRequest&),
                             void (HttpOperator::*onFail)(kit::HttpRequest&)) {
    {
        // A utility runs one form request at a time: starting one cancels the previous one.
        std::lock_guard<std::mutex> lock(mutex_);
        if (form_req) form_req->cancel();
        form_req = r;
    }
    startPlain(r, onDone, onFail);
}

void HttpOperator::startPlain(const std::shared_ptr<kit::HttpRequest>& r,
                              void (HttpOperator::*onDone)(kit::HttpRequest&),
                              void (HttpOperator::*onFail)(kit::HttpRequest&)) {
    // Callbacks hold only a weak reference, so a reply that arrives after the utility is destroyed
    // is dropped. weak_from_this is empty unless a shared_ptr owns the utility; in that case no
    // handler ever runs.
    std::weak_ptr<HttpOperator> self = weak_from_this();
    // A null handler leaves that callback unset, as the stop request does for both handlers.
    if (onDone)
        r->setCompletionCallback([self, onDone](kit::HttpRequest& done) {
            if (auto s = self.lock()) (s.get()->*onDone)(done);
        });
    if (onFail)
        r->setFailedCallback([self, onFail](kit::HttpRequest& failed) {
            if (auto s = self.lock()) (s.get()->*onFail)(failed);
        });
    r->startAsynchronous();
}

void HttpOperator::vexa_mblog_send_async(const std::string& uid, const std::string& pwdMd5, const std::string& cid,
                                         const std::string& content, const std::string& type,
                                         const std::optional<std::string>& imageData, const std::string& sendTime,
                                         const std::string& tagTime, const std::string& location,
                                         const std::string& topic, const std::string& fileName) {
    auto r = multipart(uploadBase() + "/DizeVude/send_blog.php", 90);
    r->addPostValue("uid", uid);
    r->addPostValue("pass", pwdMd5);
    r->addPostValue("content", content);
    r->addPostValue("ctype", type);
    r->addPostValue("stime", sendTime);
    r->addPostValue("ttime", tagTime);
    r->addPostValue("cid", cid);
    // "0,0" counts as no location, so no gps value is sent.
    if (!location.empty() && location != "0,0") r->addPostValue("gps", location);
    if (!topic.empty()) r->addPostValue("classid", topic);
    if (imageData) r->addData(*imageData, "picture", fileName, "application/octet-stream");
    // The client id in effect at send time travels with the request.
    r->setUserInfo({{"clientId", clientId()}});
    // uploadFinished checks the XML result of a reply. A transport failure goes straight to the
    // delegate's uploadFailed.
    startForm(r, &HttpOperator::uploadFinished, &HttpOperator::reportUploadFailed);
}

void HttpOperator::vexa_album_send_async(const std::string& userId, const std::string& title,
                                         const std::string& tagName, const std::string& description,
                                         const std::string& setName, const std::string& itemType,
                                         const std::string& imagePath) {
    registerSettings();
    auto r = multipart(albumUploadUrl(), 120);
    r->addPostValue("user_id", userId);
    // The hash is the MD5 of the configured prefix followed by the user id, for example MD5(prefix
    // + "42").
    r->addPostValue("user_id_hash", md5Hash(kit::Settings::shared().get(kUserIdHashPrefixSetting) + userId));
    r->addPostValue("title", title);
    r->addPostValue("tag_name", tagName);
    r->addPostValue("description", description);
    r->addPostValue("return_all", "1");
    r->addPostValue("item_type", itemType);
    r->addPostValue("set_name", setName);
    // The title is sent both as the title and as the file name.
    r->addPostValue("file_name", title);
    // The request reads the picture from imagePath and sends it in the "opus" field.
    r->addFile(imagePath, "opus", randomJpegName(), "image/jpeg");
    // Album replies are judged by the body's leading text rather than by XML, in
    // albumUploadFinished.
    startForm(r, &HttpOperator::albumUploadFinished, &HttpOperator::reportUploadFailed);
}

void HttpOperator::vexa_shareagent_saveoauth_async(const std::string& accessToken,
                                                   const std::string& accessTokenSecret, const std::string& partner,
                                                   const std::string& uid, const std::string& vexaId) {
    auto r = multipart(apiBase() + "/Share/save_oauth_info.php", 90);
    r->addPostValue("appname", kAppName);
    r->addPostValue("access_token", accessToken);
    r->addPostValue("access_token_secret", accessTokenSecret);
    r->addPostValue("partner", partner);
    r->addPostValue("uid", uid);
    if (!vexaId.empty()) r->addPostValue("vexa_id", vexaId);
    // Both outcomes are only logged. The delegate hears nothing from this request.
    startForm(r, &HttpOperator::logOnly, &HttpOperator::logOnly);
}

void HttpOperator::vexa_shareagent_send_async(const std::string& oauthJsonToken, const std::string& content,
                                              const std::optional<std::string>& imageData,
                                              const std::string& imagePath, const std::string& lat,
                                              const std::string& lon, const std::string& vexaId,
                                              const std::string& atWho) {
    auto r = multipart(uploadBase() + "/Share/send_share_data.php", 60);
    r->addPostValue("appname", kAppName);
    r->addPostValue("token", oauthJsonToken);
    r->addPostValue("content", content);
    // imagePath serves only as the part's file name; the bytes come from imageData.
    if (imageData) r->addData(*imageData, "pic", imagePath, "application/octet-stream");
    // The coordinates are sent only as a pair. With either one missing, both are omitted.
    if (!lat.empty() && !lon.empty()) {
        r->addPostValue("lat", lat);
        r->addPostValue("long", lon);
    }
    if (!vexaId.empty()) r->addPostValue("vexa_id", vexaId);
    if (!atWho.empty()) r->addPostValue("atwho", atWho);
    startForm(r, &HttpOperator::shareagentSendFinished, &HttpOperator::reportShareagentFailed);
}

int HttpOperator::vexa_stop_send_case_async(const std::string& caseId) {
    auto r = get(apiBase() + "/Share/stop_send_share.php?case_id=" + q(caseId), kSyncTimeOut);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stored without cancelling the previous plain request, unlike the recommendation request.
        request = r;
    }
    // No handlers are set, so the result is never reported. The method returns 0 once the request
    // has started.
    startPlain(r, nullptr, nullptr);
    return 0;
}

int HttpOperator::vexa_apple_push_tokensave_async(const std::string& cid, const std::string& uid,
                                                  const std::string& token) {
    auto r = get(apiBase() + "/ApplePush/token_save.php?cid=" + q(cid) + "&uid=" + q(uid) + "&token=" + q(token),
                 kSyncTimeOut);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        request = r;
    }
    // One handler serves both outcomes, so the delegate hears of the request once either way.
    startPlain(r, &HttpOperator::TokenSaveFinish, &HttpOperator::TokenSaveFinish);
    return 0;
}

int HttpOperator::vexa_get_vexarecommend_async(const std::string& cid) {
    // An empty cid returns -1 and sends nothing.
    if (cid.empty()) return -1;
    auto r = get(apiBase() + "/Other/get_friend_app.php?cid=" + q(cid) + "&cos=iphone", kSyncTimeOut);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (request) request->cancel();
        request = r;
    }
    startPlain(r, &HttpOperator::RecommendFinish, &HttpOperator::logOnly);
    return 0;
}

// --- reply handlers

void HttpOperator::uploadFinished(kit::HttpRequest& r) {
    auto doc = xmlOf(r);
    // Success needs both status 200 and the result "0000".
    if (r.responseStatusCode() == 200 && firstText(doc, "//xml/result") == "0000") {
        if (auto d = delegateLocked()) d->uploadFinished(r);
        return;
    }
    // A bad status stores the status message. A 200 reply with another result stores its message,
    // or the fallback text.
    if (r.responseStatusCode() != 200)
        setErr_msg(r.responseStatusMessage());
    else
        setErr_msg(doc ? doc->firstText("//xml/message").value_or(kUnknownError) : kUnknownError);
    if (auto d = delegateLocked()) d->uploadFailed(r);
}

void HttpOperator::reportUploadFailed(kit::HttpRequest& r) {
    if (auto d = delegateLocked()) d->uploadFailed(r);
}

void HttpOperator::albumUploadFinished(kit::HttpRequest& r) {
    const std::string& body = r.responseData();
    // Lower-cases ASCII letters only, independent of locale.
    auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
    // Success means a 200 reply whose body starts with "+ok" in any case, for example "+OK 17". A
    // body shorter than three bytes fails.
    const bool ok = r.responseStatusCode() == 200 && body.size() >= 3 && body[0] == '+' && lower(body[1]) == 'o' &&
                    lower(body[2]) == 'k';
    auto d = delegateLocked();
    if (!d) return;
    if (ok)
        d->uploadFinished(r);
    else
        d->uploadFailed(r);
}

void HttpOperator::shareagentSendFinished(kit::HttpRequest& r) {
    // code starts as the HTTP status, and only a 200 reply is mapped to a service code below.
    int code = r.responseStatusCode();
    long long caseId = 0;
    if (code == 200) {
        auto doc = xmlOf(r);
        auto codeText = doc ? doc->firstText("//result/code") : std::nullopt;
        if (codeText == "0000") {
            code = 0;
            // A "0000" reply without a caseid still counts as success with caseId 0, and "no
            // case_id" is appended to err_msg. A caseid that does not parse also gives 0.
            if (auto id = doc->firstText("//result/caseid")) {
                try {
                    caseId = std::stoll(*id);
                } catch (...) {
                    caseId = 0;
                }
            } else {
                setErr_msg(err_msg() + "no case_id");
            }
        } else {
            // Any other code is passed on as a number, for example "1002" becomes 1002. A reply
            // without a code node gives 4000.
            code = 4000;
            if (codeText) {
                try {
                    code = std::stoi(*codeText);
                } catch (...) {
                    code = 0;
                }
            }
            setErr_msg(doc ? doc->firstText("//result/msg").value_or(kUnknownError) : kUnknownError);
        }
    }
    auto d = delegateLocked();
    if (!d) return;
    if (code != 0)
        d->shareagentSendFail(r, code);
    else
        d->shareagentSendFinished(r, caseId);
}

void HttpOperator::reportShareagentFailed(kit::HttpRequest& r) {
    // A transport failure reaches the delegate as code -1.
    if (auto d = delegateLocked()) d->shareagentSendFail(r, -1);
}

void HttpOperator::TokenSaveFinish(kit::HttpRequest& r) {
    int code = r.responseStatusCode();
    if (code == 200) {
        auto doc = xmlOf(r);
        const std::string result = firstText(doc, "//xml/result");
        int value = -1;
        try {
            // value stays -1 when the result is not a number. For example "" gives -1, which maps
            // to 4000.
            value = std::stoi(result);
        } catch (...) {
        }
        // The service answers "4000" for a token it already holds.
        code = (result == "0000" || value == 4000) ? 0 : 4000;
        // err_msg takes the reply's message even when a 4000 is accepted as success.
        if (result != "0000") setErr_msg(firstText(doc, "//xml/message"));
    } else {
        setErr_msg(statusWords(r));
        // A reply-less failure has status 0 and is reported as -2.
        if (code == 0) code = kNoReply;
    }
    if (auto d = delegateLocked()) d->applepushSavetokenFinish(code);
}

void HttpOperator::RecommendFinish(kit::HttpRequest& r) {
    // A non-200 reply only sets err_msg. The delegate is not called.
    if (r.responseStatusCode() != 200) {
        setErr_msg(r.responseStatusMessage());
        return;
    }
    auto doc = xmlOf(r);
    if (firstText(doc, "//xml/result") != "0000") return;
    auto list = [&](const char* xpath) {
        std::vector<std::string> out;
        for (const auto& node : doc->selectNodes(xpath)) out.push_back(node.text());
        return out;
    };
    const auto names = list("//xml/app-link/name");
    const auto images = list("//xml/app-link/image");
    const auto links = list("//xml/app-link/link");
    auto date = doc->firstText("//xml/date");
    // Nothing is reported when there are no names or no date.
    if (names.empty() || !date) return;
    kit::ValueArray apps;
    // Apps are paired up to the shortest of the three lists. For example, 3 names, 2 images and 3
    // links give 2 apps.
    for (size_t i = 0; i < names.size() && i < images.size() && i < links.size(); ++i)
        apps.push_back(kit::Value::dict({{"name", names[i]}, {"image", images[i]}, {"link", links[i]}}));
    if (auto d = delegateLocked()) d->get_vexarecommendFinish(kit::Value::dict({{"date", *date}, {"apps", kit::Value(apps)}}));
}

void HttpOperator::logOnly(kit::HttpRequest& r) {
    // Serves as both handlers of the save-oauth request and as the failure handler of the
    // recommendation request. A transport failure logs status 0.
    kit::Log::info("service request ended with status " + std::to_string(r.responseStatusCode()));
}
