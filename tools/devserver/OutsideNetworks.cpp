// The outside networks' stand-ins of the posting service: Devo Zoraz's version-2 API, Tencent
// Zoraz's OAuth 1.0a service, and Renren and QQ Zone in our own call format. Avatars of the
// demo friends are drawn on request.
#include <algorithm>
#include <vector>

#include "kit/foundation/Digest.h"
#include "kit/graphics/Image.h"
#include "tools/devserver/DemoPictures.h"
#include "tools/devserver/PostingReplies.h"

namespace razoz::devserver {

using posting::json;

namespace {

// Path prefix of the drawn avatars; avatar() only answers below it, and every avatar URL built in
// this file starts with it.
constexpr std::string_view kAvatars = "/demo/avatars/";

// Sixteen display names, built on first call; friendName cycles through them.
const std::vector<std::string>& demoNames() {
    static const std::vector<std::string> names = {
        "小林食记", "阿杰爱吃辣", "王小胖", "面条控", "甜品日记", "老陈的厨房", "吃货小美", "火锅少年",
        "咖啡与猫", "早茶阿姨", "烧烤大叔", "寿司小姐", "素食者", "夜宵党", "湘菜馆主", "包子铺",
    };
    return names;
}

// The n-th demo friend's display name: the list, then numbered rounds of it.
std::string friendName(size_t n) {
    const auto& names = demoNames();
    // The index wraps, and from the second round on the round number is appended: with 16 names, n
    // = 5 gives names[5] unchanged, n = 16 gives names[0] + "2" and n = 17 gives names[1] + "2".
    std::string name = names[n % names.size()];
    if (n >= names.size()) name += std::to_string(n / names.size() + 1);
    return name;
}

std::string avatarUrl(const PostingRequest& request, const std::string& name) {
    return "http://" + request.host + std::string(kAvatars) + name + ".png";
}

// Counts from the request, bounded so a demo page stays small.
int intParam(const std::string& text, int fallback, int lo, int hi) {
    // Empty text gives the fallback. So does trailing junk ("12x" stops after 2 of 3 characters,
    // so used != size), and so do non-numbers and values beyond int, which make stoi throw. Parsed
    // values are clamped, e.g. "500" with hi 200 becomes 200; the thrown path returns the fallback
    // unclamped, and every caller here passes a fallback inside its own bounds.
    try {
        size_t used = 0;
        int v = text.empty() ? fallback : std::stoi(text, &used);
        if (!text.empty() && used != text.size()) v = fallback;
        return std::clamp(v, lo, hi);
    } catch (...) {
        return fallback;
    }
}

// Sizes of the fixed demo lists; each paging loop stops at these.
constexpr size_t kDevoFriends = 45;
constexpr size_t kTencentIdols = 70;
constexpr size_t kRenrenFriends = 12;

}  // namespace

// ---- avatars

std::optional<Reply> PostingService::avatar(std::string_view path) {
    // A prefix test via rfind at position 0; the bare prefix with no member gives no reply.
    if (path.rfind(kAvatars, 0) != 0 || path.size() == kAvatars.size()) return std::nullopt;
    // "<network>_<member>[.png]": the face follows the member, so a member looks the same in
    // every network's list, the feeds and their own page.
    std::string name(path.substr(kAvatars.size()));
    // Trims one ".png" only when something precedes it, then seeds the face with what follows the
    // first underscore: "devo_2200000003.png" draws from "2200000003", "tencent_idol5" (idol heads
    // carry no suffix) from "idol5", and a name without "_" from itself.
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) name.resize(name.size() - 4);
    const size_t cut = name.find('_');
    const std::string png = portraitPng(50, cut == std::string::npos ? name : name.substr(cut + 1));
    // An empty result from portraitPng becomes a 500 rather than an empty 200 image.
    if (png.empty()) return posting::text(500, "cannot draw\n");
    return Reply{200, "image/png", png};
}

// ---- Devo Zoraz

