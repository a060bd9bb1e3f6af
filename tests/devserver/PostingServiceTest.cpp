// The posting endpoints of the service, driven by the clients the app uses (kit/social and
// kit::HttpRequest): the own upload and hand-over, the OAuth 2.0 logins, Devo Zoraz, Tencent
// Zoraz's signed steps, Renren and QQ Zone.
#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <set>

#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/graphics/Image.h"
#include "kit/net/HttpRequest.h"
#include "kit/social/DevoRequest.h"
#include "kit/social/OAuth1.h"
#include "kit/social/OAuth2Dialog.h"
#include "kit/social/OAuth2Session.h"
#include "tests/devserver/ReplyXml.h"
#include "tests/devserver/SampleData.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeScale.h"
#include "tools/devserver/DevServer.h"

namespace razoz::test {
namespace {

using devserver::DevServer;
using devserver::PostingService;
using kit::HttpRequest;
using kit::Settings;

// The app's own upload endpoint takes a multipart POST; a plain GET is answered 405.
constexpr const char* kOwnUpload = "/dedide/dodoziva/MobileAPI/DizeVude/zoraz_post.php";
// Takes a token obtained from an outside login as a URL-encoded form, and answers by result code.
constexpr const char* kHandOver = "/dedide/dodoziva/MobileAPI/Share/save_oauth_info.php";

// Pumps the main run loop until done returns true or a time-scaled five seconds pass. It returns
// false on timeout, so every asynchronous client callback in these tests is awaited through it.
bool runUntil(const std::function<bool()>& done) { return kit::RunLoop::main().runUntil(done, razoz::test::scaled(5)); }

class PostingServiceTest : public ::testing::Test {
protected:
    // Starts the server on port 0 so the system picks a free port. It then points every outside
    // network host setting, and the API host, at that port so the kit clients talk to this server.
    // The request log is appended under a lock because serving threads write it.
    void SetUp() override {
        server_.setRequestLog([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex_);
            log_.push_back(line);
        });
        ASSERT_TRUE(server_.start(0));
        hostPort_ = "127.0.0.1:" + std::to_string(server_.port());
        origin_ = "http://" + hostPort_;
        auto& s = Settings::shared();
        for (const char* key : {Settings::kUploadHost, Settings::kDevoHost, Settings::kTencentHost,
                                Settings::kRenrenHost, Settings::kQzoneHost})
            s.set(key, origin_);
        // The API host takes host:port alone with the scheme set apart, unlike the outside hosts
        // above, which take the whole origin.
        s.set(Settings::kApiHostWifi, hostPort_);
        s.set(Settings::kApiScheme, "http");
    }

    // Blocks on the request with a fixed 5-second timeout and returns the same pointer, so callers
    // can chain on the response.
    kit::HttpRequestPtr sync(kit::HttpRequestPtr request) {
        request->setTimeOutSeconds(5);
        request->startSynchronous();
        return request;
    }

    kit::HttpRequestPtr form(const std::string& path, const kit::oauth1::Params& fields) {
        auto r = HttpRequest::create(origin_ + path);
        r->setRequestMethod("POST");
        for (auto& [k, v] : fields) r->addPostValue(k, v);
        r->setPostFormat(HttpRequest::PostFormat::UrlEncoded);
        return r;
    }

    // The authorize page's "授权" link for an app, as the web view shows it.
    std::string grantLink(const std::string& clientId, const std::string& redirect) {
        auto page = sync(HttpRequest::create(origin_ + "/oauth2/authorize?client_id=" + clientId + "&redirect_uri=" +
                                              kit::oauth1::percentEncode(redirect) + "&response_type=code"));
        for (auto& link : kit::htmlLinks(page->responseData(), page->url()))
            if (link.text == "授权") return link.url;
        return {};
    }

    // Exchanges a code asynchronously. It returns nullopt when the server refuses the code or the
    // wait times out; a timeout also records a test failure.
    std::optional<kit::OAuth2Token> trade(const kit::OAuth2Config& config, const std::string& code) {
        std::optional<kit::OAuth2Token> got;
        bool done = false;
        auto r = kit::exchangeOAuth2Code(config, code, [&](std::optional<kit::OAuth2Token> t, const std::string&) {
            got = std::move(t);
            done = true;
        });
        EXPECT_TRUE(runUntil([&] { return done; }));
        return got;
    }

