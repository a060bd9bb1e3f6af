#pragma once
// The accounts end of the demo service: login by name, e-mail or number (the password as its
// MD5, or as typed on the older endpoint), registration with the request token, the bind of an
// own account to an outside one, member profiles, profile and picture changes, follows,
// private messages. Demo members with Chinese names to start (the feed's authors may join
// them); members registered during the run join them. State lives in memory; calls come from the
// server's threads.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/devserver/PostingService.h"

namespace razoz::devserver {

class AccountService {
public:
    struct Member {
        std::string uid, email, nick, password, sex = "男", location, city, signature;
        std::string partner, partnerUid;  // the outside account it is bound to
        std::string picture;              // JPEG bytes of an uploaded picture
    };
    struct Message {
        std::string from, to, title, text;
    };

    // What a profile counts: the member's posts and works, as the member's lists give them.
    struct Counts {
        size_t posts = 0, works = 0;
    };
    using Counter = std::function<Counts(const std::string& uid)>;

    // tokenSalt: the registration token's salt, as the app has it.
    explicit AccountService(std::string tokenSalt);

    // Where profiles take their counts from (the services that serve the lists); until one is
    // set every count is 0. Called without this service's lock held.
    void setCounter(Counter counter);

    // The reply when the request is one of the account endpoints.
    std::optional<Reply> handle(const PostingRequest& request);

    // A demo member with the demo password, unless that number is taken.
    void addMember(const std::string& uid, const std::string& nick);

    std::optional<Member> member(const std::string& uid) const;
    std::vector<Message> messages() const;
    // Every member, by number, and every (follower, followed) pair.
    std::vector<Member> members() const;
    std::vector<std::pair<std::string, std::string>> follows() const;

private:
    Reply login(const Query& q, bool hashed);
    Reply registerMember(const Query& form);
    Reply bind(const Query& q);
    Reply changeBind(const Query& q);
    Reply userInfo(const Query& q, const std::string& host) const;
    Reply follow(const Query& q);
    Reply updateInfo(const Query& form);
    Reply updateIcon(const PostingRequest& request);
    Reply sendMessage(const Query& form);
    Reply icon(const std::string& path) const;
    // The member a name, an e-mail or a number names (lock held).
    Member* find(const std::string& key);
    std::string nextUid();

    std::string tokenSalt_;
    mutable std::mutex mutex_;  // guards every field below
    std::map<std::string, Member> members_;
    std::set<std::pair<std::string, std::string>> follows_;  // (follower, followed)
    std::vector<Message> messages_;
    int serial_ = 0;
    Counter counter_;
};

}  // namespace razoz::devserver