std::optional<Reply> PostingService::devo(const PostingRequest& request, std::string_view path, const Params& params) {
    // Only the "/2/" API; the method is the rest of the path, e.g. "/2/users/show.json" gives
    // "users/show.json".
    if (path.rfind("/2/", 0) != 0) return std::nullopt;
    const std::string method(path.substr(3));
    auto error = [&](int status, int code, const std::string& what) {
        return json(status, {{"error", what}, {"error_code", code}, {"request", std::string(path)}});
    };
    const bool isPost = method == "statuses/update.json" || method == "statuses/upload.json";
    const bool isGet = method == "users/show.json" || method == "friendships/friends.json";
    // The checks run in a fixed order: unknown method (404), wrong HTTP verb (405), then token
    // (401). An unknown path is therefore reported even without a token.
    if (!isPost && !isGet) return error(404, 10014, "no such api");
    if (request.method != (isPost ? "POST" : "GET")) return error(405, 10021, "HTTP method is not suported for this request");
    const Token* t = token(params.value("access_token"), "devo");
    if (!t) return error(401, 21332, "invalid_access_token");

    // upload.json demands a picture, while update.json takes text, a picture or both. lat and long
    // must come together, and the post is recorded in outsidePosts_, which every network shares.
    if (method == "statuses/update.json" || method == "statuses/upload.json") {
        const std::string status = params.value("status");
        const auto* pic = params.file("pic");
        if (method == "statuses/upload.json" && !pic) return error(400, 20001, "pic is required");
        if (status.empty() && !pic) return error(400, 20008, "content is null");
        const bool hasLat = params.has("lat"), hasLong = params.has("long");
        if (hasLat != hasLong) return error(400, 10016, "lat and long go together");
        outsidePosts_.push_back({"devo", t->user, status, pic != nullptr});
        // The id and picture URL use the shared post count after the push, so the first post
        // overall gets 3500000000001, and a post made through another network in between also
        // advances it.
        nlohmann::json reply = {{"id", 3500000000000LL + (long long)outsidePosts_.size()},
                                {"text", status},
                                {"user", {{"id", t->user}, {"screen_name", "razoz演示"}}}};
        if (hasLat) reply["geo"] = {{"type", "Point"}, {"coordinates", {params.value("lat"), params.value("long")}}};
        if (pic) reply["original_pic"] = "http://" + request.host + "/demo/devo/" + std::to_string(outsidePosts_.size()) + ".jpg";
        return json(200, reply);
    }
    if (method == "users/show.json") {
        // Only the token's own user can be shown.
        if (params.value("user_id") != t->user) return error(400, 20003, "user does not exists");
        return json(200, {{"id", t->user},
                          {"screen_name", "razoz演示"},
                          {"name", "razoz演示"},
                          {"profile_image_url", avatarUrl(request, "devo_self")}});
    }
    // friendships/friends.json: pages of the demo friends by cursor.
    if (params.value("source") != keys_.devoAppKey) return error(403, 10004, "source paramter(appkey) is missing");
    // The friends list also needs the app key as source (checked just above) and the token's user
    // as uid.
    if (params.value("uid") != t->user) return error(403, 20101, "not your friends");
    const int count = intParam(params.value("count"), 50, 1, 200);
    // Paging example: count 20 from cursor 0 returns friends 0 to 19 and next_cursor 20. From
    // cursor 40 it returns the last five, next reaches 45 and next_cursor becomes 0 to mark the
    // end. A cursor above 45 is clamped to 45 and yields an empty page.
    const int cursor = intParam(params.value("cursor"), 0, 0, int(kDevoFriends));
    nlohmann::json users = nlohmann::json::array();
    for (size_t i = size_t(cursor); i < kDevoFriends && users.size() < size_t(count); ++i) {
        // Friend i has id 2200000000 + i, used as the numeric id, the string id and the avatar
        // seed.
        const std::string id = std::to_string(2200000000LL + (long long)i);
        users.push_back({{"id", std::stoll(id)},
                         {"idstr", id},
                         {"screen_name", friendName(i)},
                         {"profile_image_url", avatarUrl(request, "devo_" + id)}});
    }
    const size_t next = size_t(cursor) + users.size();
    return json(200, {{"users", users},
                      {"next_cursor", next < kDevoFriends ? (long long)next : 0LL},
                      {"previous_cursor", cursor},
                      {"total_number", kDevoFriends}});
}