    // Fields in order: this server's authorize and token URLs, then the app key, secret and
    // redirect URI from settings, and an empty last field.
    kit::OAuth2Config devoConfig() {
        auto& s = Settings::shared();
        return {origin_ + "/oauth2/authorize", origin_ + "/oauth2/access_token", s.get(Settings::kDevoAppKey),
                s.get(Settings::kDevoAppSecret), s.get(Settings::kDevoRedirectUri), ""};
    }

    // Runs the whole grant: link, code from its query, trade. It yields an empty string when the
    // trade is refused.
    std::string devoToken() {
        auto config = devoConfig();
        auto link = grantLink(config.clientId, config.redirectUri);
        // Parses only the query after '?'. If the link has none, find gives npos, npos + 1 wraps
        // to 0, and the whole link is parsed.
        auto token = trade(config, kit::oauth1::value(kit::oauth1::parseQuery(link.substr(link.find('?') + 1)), "code"));
        return token ? token->accessToken : std::string();
    }

    // Signs in through the session's own dialog, following the page's link as a person would.
    bool logIn(kit::OAuth2Session& session) {
        std::optional<bool> result;
        auto dialog = session.authorize({"status_update"}, [&](bool ok, const std::string&) { result = ok; });
        dialog->view();
        // The dialog's web view loads asynchronously, so its links are awaited before any is
        // clicked.
        if (!runUntil([&] { return dialog->webView() && !dialog->webView()->links().empty(); })) return false;
        for (auto& link : dialog->webView()->links())
            if (link.text == "授权") dialog->webView()->userClickedLink(link.url);
        // False if either wait times out or the session reports the login as failed.
        return runUntil([&] { return result.has_value(); }) && *result;
    }

    // Makes a session API call, optionally with a (form field, file path) pair. On timeout it
    // returns a default-constructed JsonReply.
    kit::social::JsonReply call(kit::OAuth2Session& session, const std::string& method,
                                const kit::OAuth2Session::Params& params,
                                const std::optional<std::pair<std::string, std::string>>& file = std::nullopt) {
        std::optional<kit::social::JsonReply> reply;
        session.call(method, params, [&](kit::social::JsonReply r) { reply = std::move(r); }, file);
        EXPECT_TRUE(runUntil([&] { return reply.has_value(); }));
        return reply.value_or(kit::social::JsonReply{});
    }

    // Each call rewrites the same small file under the temporary folder, readable by the owner
    // only, for the uploads to attach.
    std::string pictureFile() {
        std::string path = kit::Paths::tmp() + "/post.jpg";
        kit::files::writeAtomic(path, std::string("\xFF\xD8 demo jpeg \xFF\xD9"), 0600, false);
        return path;
    }

    // Returns a copy taken under the lock, so callers can iterate while serving threads may still
    // append.
    std::vector<std::string> log() {
        std::lock_guard<std::mutex> lock(logMutex_);
        return log_;
    }

