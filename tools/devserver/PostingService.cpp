/*
 * Imitates the login and posting endpoints of the own community and several networks, with
 * in-memory state shared by all of them. handle() decodes the query, the form fields and the file
 * parts into Params, tries avatar() before locking, then takes the mutex and offers the request to
 * each route handler in a fixed order until one replies. The handlers record posts, hand-overs,
 * one-time authorization codes and issued tokens in member containers; token() validates tokens
 * against them later. The accessor methods return copies taken under the same mutex.
 */
#include "tools/devserver/PostingService.h"

#include <nlohmann/json.hpp>

#include "kit/foundation/Digest.h"
#include "kit/foundation/Settings.h"
#include "kit/social/OAuth1.h"
#include "tools/devserver/PostingReplies.h"

namespace razoz::devserver {

using posting::html;
using posting::json;
using posting::xmlResult;

constexpr std::string_view kOwnUpload = "/dedide/dodoziva/MobileAPI/DizeVude/zoraz_post.php";
constexpr std::string_view kHandOver = "/dedide/dodoziva/MobileAPI/Share/save_oauth_info.php";
// Thirty days, as the networks give a mobile app.
constexpr long long kTokenLifetime = 30LL * 24 * 3600;

PostingService::Keys PostingService::Keys::fromSettings() {
    auto& s = kit::Settings::shared();
    using S = kit::Settings;
    return {s.get(S::kDevoAppKey),   s.get(S::kDevoAppSecret), s.get(S::kTencentConsumerKey),
            s.get(S::kTencentConsumerSecret), s.get(S::kRenrenAppKey), s.get(S::kRenrenSecret),
            s.get(S::kQqAppId)};
}

PostingService::PostingService(Keys keys) : keys_(std::move(keys)) {}

std::optional<Reply> PostingService::handle(const PostingRequest& request) {
    const std::string_view target = request.target;
    const size_t q = target.find('?');
    const std::string_view path = target.substr(0, q);
    Params params;
    if (q != std::string_view::npos) params.query = kit::oauth1::parseQuery(target.substr(q + 1));
    if (!request.parts.empty()) {
        for (auto& part : request.parts) {
            // Parts without a file name become form fields; file parts are kept as pointers into
            // request.parts, valid only while request lives.
            if (part.fileName.empty())
                params.form.emplace_back(part.name, part.data);
            else
                params.files.push_back(&part);
        }
    } else if (request.contentType.rfind("application/x-www-form-urlencoded", 0) == 0) {
        params.form = kit::oauth1::parseQuery(request.body);
    }
    if (auto r = avatar(path)) return r;
    // All handlers below read or change the shared containers and serial_, so one lock covers the
    // whole dispatch.
    std::lock_guard<std::mutex> lock(mutex_);
    // The first handler that returns a reply wins; each returns nullopt for paths it does not own.
    for (auto route : {&PostingService::ownCommunity, &PostingService::oauth2, &PostingService::devo,
                       &PostingService::tencent, &PostingService::renren, &PostingService::qzone}) {
        if (auto r = (this->*route)(request, path, params)) return r;
    }
    return std::nullopt;
}

std::string PostingService::issue(std::string_view prefix) {
    // Unguessable enough for a demo, and unique within the run.
    return std::string(prefix) + kit::Digest::md5Hex(kit::Digest::uuid() + std::to_string(++serial_));
}

const PostingService::Token* PostingService::token(const std::string& value, const std::string& network) const {
    auto it = tokens_.find(value);
    // Empty, unknown and other-network tokens are all rejected the same way.
    if (value.empty() || it == tokens_.end() || it->second.network != network) return nullptr;
    // An expires of 0 or less never expires; otherwise a token past its time counts as absent.
    if (it->second.expires > 0 && kit::Clock::nowSeconds() > it->second.expires) return nullptr;
    return &it->second;
}

// ---- the own community

std::optional<Reply> PostingService::ownCommunity(const PostingRequest& request, std::string_view path,
                                                  const Params& params) {
    if (path == kOwnUpload) {
        if (request.method != "POST") return posting::methodNotAllowed();
        // All six fields must be form fields, not query parameters; the first missing one is named
        // in result 1001.
        for (const char* required : {"uid", "content", "ctype", "stime", "ttime", "cid"})
            if (!params.formHas(required)) return xmlResult("1001", "missing " + std::string(required));
        if (params.formValue("uid").empty()) return xmlResult("1002", "not signed in");
        OwnPost post;
        // Blog ids count up from 50001 for the first post.
        post.blogId = std::to_string(50000 + ownPosts_.size() + 1);
        post.fields = params.form;
        // The picture part is optional; without it the post keeps empty picture fields.
        if (auto* picture = params.file("picture")) {
            post.pictureName = picture->fileName;
            post.picture = picture->data;
        }
        ownPosts_.push_back(post);
        return xmlResult("0000", "", post.blogId);
    }
    if (path == kHandOver) {
        if (request.method != "POST") return posting::methodNotAllowed();
        for (const char* required : {"appname", "access_token", "access_token_secret", "partner", "uid"})
            if (!params.formHas(required)) return xmlResult("1001", "missing " + std::string(required));
        const std::string partner = params.formValue("partner");
        // Only these two partner values are accepted, each mapped to the network name its tokens
        // were issued under.
        const std::string network = partner == "sinaweibo2" ? "devo" : partner == "qqweibo" ? "tencent" : "";
        if (network.empty()) return xmlResult("1003", "unknown partner");
        const Token* t = token(params.formValue("access_token"), network);
        // The token must be unexpired, belong to this partner's network, and match both the given
        // uid and secret.
        if (!t || t->user != params.formValue("uid") || t->secret != params.formValue("access_token_secret"))
            return xmlResult("1004", "not a token of this partner");
        handOvers_.push_back({params.formValue("appname"), partner, params.formValue("uid"),
                              params.formValue("vexa_id")});
        return xmlResult("0000", "");
    }
    return std::nullopt;
}

// ---- OAuth 2.0 logins (Devo Zoraz, Renren, QQ Zone share the paths, told apart by the app)

std::optional<Reply> PostingService::oauth2(const PostingRequest& request, std::string_view path,
                                            const Params& params) {
    if (path != "/oauth2/authorize" && path != "/oauth2/access_token") return std::nullopt;
    const std::string clientId = params.value("client_id");
    // The network is chosen by which app key client_id equals; an empty client_id never matches,
    // even if a key is empty.
    const std::string network = clientId.empty()                ? ""
                                : clientId == keys_.devoAppKey   ? "devo"
                                : clientId == keys_.renrenAppKey ? "renren"
                                : clientId == keys_.qqAppId      ? "qzone"
                                                                 : "";
    if (path == "/oauth2/authorize") {
        if (request.method != "GET") return posting::methodNotAllowed();
        const std::string redirect = params.value("redirect_uri");
        if (network.empty() || redirect.empty() || params.value("response_type") != "code")
            return html(400, "授权失败", "<p>应用或回调地址无效</p>");
        const std::string code = issue("C");
        codes_[code] = {network, redirect};
        // Joins with '&' when the redirect address already carries a query.
        const std::string join = redirect.find('?') == std::string::npos ? "?" : "&";
        return html(200, "授权",
                    "<p>以演示账号登录并授权此应用</p><a href=\"" + posting::escapeHtml(redirect + join + "code=" + code) +
                        "\">授权</a> <a href=\"" +
                        posting::escapeHtml(redirect + join + "error=access_denied") + "\">拒绝</a>");
    }
    if (request.method != "POST") return posting::methodNotAllowed();
    auto error = [](int status, const std::string& what) {
        return json(status, {{"error", what}, {"error_code", 21325}});
    };
    if (params.formValue("grant_type") != "authorization_code") return error(400, "unsupported_grant_type");
    auto it = codes_.find(params.formValue("code"));
    if (network.empty() || it == codes_.end() || it->second.network != network) return error(400, "invalid_grant");
    const Code code = it->second;
    // The code is erased before the redirect and secret checks, so a failed exchange still uses it
    // up.
    codes_.erase(it);  // a code is traded once
    if (code.redirectUri != params.formValue("redirect_uri")) return error(400, "redirect_uri_mismatch");
    // QQ's branch expects client_secret to be absent or empty.
    const std::string expectedSecret = network == "devo"     ? keys_.devoAppSecret
                                       : network == "renren" ? keys_.renrenSecret
                                                             : std::string();  // QQ's app has no secret
    if (params.formValue("client_secret") != expectedSecret) return error(401, "invalid_client");
    Token t;
    t.network = network;
    // A token issued at time t expires at t + 2592000 seconds.
    t.expires = kit::Clock::nowSeconds() + double(kTokenLifetime);
    nlohmann::json reply = {{"expires_in", kTokenLifetime}};
    if (network == "devo") {
        t.user = kDevoUid;
        reply["uid"] = kDevoUid;
    } else if (network == "renren") {
        t.user = kRenrenUid;
        // The Renren secret hashes serial_ as it stands before this token's own issue() call.
        t.secret = kit::Digest::md5Hex("renren-secret" + std::to_string(serial_));
        reply["uid"] = kRenrenUid;
        reply["secret"] = t.secret;
    } else {
        t.user = posting::qzoneOpenId();
        reply["openid"] = t.user;
    }
    // The prefix marks each token's network; this issue() call also advances serial_.
    const std::string value = issue(network == "devo" ? "2.00" : network == "renren" ? "rr." : "QZ");
    tokens_[value] = t;
    reply["access_token"] = value;
    return json(200, reply);
}

std::vector<PostingService::OwnPost> PostingService::ownPosts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A copy, so callers read a snapshot without holding the lock.
    return ownPosts_;
}