// ---- Tencent Zoraz

std::optional<std::string> PostingService::checkSignature(const PostingRequest& request, std::string_view path,
                                                          const Params& params, const std::string& tokenSecret) {
    // Returns nullopt on success, or else the reason for refusal. The checks go consumer key,
    // signature method, nonce and timestamp present, signature, then replay.
    if (params.value("oauth_consumer_key") != keys_.tencentConsumerKey) return "unknown consumer";
    if (params.value("oauth_signature_method") != "HMAC-SHA1") return "signature method";
    const std::string nonce = params.value("oauth_nonce"), timestamp = params.value("oauth_timestamp");
    if (nonce.empty() || timestamp.empty()) return "nonce and timestamp";
    kit::oauth1::Params signedParams;
    std::string sent;
    // Every received parameter except oauth_signature is signed; a missing signature leaves sent
    // empty, which fails below.
    for (auto& [k, v] : params.all()) {
        if (k == "oauth_signature")
            sent = v;
        else
            signedParams.emplace_back(k, v);
    }
    // The base URL is this host plus the path without its query, with the request's own method.
    // The expected signature uses the consumer secret and the given token secret, which is empty
    // for request_token.
    const std::string base =
        kit::oauth1::signatureBaseString(request.method, "http://" + request.host + std::string(path), signedParams);
    if (sent.empty() || sent != kit::oauth1::signature(base, keys_.tencentConsumerSecret, tokenSecret))
        return "check sign error";
    // A signed request is taken once.
    if (!nonces_.insert(timestamp + ":" + nonce).second) return "nonce used";
    return std::nullopt;
}