    TempHome home_;  // first: the server reads the apps' keys from its settings
    std::mutex logMutex_;  // guards log_ (written by the serving threads); outlives the server
    std::vector<std::string> log_;
    DevServer server_{std::make_shared<const devserver::CatalogueService>(sampleData())};
    std::string hostPort_, origin_;
};

TEST_F(PostingServiceTest, OwnUploadKeepsThePostAndItsPictureAndRefusesIncompleteForms) {
    // Each form may carry a picture part named "picture" with file name FI77.jpg.
    auto upload = [&](const kit::oauth1::Params& fields, bool picture) {
        auto r = HttpRequest::create(origin_ + kOwnUpload);
        r->setRequestMethod("POST");
        for (auto& [k, v] : fields) r->addPostValue(k, v);
        if (picture) r->addData("JPEGBYTES", "picture", "FI77.jpg", "image/jpeg");
        r->setPostFormat(HttpRequest::PostFormat::Multipart);
        return ReplyXml(sync(r)->responseData());
    };
    const kit::oauth1::Params full = {{"uid", "9"}, {"content", "好吃"}, {"ctype", "16"}, {"stime", "t1"},
                                      {"ttime", "t2"}, {"cid", "C1"},     {"gps", "31.2, 121.4"}};
    auto ok = upload(full, true);
    EXPECT_EQ(ok.text("/xml/result"), "0000");
    // Accepted posts take blog ids counting up from 50001; refused forms use up none, so the next
    // accepted post is 50002.
    EXPECT_EQ(ok.text("/xml/blog-id"), "50001");
    struct Case {
        const char* drop;
        const char* blankUid;
        const char* code;
    } refused[] = {{"cid", "", "1001"}, {"ttime", "", "1001"}, {"", "yes", "1002"}};
    for (auto& c : refused) {
        SCOPED_TRACE(c.drop);
        kit::oauth1::Params fields;
        for (auto& [k, v] : full)
            if (k != c.drop) fields.emplace_back(k, k == "uid" && *c.blankUid ? "" : v);
        auto reply = upload(fields, false);
        EXPECT_EQ(reply.text("/xml/result"), c.code);
        EXPECT_TRUE(reply.texts("/xml/blog-id").empty());
    }
    // A text-only post has no picture.
    EXPECT_EQ(upload(full, false).text("/xml/blog-id"), "50002");
    EXPECT_EQ(sync(HttpRequest::create(origin_ + kOwnUpload))->responseStatusCode(), 405);

    // Only the two accepted posts are kept, in the order they were sent.
    auto posts = server_.posting().ownPosts();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].blogId, "50001");
    EXPECT_EQ(posts[0].pictureName, "FI77.jpg");
    EXPECT_EQ(posts[0].picture, "JPEGBYTES");
    EXPECT_EQ(kit::oauth1::value(posts[0].fields, "gps"), "31.2, 121.4");
    EXPECT_TRUE(posts[1].picture.empty());
}

TEST_F(PostingServiceTest, LoginsTradeEachCodeOnceForTheRightAppOnly) {
    // Renren and QQ Zone through their sessions and the dialog's link rows.
    auto renren = kit::RenrenSession::create();
    ASSERT_TRUE(logIn(*renren));
    EXPECT_TRUE(renren->isSessionValid());
    EXPECT_EQ(renren->userId(), PostingService::kRenrenUid);
    EXPECT_FALSE(renren->secret().empty());
    auto qq = kit::QQSession::create();
    ASSERT_TRUE(logIn(*qq));
    // The QQ session's open id is 32 characters long.
    EXPECT_EQ(qq->openId().size(), 32u);

    // Devo: the engine's configuration, redirect to the web host's address.
    auto config = devoConfig();
    const std::string link = grantLink(config.clientId, config.redirectUri);
    // `rfind` at position 0 is a starts-with test: the grant link must lead to the configured
    // redirect URI with the code as its first query parameter.
    ASSERT_EQ(link.rfind(config.redirectUri + "?code=", 0), 0u) << link;
    // The code is everything after "code=", which is 5 characters long.
    const std::string code = link.substr(link.find("code=") + 5);
    auto token = trade(config, code);
    ASSERT_TRUE(token);
    EXPECT_EQ(token->uid, PostingService::kDevoUid);
    EXPECT_GT(token->expiresIn, 0);
    EXPECT_FALSE(trade(config, code)) << "a code is traded once";

    struct Case {
        const char* what;
        std::function<void(kit::OAuth2Config&)> change;
    } refused[] = {
        {"wrong secret", [](kit::OAuth2Config& c) { c.clientSecret = "0000"; }},
        {"other redirect", [](kit::OAuth2Config& c) { c.redirectUri = "http://elsewhere.example/"; }},
        {"another app's code", [](kit::OAuth2Config& c) { c.clientId = Settings::shared().get(Settings::kQqAppId); }},
    };
    // Each case first takes a fresh code, because the earlier one is spent, then changes one
    // config field. Every such trade must be refused.
    for (auto& c : refused) {
        SCOPED_TRACE(c.what);
        auto fresh = grantLink(config.clientId, config.redirectUri);
        auto changed = config;
        c.change(changed);
        EXPECT_FALSE(trade(changed, fresh.substr(fresh.find("code=") + 5)));
    }
    // An unknown client id gets an authorize page without a grant link.
    EXPECT_TRUE(grantLink("unknown-app", config.redirectUri).empty());
}

