#pragma once
// The posting end of the demo service: the own community's post upload and token hand-over,
// and small stand-ins of the outside networks (Devo Zoraz, Tencent Zoraz, Renren, QQ Zone)
// with their logins, posts and demo friends. Every token must be one this service issued and
// every OAuth 1.0a signature must verify against the keys it was built with. State lives in
// memory for the run; calls come from the server's threads.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/devserver/CatalogueService.h"

namespace razoz::devserver {

// One request as the server received it.
struct PostingRequest {
    struct Part {
        std::string name;
        std::string fileName;  // empty for a plain field
        std::string contentType;
        std::string data;
    };
    std::string method;  // "GET" or "POST"
    std::string target;  // "/path?query", raw
    std::string host;    // the "Host" header
    std::string contentType;
    std::string body;         // raw (URL-encoded forms)
    std::vector<Part> parts;  // multipart bodies, already split
};

class PostingService {
public:
    // The apps' keys and secrets, as the clients have them.
    struct Keys {
        std::string devoAppKey, devoAppSecret;
        std::string tencentConsumerKey, tencentConsumerSecret;
        std::string renrenAppKey, renrenSecret;
        std::string qqAppId;
        // From kit::Settings (its defaults unless the settings file says otherwise).
        static Keys fromSettings();
    };

    // A post the own community accepted, kept for the community's feeds.
    struct OwnPost {
        std::string blogId;
        std::vector<std::pair<std::string, std::string>> fields;  // as sent, file left out
        std::string pictureName;                                  // empty without a picture
        std::string picture;                                      // JPEG bytes
    };
    // A post one of the outside networks accepted.
    struct OutsidePost {
        std::string network;  // "devo", "tencent", "renren", "qzone"
        std::string user;     // the account it was posted as
        std::string text;
        bool withPicture = false;
    };
    struct HandOver {
        std::string appname, partner, uid, vexaId;  // the token itself is not kept here
    };

    explicit PostingService(Keys keys);

    // The reply when the request is one of the posting endpoints.
    std::optional<Reply> handle(const PostingRequest& request);

    std::vector<OwnPost> ownPosts() const;
    std::vector<OutsidePost> outsidePosts() const;
    std::vector<HandOver> handOvers() const;
    // The QQ Zone album names of an open id, in creation order.
    std::vector<std::string> qzoneAlbums(const std::string& openId) const;

    // The demo accounts each login signs in as.
    static constexpr const char* kDevoUid = "2100000001";
    static constexpr const char* kTencentName = "razoz_demo";
    static constexpr const char* kRenrenUid = "330000001";

private:
    struct Params;
    struct Token {
        std::string network;  // "devo", "renren", "qzone", "tencent"
        std::string user;     // uid, open id or account name
        std::string secret;   // Renren's session secret, Tencent's token secret
        double expires = 0;   // seconds since 1970; 0: never
    };
    struct Code {
        std::string network, redirectUri;
    };
    struct RequestToken {
        std::string secret, callback, verifier;
    };
    struct Album {
        std::string id, name, desc;
        std::vector<std::string> pictures;
    };

    // Each returns a reply for its own paths, nothing for others. Called with mutex_ held.
    std::optional<Reply> ownCommunity(const PostingRequest&, std::string_view path, const Params&);
    std::optional<Reply> oauth2(const PostingRequest&, std::string_view path, const Params&);
    std::optional<Reply> devo(const PostingRequest&, std::string_view path, const Params&);
    std::optional<Reply> tencent(const PostingRequest&, std::string_view path, const Params&);
    std::optional<Reply> renren(const PostingRequest&, std::string_view path, const Params&);
    std::optional<Reply> qzone(const PostingRequest&, std::string_view path, const Params&);
    std::optional<Reply> avatar(std::string_view path);

    // The OAuth 1.0a check of a Tencent call: nothing when it holds, else why not.
    std::optional<std::string> checkSignature(const PostingRequest&, std::string_view path, const Params&,
                                              const std::string& tokenSecret);
    // The token of that network, unexpired.
    const Token* token(const std::string& value, const std::string& network) const;
    std::string issue(std::string_view prefix);

    const Keys keys_;
    mutable std::mutex mutex_;  // guards everything below
    std::map<std::string, Code> codes_;
    std::map<std::string, Token> tokens_;
    std::map<std::string, RequestToken> requestTokens_;
    std::set<std::string> nonces_;
    std::map<std::string, std::vector<Album>> albums_;  // by open id
    std::vector<OwnPost> ownPosts_;
    std::vector<OutsidePost> outsidePosts_;
    std::vector<HandOver> handOvers_;
    uint64_t serial_ = 0;
};

// The target with the values of tokens, codes, secrets, verifiers and signatures masked, for
// the request log.
std::string redactTarget(std::string_view target);

}  // namespace razoz::devserver