std::optional<Reply> PostingService::tencent(const PostingRequest& request, std::string_view path,
                                             const Params& params) {
    // Claims every "/cgi-bin/" path and four API paths; unknown cgi-bin paths end in a 404 below,
    // and other paths get no reply.
    const bool cgi = path.rfind("/cgi-bin/", 0) == 0;
    if (!cgi && path != "/api/t/add" && path != "/api/t/add_pic" && path != "/api/friends/idollist" &&
        path != "/api/statuses/home_timeline")
        return std::nullopt;
    // The token steps answer in query form, the API in JSON with "ret".
    auto refused = [](const std::string& why) { return posting::text(401, "error=" + why + "\n"); };
    auto apiError = [](int status, int ret, const std::string& why) {
        return json(status, {{"ret", ret}, {"errcode", ret}, {"msg", why}});
    };
    // Step one must carry no oauth_token, is signed with an empty token secret, and needs a
    // callback.
    if (path == "/cgi-bin/request_token") {
        if (request.method != "GET") return posting::methodNotAllowed();
        if (params.value("oauth_token") != "") return refused("unexpected token");
        if (auto why = checkSignature(request, path, params, "")) return refused(*why);
        const std::string callback = params.value("oauth_callback");
        if (callback.empty()) return refused("no callback");
        const std::string value = issue("rt");
        // The secret and verifier are derived from the issued token value (the verifier is the
        // first 12 hex digits of an MD5), so a given value always maps to the same pair.
        RequestToken rt{kit::Digest::md5Hex(value + "s"), callback, kit::Digest::md5Hex(value + "v").substr(0, 12)};
        requestTokens_[value] = rt;
        return posting::text(200, "oauth_token=" + value + "&oauth_token_secret=" + rt.secret +
                                      "&oauth_callback_confirmed=true");
    }
    if (path == "/cgi-bin/authorize") {
        if (request.method != "GET") return posting::methodNotAllowed();
        auto it = requestTokens_.find(params.value("oauth_token"));
        if (it == requestTokens_.end()) return posting::html(400, "授权失败", "<p>授权请求无效或已过期</p>");
        const std::string& cb = it->second.callback;
        const std::string link = cb + (cb.find('?') == std::string::npos ? "?" : "&") + "oauth_token=" + it->first +
                                 "&oauth_verifier=" + it->second.verifier;
        return posting::html(200, "腾讯微博授权",
                             "<p>以 " + std::string(kTencentName) + " 授权此应用</p><a href=\"" +
                                 posting::escapeHtml(link) + "\">授权</a>");
    }
    if (path == "/cgi-bin/access_token") {
        if (request.method != "GET") return posting::methodNotAllowed();
        auto it = requestTokens_.find(params.value("oauth_token"));
        if (it == requestTokens_.end()) return refused("unknown request token");
        // Signed with the request token's secret. The verifier is checked after the signature, so
        // a wrong verifier still spends the nonce and keeps the request token for another try.
        if (auto why = checkSignature(request, path, params, it->second.secret)) return refused(*why);
        if (params.value("oauth_verifier") != it->second.verifier) return refused("verifier");
        requestTokens_.erase(it);  // traded once
        // The access token's secret comes from a separate issue call, and its user is a fixed
        // name, returned as name.
        Token t{"tencent", kTencentName, issue("ats"), 0};
        const std::string value = issue("at");
        tokens_[value] = t;
        return posting::text(200, "oauth_token=" + value + "&oauth_token_secret=" + t.secret + "&name=" + t.user);
    }
    // Any other cgi-bin path ends here.
    if (cgi) return posting::text(404, "not found\n");

    const bool post = path == "/api/t/add" || path == "/api/t/add_pic";
    // API calls: add and add_pic are POST, the two lists GET. All need an access token of this
    // network and a signature made with its secret, and a failure of either gives ret 3.
    if (request.method != (post ? "POST" : "GET")) return posting::methodNotAllowed();
    const Token* t = token(params.value("oauth_token"), "tencent");
    if (!t) return apiError(401, 3, "access token");
    if (auto why = checkSignature(request, path, params, t->secret)) return apiError(401, 3, *why);
    if (post) {
        const std::string content = params.value("content");
        const auto* pic = params.file("pic");
        // Content is required even with a picture, a picture must come exactly with add_pic, and
        // jing and wei go together; these refusals keep HTTP 200 and set ret 1.
        if (content.empty()) return apiError(200, 1, "content is empty");
        if ((path == "/api/t/add_pic") != (pic != nullptr)) return apiError(200, 1, "pic");
        if (params.has("jing") != params.has("wei")) return apiError(200, 1, "jing and wei go together");
        outsidePosts_.push_back({"tencent", t->user, content, pic != nullptr});
        // The id is 7700000000 plus the shared post count.
        return json(200, {{"ret", 0},
                          {"errcode", 0},
                          {"msg", "ok"},
                          {"data", {{"id", std::to_string(7700000000LL + (long long)outsidePosts_.size())},
                                    {"time", (long long)kit::Clock::nowSeconds()}}}});
    }
    if (params.value("format") != "json") return apiError(200, 1, "only json here");
    // Both lists require format=json and take reqnum, which defaults to 30 and is clamped to
    // 1..200.
    const int reqnum = intParam(params.value("reqnum"), 30, 1, 200);
    if (path == "/api/friends/idollist") {
        const int start = intParam(params.value("startindex"), 0, 0, int(kTencentIdols));
        nlohmann::json info = nlohmann::json::array();
        // Idol i is named "idol<i+1>" and nicknamed friendName(i + 3); its head URL has no .png,
        // which avatar() accepts.
        for (size_t i = size_t(start); i < kTencentIdols && info.size() < size_t(reqnum); ++i) {
            const std::string name = "idol" + std::to_string(i + 1);
            info.push_back({{"name", name},
                            {"nick", friendName(i + 3)},
                            {"head", "http://" + request.host + std::string(kAvatars) + "tencent_" + name}});
        }
        // This network's "hasnext": 0 while more follow, 1 on the last page.
        const bool last = size_t(start) + info.size() >= kTencentIdols;
        // With 70 idols, startindex 0 and reqnum 30 returns 30 entries and hasnext 0; startindex
        // 60 returns 10, reaching 70, so hasnext is 1.
        return json(200, {{"ret", 0},
                          {"errcode", 0},
                          {"msg", "ok"},
                          {"data", {{"info", info}, {"hasnext", last ? 1 : 0}, {"timestamp", 0}}}});
    }
    // Home timeline: the posts made through this service, newest first.
    nlohmann::json info = nlohmann::json::array();
    // Walks all posts from newest, keeps this network's ones from any user, and stops after reqnum
    // entries.
    for (auto it = outsidePosts_.rbegin(); it != outsidePosts_.rend() && info.size() < size_t(reqnum); ++it)
        if (it->network == "tencent") info.push_back({{"name", it->user}, {"text", it->text}, {"image", it->withPicture}});
    return json(200, {{"ret", 0}, {"errcode", 0}, {"msg", "ok"}, {"data", {{"info", info}, {"hasnext", 1}}}});
}