std::vector<PostingService::OutsidePost> PostingService::outsidePosts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return outsidePosts_;
}

std::vector<PostingService::HandOver> PostingService::handOvers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return handOvers_;
}

std::vector<std::string> PostingService::qzoneAlbums(const std::string& openId) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> names;
    // An unknown open id gives an empty list.
    if (auto it = albums_.find(openId); it != albums_.end())
        for (auto& a : it->second) names.push_back(a.name);
    return names;
}

// Keeps the path and '?' unchanged, then rebuilds each &-separated piece, replacing the value of
// any key that isSecretKey accepts with ***: "/x?code=abc&s=1" becomes "/x?code=***&s=1". Pieces
// without '=' and empty pieces from "&&" are kept as they are.
std::string redactTarget(std::string_view target) {
    const size_t q = target.find('?');
    if (q == std::string_view::npos) return std::string(target);
    std::string out(target.substr(0, q + 1));
    std::string_view query = target.substr(q + 1);
    bool first = true;
    while (true) {
        const size_t amp = query.find('&');
        std::string_view piece = query.substr(0, amp);
        const size_t eq = piece.find('=');
        const std::string_view key = piece.substr(0, eq);
        out += first ? "" : "&";
        first = false;
        if (eq != std::string_view::npos && posting::isSecretKey(key))
            out += std::string(key) + "=***";
        else
            out += std::string(piece);
        if (amp == std::string_view::npos) break;
        query = query.substr(amp + 1);
    }
    return out;
}

}  // namespace razoz::devserver