TEST_F(PostingServiceTest, DevoPostsPagesFriendsAndChecksTheToken) {
    const std::string token = devoToken();
    ASSERT_FALSE(token.empty());
    // The optional picture goes up as the field "pic" with the bytes "JPEG".
    auto devo = [&](const std::string& method, const std::string& http, const kit::DevoRequest::Params& params,
                    const std::string& with, bool picture = false) {
        std::optional<kit::social::JsonReply> got;
        std::optional<kit::DevoRequest::Picture> pic;
        if (picture) pic = kit::DevoRequest::Picture{"pic", "JPEG"};
        kit::DevoRequest::start(method, http, params, kit::DevoRequest::PostDataType::UrlEncoded, pic, {}, with,
                                [&](kit::social::JsonReply r) { got = std::move(r); });
        EXPECT_TRUE(runUntil([&] { return got.has_value(); }));
        return got.value_or(kit::social::JsonReply{});
    };
    // update.json needs POST, a non-empty status and a valid token. upload.json needs a picture.
    // users/show answers only for the token's own user.
    EXPECT_TRUE(devo("statuses/update.json", "POST", {{"status", "好吃"}, {"lat", "31.2"}, {"long", "121.4"}}, token).ok);
    EXPECT_TRUE(devo("statuses/upload.json", "POST", {{"status", "图"}}, token, true).ok);
    EXPECT_FALSE(devo("statuses/upload.json", "POST", {{"status", "no picture"}}, token).ok);
    EXPECT_FALSE(devo("statuses/update.json", "POST", {{"status", ""}}, token).ok);
    EXPECT_FALSE(devo("statuses/update.json", "POST", {{"status", "x"}}, "2.00forged").ok);
    EXPECT_FALSE(devo("statuses/update.json", "GET", {{"status", "x"}}, token).ok);
    EXPECT_TRUE(devo("users/show.json", "GET", {{"user_id", PostingService::kDevoUid}}, token).ok);
    EXPECT_FALSE(devo("users/show.json", "GET", {{"user_id", "1"}}, token).ok);

    // The engine's friend call, page after page until the cursor comes back 0.
    const std::string appKey = Settings::shared().get(Settings::kDevoAppKey);
    std::set<std::string> ids;
    long long cursor = 0;
    int pages = 0;
    do {
        auto page = devo("friendships/friends.json", "GET",
                         {{"source", appKey}, {"uid", PostingService::kDevoUid}, {"count", "20"},
                          {"cursor", std::to_string(cursor)}},
                         token);
        ASSERT_TRUE(page.ok) << page.error;
        auto& d = *page.json->asDict();
        for (auto& u : *d.at("users").asArray()) {
            auto& user = *u.asDict();
            EXPECT_FALSE(user.at("screen_name").asString()->empty());
            ids.insert(*user.at("idstr").asString());
        }
        // A missing next_cursor becomes -1. That ends the loop and fails the check for 0 that
        // follows.
        cursor = d.at("next_cursor").asInt().value_or(-1);
        ++pages;
    } while (cursor > 0 && pages < 10);
    EXPECT_EQ(cursor, 0);
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(ids.size(), 45u);
    EXPECT_FALSE(devo("friendships/friends.json", "GET",
                      {{"source", "other"}, {"uid", PostingService::kDevoUid}, {"count", "20"}, {"cursor", "0"}}, token)
                     .ok);

    // Only the two accepted posts are kept: the text update first, then the upload with its
    // picture.
    auto posts = server_.posting().outsidePosts();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].text, "好吃");
    EXPECT_TRUE(posts[1].withPicture);

    // The token hand-over takes only a token this service gave to that user.
    auto handOver = [&](const std::string& t, const std::string& uid) {
        return ReplyXml(sync(form(kHandOver, {{"appname", "tam_sel_iphone"},
                                              {"access_token", t},
                                              {"access_token_secret", ""},
                                              {"partner", "sinaweibo2"},
                                              {"uid", uid},
                                              {"vexa_id", "9"}}))
                            ->responseData())
            .text("/xml/result");
    };
    // The hand-over is accepted only for this service's token paired with its own user. Only the
    // accepted one is recorded, with its vexa_id.
    EXPECT_EQ(handOver(token, PostingService::kDevoUid), "0000");
    EXPECT_EQ(handOver(token, "1"), "1004");
    EXPECT_EQ(handOver("2.00forged", PostingService::kDevoUid), "1004");
    ASSERT_EQ(server_.posting().handOvers().size(), 1u);
    EXPECT_EQ(server_.posting().handOvers()[0].vexaId, "9");

    // Tokens stay out of the request log.
    server_.stop();
    bool sawQuery = false;
    for (auto& line : log()) {
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        // Seeing a masked access_token query shows that token-carrying requests were logged, so
        // the absence check above is not vacuous.
        sawQuery = sawQuery || line.find("access_token=***") != std::string::npos;
    }
    EXPECT_TRUE(sawQuery);
}