// ---- Renren (our format: host + "/" + method, "ret" 0 on success)

std::optional<Reply> PostingService::renren(const PostingRequest& request, std::string_view path, const Params& params) {
    // Only these three paths, all POST, with a token of this network; errors carry ret and msg.
    if (path != "/status.set" && path != "/photos.upload" && path != "/friends.getFriends") return std::nullopt;
    if (request.method != "POST") return posting::methodNotAllowed();
    auto error = [](int status, int ret, const std::string& why) { return json(status, {{"ret", ret}, {"msg", why}}); };
    const Token* t = token(params.value("access_token"), "renren");
    if (!t) return error(401, 2002, "invalid session");
    if (path == "/status.set") {
        const std::string status = params.value("status");
        if (status.empty()) return error(200, 10100, "status is empty");
        // Text posts are recorded without a picture.
        outsidePosts_.push_back({"renren", t->user, status, false});
        return json(200, {{"ret", 0}, {"result", 1}});
    }
    if (path == "/photos.upload") {
        const auto* file = params.file("upload");
        if (!file || file->data.empty()) return error(200, 20100, "no photo");
        // A photo upload records its caption, possibly empty, as the post text.
        outsidePosts_.push_back({"renren", t->user, params.value("caption"), true});
        // pid is 6600000000 plus the shared post count; the three sizes differ only by suffix,
        // e.g. pid 6600000003 gives 6600000003_s.jpg, 6600000003.jpg and 6600000003_b.jpg.
        const std::string pid = std::to_string(6600000000LL + (long long)outsidePosts_.size());
        const std::string base = "http://" + request.host + "/demo/renren/" + pid;
        return json(200, {{"ret", 0},
                          {"uid", t->user},
                          {"aid", "660000001"},
                          {"pid", pid},
                          {"caption", params.value("caption")},
                          {"src_small", base + "_s.jpg"},
                          {"src", base + ".jpg"},
                          {"src_big", base + "_b.jpg"}});
    }
    const int page = intParam(params.value("page"), 1, 1, 1000);
    const int count = intParam(params.value("count"), 500, 1, 10000);
    nlohmann::json friends = nlohmann::json::array();
    // Pages start at (page - 1) * count: with 12 friends and count 5, page 2 gives friends 5 to 9,
    // page 3 gives 10 and 11, and page 4 is empty. Friend i has id 330000100 + i and name
    // friendName(i + 7).
    for (size_t i = size_t(page - 1) * size_t(count); i < kRenrenFriends && friends.size() < size_t(count); ++i) {
        const std::string id = std::to_string(330000100 + i);
        friends.push_back({{"id", id}, {"name", friendName(i + 7)}, {"tinyurl", avatarUrl(request, "renren_" + id)}});
    }
    return json(200, {{"ret", 0}, {"friends", friends}});
}

// ---- QQ Zone (our format; every call names the app and the open id)