// Walks the three signed steps: a request token signed with the consumer, a verifier from the
// authorize page's only link, then the access token. Every later API call must carry a valid
// signature and the access credentials.
TEST_F(PostingServiceTest, TencentChecksEverySignatureTokenAndVerifier) {
    auto& s = Settings::shared();
    const kit::oauth1::Credentials consumer{s.get(Settings::kTencentConsumerKey),
                                            s.get(Settings::kTencentConsumerSecret), "", ""};
    const std::string callback = s.get(Settings::kTencentCallbackUrl);
    auto signedGet = [&](const std::string& path, const kit::oauth1::Params& params,
                         const kit::oauth1::Credentials& c, const kit::oauth1::Params& extra = {}) {
        return kit::oauth1::makeRequest("GET", origin_ + path, params, c, extra);
    };

    auto bad = consumer;
    bad.consumerSecret = "0123";
    // A wrong consumer secret breaks the signature, so the server answers 401.
    EXPECT_EQ(sync(signedGet("/cgi-bin/request_token", {}, bad, {{"oauth_callback", callback}}))->responseStatusCode(), 401);
    auto rt = sync(signedGet("/cgi-bin/request_token", {}, consumer, {{"oauth_callback", callback}}));
    ASSERT_EQ(rt->responseStatusCode(), 200);
    auto reply = kit::oauth1::parseQuery(rt->responseData());
    const std::string requestToken = kit::oauth1::value(reply, "oauth_token");
    const std::string requestSecret = kit::oauth1::value(reply, "oauth_token_secret");
    ASSERT_FALSE(requestToken.empty());

    // The authorize page links to the callback with the verifier.
    auto page = sync(HttpRequest::create(origin_ + "/cgi-bin/authorize?oauth_token=" + requestToken));
    auto links = kit::htmlLinks(page->responseData(), page->url());
    ASSERT_EQ(links.size(), 1u);
    ASSERT_EQ(links[0].url.rfind(callback + "?", 0), 0u) << links[0].url;
    const std::string verifier =
        kit::oauth1::value(kit::oauth1::parseQuery(links[0].url.substr(links[0].url.find('?') + 1)), "oauth_verifier");
    ASSERT_FALSE(verifier.empty());

    const kit::oauth1::Credentials withRequest{consumer.consumerKey, consumer.consumerSecret, requestToken, requestSecret};
    // A wrong verifier gets 401 even though the request is correctly signed.
    EXPECT_EQ(sync(signedGet("/cgi-bin/access_token", {}, withRequest, {{"oauth_verifier", "wrong"}}))->responseStatusCode(),
              401);
    // The same signed request twice: the second is a replay.
    auto exchange = signedGet("/cgi-bin/access_token", {}, withRequest, {{"oauth_verifier", verifier}});
    httplib::Client client("127.0.0.1", server_.port());
    // Strips the origin so the client, which already holds the host and port, gets the path and
    // query alone.
    auto first = client.Get(exchange->url().substr(origin_.size()).c_str());
    auto replay = client.Get(exchange->url().substr(origin_.size()).c_str());
    ASSERT_TRUE(first && replay);
    ASSERT_EQ(first->status, 200);
    EXPECT_EQ(replay->status, 401);
    auto access = kit::oauth1::parseQuery(first->body);
    EXPECT_EQ(kit::oauth1::value(access, "name"), PostingService::kTencentName);
    const kit::oauth1::Credentials user{consumer.consumerKey, consumer.consumerSecret,
                                        kit::oauth1::value(access, "oauth_token"),
                                        kit::oauth1::value(access, "oauth_token_secret")};

    // Reads "ret" from a JSON reply. It gives -1 when the body is not JSON, is not an object, or
    // lacks "ret".
    auto ret = [&](const kit::HttpRequestPtr& r) {
        auto done = sync(r);
        auto json = kit::Value::fromJson(done->responseData());
        auto* d = json ? json->asDict() : nullptr;
        return d && d->count("ret") ? d->at("ret").asInt().value_or(-1) : -1;
    };
    EXPECT_EQ(ret(kit::oauth1::makeRequest("POST", origin_ + "/api/t/add",
                                           {{"content", "好吃"}, {"clientip", "127.0.0.1"}, {"jing", "31.2"}, {"wei", "121.4"}},
                                           user)),
              0);
    EXPECT_EQ(ret(kit::oauth1::makeRequest("POST", origin_ + "/api/t/add_pic", {{"content", "图"}, {"clientip", "127.0.0.1"}},
                                           user, {}, {{pictureFile(), "pic"}})),
              0);
    auto wrongSecret = user;
    wrongSecret.tokenSecret = "x";
    // A wrong token secret fails, and so do the request-token credentials, which are not access
    // credentials.
    EXPECT_NE(ret(kit::oauth1::makeRequest("POST", origin_ + "/api/t/add", {{"content", "x"}}, wrongSecret)), 0);
    EXPECT_NE(ret(kit::oauth1::makeRequest("POST", origin_ + "/api/t/add", {{"content", "x"}}, withRequest)), 0);
    // A changed parameter after signing fails the check.
    auto tampered = signedGet("/api/friends/idollist", {{"format", "json"}, {"reqnum", "30"}, {"startindex", "0"}}, user);
    // Appending a second startindex after signing changes the parameter set, so the signature no
    // longer matches.
    auto forged = client.Get((tampered->url().substr(origin_.size()) + "&startindex=30").c_str());
    ASSERT_TRUE(forged);
    EXPECT_EQ(forged->status, 401);

    // The followed accounts: pages of 30; "hasnext" 1 marks the last.
    std::vector<int> hasNext;
    size_t listed = 0;
    // Requests at startindex 0, 30 and 60 must list 70 accounts in all.
    for (int start = 0; start < 90; start += 30) {
        auto r = sync(signedGet("/api/friends/idollist",
                                 {{"format", "json"}, {"reqnum", "30"}, {"startindex", std::to_string(start)}}, user));
        auto json = kit::Value::fromJson(r->responseData());
        ASSERT_TRUE(json && json->asDict()) << r->responseData();
        auto& data = *json->asDict()->at("data").asDict();
        listed += data.at("info").asArray()->size();
        hasNext.push_back(int(data.at("hasnext").asInt().value_or(-1)));
    }
    EXPECT_EQ(hasNext, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(listed, 70u);

    auto timeline = sync(signedGet("/api/statuses/home_timeline",
                                    {{"format", "json"}, {"pageflag", "0"}, {"reqnum", "20"}}, user));
    auto json = kit::Value::fromJson(timeline->responseData());
    ASSERT_TRUE(json);
    auto& info = *json->asDict()->at("data").asDict()->at("info").asArray();
    // Two posts come back, newest first: the picture post sent second heads the list.
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(*info[0].asDict()->at("text").asString(), "图");

    // The hand-over is accepted only when the secret matches the access token it was issued with.
    auto handOver = [&](const std::string& secret) {
        return ReplyXml(sync(form(kHandOver, {{"appname", "tam_sel_iphone"},
                                              {"access_token", user.token},
                                              {"access_token_secret", secret},
                                              {"partner", "qqweibo"},
                                              {"uid", PostingService::kTencentName}}))
                            ->responseData())
            .text("/xml/result");
    };
    EXPECT_EQ(handOver(user.tokenSecret), "0000");
    EXPECT_EQ(handOver("other"), "1004");
}

TEST_F(PostingServiceTest, RenrenAndQQZoneTakeOnlyTheirOwnSessions) {
    auto renren = kit::RenrenSession::create();
    auto qq = kit::QQSession::create();
    ASSERT_TRUE(logIn(*renren));
    ASSERT_TRUE(logIn(*qq));
    const std::string picture = pictureFile();

    EXPECT_TRUE(call(*renren, "status.set", {{"method", "status.set"}, {"status", "好吃"}}).ok);
    // The Renren upload takes its file in the field "upload" and answers with a src_big entry.
    // Without a file it is refused.
    auto photo = call(*renren, "photos.upload", {{"caption", "图"}}, std::make_pair("upload", picture));
    ASSERT_TRUE(photo.ok) << photo.error;
    EXPECT_TRUE(photo.json->asDict()->count("src_big"));
    EXPECT_FALSE(call(*renren, "photos.upload", {{"caption", "no file"}}).ok);
    // One page with count 10000 returns every friend: 12.
    auto friends = call(*renren, "friends.getFriends", {{"page", "1"}, {"count", "10000"}});
    ASSERT_TRUE(friends.ok);
    EXPECT_EQ(friends.json->asDict()->at("friends").asArray()->size(), 12u);
    // A QQ Zone call is not a Renren session.
    EXPECT_FALSE(call(*qq, "status.set", {{"status", "x"}}).ok);

    // A new QQ session starts with no albums. add_album returns the id that then heads the list.
    auto albums = call(*qq, "list_album", {});
    ASSERT_TRUE(albums.ok);
    EXPECT_TRUE(albums.json->asDict()->at("album").asArray()->empty());
    auto made = call(*qq, "add_album", {{"albumname", "VEXAQuimbel"}, {"albumdesc", "d"}, {"priv", "1"}});
    ASSERT_TRUE(made.ok);
    const std::string albumId = *made.json->asDict()->at("albumid").asString();
    EXPECT_EQ(*call(*qq, "list_album", {}).json->asDict()->at("album").asArray()->at(0).asDict()->at("albumid").asString(),
              albumId);
    // An unknown album refuses the upload. The accepted upload's lloc becomes the pictureid that
    // add_topic must name; an unknown pictureid such as P0 is refused, while a text-only topic is
    // accepted.
    EXPECT_FALSE(call(*qq, "upload_pic", {{"albumid", "gone"}}, std::make_pair("picture", picture)).ok);
    auto uploaded = call(*qq, "upload_pic", {{"albumid", albumId}}, std::make_pair("picture", picture));
    ASSERT_TRUE(uploaded.ok);
    const std::string lloc = *uploaded.json->asDict()->at("lloc").asString();
    EXPECT_TRUE(call(*qq, "add_topic",
                     {{"con", "好吃"}, {"richtype", "1"}, {"albumid", albumId}, {"pictureid", lloc}, {"third_source", "1"}})
                    .ok);
    EXPECT_FALSE(call(*qq, "add_topic", {{"con", "x"}, {"richtype", "1"}, {"albumid", albumId}, {"pictureid", "P0"}}).ok);
    EXPECT_TRUE(call(*qq, "add_topic", {{"con", "只有字"}, {"third_source", "1"}}).ok);
    // The Renren session is refused for add_topic.
    EXPECT_FALSE(call(*renren, "add_topic", {{"con", "x"}}).ok);
    // Album names are kept per open id.
    EXPECT_EQ(server_.posting().qzoneAlbums(qq->openId()), std::vector<std::string>{"VEXAQuimbel"});

    std::vector<std::string> seen;
    for (auto& p : server_.posting().outsidePosts()) seen.push_back(p.network + ":" + p.text);
    // Accepted posts from both networks are kept in one list in the order sent; refused calls
    // leave no entry.
    EXPECT_EQ(seen, (std::vector<std::string>{"renren:好吃", "renren:图", "qzone:好吃", "qzone:只有字"}));

    // A friend's avatar is a picture.
    auto avatar = sync(HttpRequest::create(origin_ + "/demo/avatars/renren_330000100.png"));
    EXPECT_EQ(avatar->responseStatusCode(), 200);
    EXPECT_TRUE(kit::Image::decode(avatar->responseData()));
}

}  // namespace
}  // namespace razoz::test