std::optional<Reply> PostingService::qzone(const PostingRequest& request, std::string_view path, const Params& params) {
    // Four paths, all POST. The token must belong to this network and to the openid sent, and
    // oauth_consumer_key must be the configured app id.
    if (path != "/list_album" && path != "/add_album" && path != "/upload_pic" && path != "/add_topic") return std::nullopt;
    if (request.method != "POST") return posting::methodNotAllowed();
    auto error = [](int status, int ret, const std::string& why) { return json(status, {{"ret", ret}, {"msg", why}}); };
    const Token* t = token(params.value("access_token"), "qzone");
    if (!t || params.value("openid") != t->user) return error(401, 100016, "access token check failed");
    if (params.value("oauth_consumer_key") != keys_.qqAppId) return error(401, 100007, "appid does not match");
    // The token user's album list, kept between calls. serial_ numbers both albums and pictures,
    // so ids interleave, e.g. alb1, then P2.
    auto& albums = albums_[t->user];
    auto find = [&](const std::string& id) -> Album* {
        for (auto& a : albums)
            if (a.id == id) return &a;
        return nullptr;
    };
    auto makeAlbum = [&](const std::string& name, const std::string& desc) -> Album& {
        albums.push_back({"alb" + std::to_string(++serial_), name, desc, {}});
        return albums.back();
    };
    if (path == "/list_album") {
        nlohmann::json list = nlohmann::json::array();
        for (auto& a : albums)
            list.push_back({{"albumid", a.id}, {"name", a.name}, {"desc", a.desc}, {"picnum", a.pictures.size()}});
        // albumnum and picnum count the stored albums and their pictures.
        return json(200, {{"ret", 0}, {"albumnum", albums.size()}, {"album", list}});
    }
    if (path == "/add_album") {
        const std::string name = params.value("albumname");
        if (name.empty()) return error(200, 9001, "albumname is empty");
        // Names need not be unique: each add_album makes a new album.
        Album& a = makeAlbum(name, params.value("albumdesc"));
        return json(200, {{"ret", 0}, {"albumid", a.id}, {"name", a.name}, {"desc", a.desc}});
    }
    if (path == "/upload_pic") {
        const auto* file = params.file("picture");
        if (!file || file->data.empty()) return error(200, 9002, "no picture");
        Album* album = nullptr;
        // With an albumid the album must exist. Without one, the picture goes to the last album
        // bearing the default name, which is created on first need.
        if (params.has("albumid")) {
            album = find(params.value("albumid"));
            if (!album) return error(200, 9003, "no such album");
        } else {
            for (auto& a : albums)
                if (a.name == "贴图相册") album = &a;
            if (!album) album = &makeAlbum("贴图相册", "");
        }
        // lloc is the picture's id, which add_topic later checks; sloc is that id plus "s".
        const std::string lloc = "P" + std::to_string(++serial_);
        album->pictures.push_back(lloc);
        const std::string url = "http://" + request.host + "/demo/qzone/" + lloc;
        return json(200, {{"ret", 0},
                          {"albumid", album->id},
                          {"lloc", lloc},
                          {"sloc", lloc + "s"},
                          {"large_url", url + ".jpg"},
                          {"small_url", url + "_s.jpg"}});
    }
    // add_topic: the text, and a picture of an album when "richtype" is 1.
    const std::string con = params.value("con");
    if (con.empty()) return error(200, 9004, "con is empty");
    // Only richtype "1" needs a picture: albumid must name one of the user's albums and pictureid
    // one of its llocs from upload_pic.
    const bool rich = params.value("richtype") == "1";
    if (rich) {
        Album* album = find(params.value("albumid"));
        const std::string pic = params.value("pictureid");
        if (!album || std::find(album->pictures.begin(), album->pictures.end(), pic) == album->pictures.end())
            return error(200, 9005, "no such picture");
    }
    outsidePosts_.push_back({"qzone", t->user, con, rich});
    // tid is "T" plus the shared post count, and the post counts as having a picture only when
    // rich.
    return json(200, {{"ret", 0}, {"tid", "T" + std::to_string(outsidePosts_.size())}});
}

}  // namespace razoz::devserver
