/*
 * Answers the account endpoints of the demo server from state held in memory. handle cuts the
 * query off the target and sends "/0/" picture paths to icon. It parses the form from a POST body,
 * or otherwise from the query, and then dispatches on the bind path or on the name after the
 * MobileAPI prefix. Each handler takes mutex_ for its whole run, except userInfo, which copies
 * counter_ out and calls it unlocked. Replies are XML documents with a result code and escaped
 * elements, always sent with status 200, whatever the code.
 */
#include "tools/devserver/AccountService.h"

#include <algorithm>

#include "kit/foundation/Digest.h"
#include "kit/graphics/Image.h"
#include "tools/devserver/DemoPictures.h"

namespace razoz::devserver {

namespace {

// handle strips this prefix, and the rest of the path names the endpoint, e.g. "User/login.php".
constexpr std::string_view kMobile = "/dedide/dodoziva/MobileAPI/";
// Shared by the seeded members and by those from addMember. login_md5 compares the MD5 hex of this
// text.
constexpr const char* kDemoPassword = "123456";
constexpr std::string_view kBindPath = "/dedide/dodoziva/API/partner_login/create_bind_account.php";

// Escapes only the four markup characters and copies every other byte, multibyte text included.
std::string escapeXml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// The result code goes in as written. Element values are escaped, element names are not.
Reply xml(const std::string& result, const std::vector<std::pair<std::string, std::string>>& elements = {}) {
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><result>" + result + "</result>";
    for (const auto& [name, value] : elements) body += "<" + name + ">" + escapeXml(value) + "</" + name + ">";
    body += "</xml>";
    return Reply{200, "text/xml; charset=utf-8", body};
}

// A member picture drawn from the number: a coloured square.
// The captcha's picture: a flat card, since the demo accepts any code.
std::string captchaPicture() {
    // A 64 x 64 card of opaque grey (200, 200, 200), encoded as JPEG at quality 0.9. The body is
    // empty if encoding fails.
    std::vector<uint8_t> px(64 * 64 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = 200, px[i + 1] = 200, px[i + 2] = 200;
        px[i + 3] = 255;
    }
    auto image = kit::Image::createRGBA(64, 64, std::move(px));
    auto jpeg = image ? image->jpegData(0.9) : std::nullopt;
    return jpeg ? *jpeg : std::string();
}

// A POST reads its body. Any other method reads the text after '?', and no '?' parses as an empty
// form. A result of nullopt means some value failed to unescape.
std::optional<Query> formOf(const PostingRequest& r) {
    if (r.method == "POST") return Query::parse(r.body, kit::url::Encoding::Utf8);
    const auto q = r.target.find('?');
    return Query::parse(q == std::string::npos ? std::string_view() : std::string_view(r.target).substr(q + 1),
                        kit::url::Encoding::Utf8);
}

}  // namespace

// Seeds three members who all have the demo password, plus two follows of member 100001.
AccountService::AccountService(std::string tokenSalt) : tokenSalt_(std::move(tokenSalt)) {
    const struct {
        const char* uid;
        const char* email;
        const char* nick;
        const char* sex;
        const char* location;
        const char* city;
        const char* signature;
    } demo[] = {
        {"100001", "chen@razoz.cn", "陈小厨", "男", "101029001", "广东 广州", "吃遍广州早茶"},
        {"100002", "lin@razoz.cn", "林美食", "女", "101003", "上海", "甜品控"},
        {"100003", "wang@razoz.cn", "王吃货", "男", "101001", "北京", "哪里好吃去哪里"},
    };
    // Fields in Member order: uid, email, nick, password, sex, location, city, signature, then an
    // empty partner, partner uid and picture.
    for (const auto& d : demo)
        members_[d.uid] = Member{d.uid, d.email, d.nick, kDemoPassword, d.sex, d.location, d.city, d.signature, "", "", ""};
    // Pairs are (follower, followed): 100002 and 100003 follow 100001.
    follows_.insert({"100002", "100001"});
    follows_.insert({"100003", "100001"});
    // Equal to the highest seeded number, so the first registration or bind gets "100004".
    serial_ = 100003;
}

// Pre-increments serial_. Callers hold mutex_ (registerMember and bind lock before calling).
std::string AccountService::nextUid() { return std::to_string(++serial_); }

// An exact number is tried first through the map, then a linear scan by e-mail or nickname. An
// empty key skips the scan, so a member with an empty e-mail is never found by "". The pointer is
// into members_ and is used only while the lock is held.
AccountService::Member* AccountService::find(const std::string& key) {
    if (auto it = members_.find(key); it != members_.end()) return &it->second;
    for (auto& [uid, m] : members_)
        if (!key.empty() && (m.email == key || m.nick == key)) return &m;
    return nullptr;
}

// Returns a copy, so the caller keeps nothing that points into the guarded map.
std::optional<AccountService::Member> AccountService::member(const std::string& uid) const {
    std::lock_guard lock(mutex_);
    auto it = members_.find(uid);
    if (it == members_.end()) return std::nullopt;
    return it->second;
}

std::vector<AccountService::Message> AccountService::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

void AccountService::addMember(const std::string& uid, const std::string& nick) {
    std::lock_guard lock(mutex_);
    // An empty or taken number leaves members_ unchanged, so a seeded member is never overwritten.
    if (uid.empty() || members_.count(uid)) return;
    Member m{uid, "", nick, kDemoPassword, "男", "", "", "", "", "", ""};
    members_[uid] = m;
}

std::optional<Reply> AccountService::handle(const PostingRequest& request) {
    std::string_view target = request.target;
    const std::string path(target.substr(0, target.find('?')));
    // Picture paths are served before any form is parsed, so a malformed query cannot fail a
    // picture fetch.
    if (path.rfind("/0/", 0) == 0) return icon(path);
    auto form = formOf(request);
    // For endpoints that read a form, a form that does not parse answers with result 1001.
    if (path == kBindPath) return form ? bind(*form) : xml("1001");
    // A nullopt here and at the end means the path is no account endpoint.
    if (path.rfind(kMobile, 0) != 0) return std::nullopt;
    const std::string api = path.substr(kMobile.size());
    if (api == "User/login_md5.php") return form ? login(*form, true) : xml("1001");
    if (api == "User/login.php") return form ? login(*form, false) : xml("1001");
    // POST-only endpoints reached with another method fall through to nullopt, not to an error
    // reply.
    if (api == "User/registe_v2.php" && request.method == "POST") return form ? registerMember(*form) : xml("1001");
    // Fixed text, whatever the request holds.
    if (api == "User/get_code_id.php") return Reply{200, "text/plain; charset=utf-8", "demo-code"};
    if (api == "User/get_code_image.php") {
        return Reply{200, "image/jpeg", captchaPicture()};
    }
    if (api == "User/change_bind_account.php") return form ? changeBind(*form) : xml("1001");
    if (api == "User/user_info.php") return form ? userInfo(*form, request.host) : xml("1001");
    if (api == "DizeVude/set_follow.php") return form ? follow(*form) : xml("1001");
    if (api == "User/update_info.php" && request.method == "POST") return form ? updateInfo(*form) : xml("1001");
    // Reads multipart parts, not the form, so it is reached even when the body does not parse as a
    // query.
    if (api == "User/update_icon.php" && request.method == "POST") return updateIcon(request);
    if (api == "Message/send_message.php" && request.method == "POST") return form ? sendMessage(*form) : xml("1001");
    return std::nullopt;
}

Reply AccountService::login(const Query& q, bool hashed) {
    std::lock_guard lock(mutex_);
    // "uid" counts only when present and non-empty; otherwise "name" is looked up, as a number, an
    // e-mail or a nickname.
    const std::string key = q.has("uid") && !q.get("uid").empty() ? q.get("uid") : q.get("name");
    Member* m = find(key);
    const std::string pass = q.get("pass");
    // Hashed login compares against md5Hex of the stored password, so a demo member must send
    // md5Hex("123456"). Plain login compares the text itself. Both failures give 4000.
    if (!m || (hashed ? kit::Digest::md5Hex(m->password) != pass : m->password != pass)) return xml("4000");
    return xml("0000", {{"vexa-id", m->uid}});
}

Reply AccountService::registerMember(const Query& form) {
    const std::string email = form.get("email"), pass = form.get("pass"), nick = form.get("nick");
    // The token is checked before the emptiness check and before the lock, as md5Hex of e-mail,
    // password and tokenSalt_ joined. This is the same recipe the tokenOfRegister test expects.
    if (form.get("token") != kit::Digest::md5Hex(email + pass + tokenSalt_))
        return xml("1003", {{"message", "请求无效,请重试"}});
    if (email.empty() || pass.empty() || nick.empty()) return xml("1001", {{"message", "请填写完整"}});
    std::lock_guard lock(mutex_);
    // The e-mail is compared before the nickname on each member, so the first conflicting member
    // decides between 2001 and 2002.
    for (const auto& [uid, m] : members_) {
        if (m.email == email) return xml("2001", {{"message", "该Email已被注册"}});
        if (m.nick == nick) return xml("2002", {{"message", "该昵称已被使用"}});
    }
    // Default-constructed, so sex takes the header's default and every other field stays empty.
    Member m;
    m.uid = nextUid();
    m.email = email;
    m.nick = nick;
    m.password = pass;
    members_[m.uid] = m;
    return xml("0000", {{"vexa-id", m.uid}, {"message", "注册成功"}});
}

Reply AccountService::bind(const Query& q) {
    const std::string sid = q.get("sid"), partner = q.get("partner");
    // The token must be non-empty, but its value is not checked.
    if (sid.empty() || partner.empty() || q.get("token").empty()) return xml("1001");
    std::lock_guard lock(mutex_);
    for (auto& [uid, m] : members_)
        if (m.partner == partner && m.partnerUid == sid) return xml("0000", {{"vexa-id", uid}, {"password", m.password}});
    Member m;
    m.uid = nextUid();
    // The suffix is the last three digits of the number, e.g. "100004" gives "004"; any partner
    // other than "qq" gets the second prefix.
    m.nick = (partner == "qq" ? "腾讯用户" : "新浪用户") + m.uid.substr(m.uid.size() - 3);
    // A random password: the first 12 hex characters of the MD5 of a fresh UUID.
    m.password = kit::Digest::md5Hex(kit::Digest::uuid()).substr(0, 12);
    m.partner = partner;
    m.partnerUid = sid;
    members_[m.uid] = m;
    return xml("0000", {{"vexa-id", m.uid}, {"password", m.password}});
}

Reply AccountService::changeBind(const Query& q) {
    std::lock_guard lock(mutex_);
    // Uses "uid" whenever present, even when empty. find("") finds no one, so an empty "uid"
    // always gives 4000.
    Member* m = find(q.has("uid") ? q.get("uid") : q.get("name"));
    if (!m || m->password != q.get("pass")) return xml("4000");
    m->partner = q.get("partner");
    m->partnerUid = q.get("sid");
    // A successful change returns the plain password under "pass".
    return xml("0000", {{"vexa-id", m->uid}, {"pass", m->password}});
}

void AccountService::setCounter(Counter counter) {
    std::lock_guard lock(mutex_);
    counter_ = std::move(counter);
}

// Counts are taken even when the uid turns out unknown, before the member lookup.
Reply AccountService::userInfo(const Query& q, const std::string& host) const {
    Counter counter;
    {
        std::lock_guard lock(mutex_);
        counter = counter_;
    }
    // Outside the lock: the counter reads the other services.
    const Counts counts = counter ? counter(q.get("uid")) : Counts{};
    std::lock_guard lock(mutex_);
    auto it = members_.find(q.get("uid"));
    if (it == members_.end()) return xml("1004");
    const Member& m = it->second;
    // following counts the pairs in which the member is the follower; followed counts those in
    // which the member is followed.
    const auto following = std::count_if(follows_.begin(), follows_.end(), [&](auto& f) { return f.first == m.uid; });
    const auto followed = std::count_if(follows_.begin(), follows_.end(), [&](auto& f) { return f.second == m.uid; });
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><result>0000</result><user>";
    // login-name falls back to the nickname for members with no e-mail, such as bound ones. The
    // icon address is absolute, built from the request's host.
    const std::pair<const char*, std::string> fields[] = {
        {"id", m.uid},
        {"name", m.nick},
        {"login-name", m.email.empty() ? m.nick : m.email},
        {"user-icon", "http://" + host + "/0/" + m.uid + "_64.jpg"},
        {"sex", m.sex},
        {"city", m.city},
        {"location", m.location},
        {"signature", m.signature},
        {"total-state", std::to_string(counts.posts)},
        {"total-food-blog", std::to_string(counts.works)},
        {"following", std::to_string(following)},
        {"followed", std::to_string(followed)},
        {"is-followed", follows_.count({q.get("vid"), m.uid}) ? "1" : "0"},
    };
    for (const auto& [name, value] : fields)
        body += std::string("<") + name + ">" + escapeXml(value) + "</" + name + ">";
    body += "</user></xml>";
    return Reply{200, "text/xml; charset=utf-8", body};
}

Reply AccountService::follow(const Query& q) {
    std::lock_guard lock(mutex_);
    const std::string uid = q.get("uid"), fid = q.get("fid");
    // Both numbers must be members and must differ, so no one can follow themselves.
    if (!members_.count(uid) || !members_.count(fid) || uid == fid) return xml("1001");
    // Any "add" other than "1" unfollows. Inserting an existing pair or erasing a missing one
    // changes nothing and still gives 0000.
    if (q.get("add") == "1")
        follows_.insert({uid, fid});
    else
        follows_.erase({uid, fid});
    return xml("0000");
}

Reply AccountService::updateInfo(const Query& form) {
    std::lock_guard lock(mutex_);
    auto it = members_.find(form.get("uid"));
    // Only the nickname must be present. Sex, location and signature take the sent values, and an
    // absent one becomes empty. The city is kept.
    if (it == members_.end() || form.get("nick").empty()) return xml("1001");
    Member& m = it->second;
    m.nick = form.get("nick");
    m.sex = form.get("sex");
    m.location = form.get("lid");
    m.signature = form.get("sign");
    return xml("0000");
}

Reply AccountService::updateIcon(const PostingRequest& request) {
    std::string uid, picture;
    // A later part with the same name replaces an earlier one.
    for (const auto& part : request.parts) {
        if (part.name == "uid") uid = part.data;
        if (part.name == "icon") picture = part.data;
    }
    std::lock_guard lock(mutex_);
    auto it = members_.find(uid);
    // The bytes must decode as an image before they are stored. They are stored as sent, not
    // re-encoded.
    if (it == members_.end() || picture.empty() || !kit::Image::decode(picture)) return xml("1001");
    it->second.picture = picture;
    return xml("0000", {{"icon", "/0/" + uid + "_64.jpg"}});
}

Reply AccountService::sendMessage(const Query& form) {
    std::lock_guard lock(mutex_);
    // Sender and receiver must both be members and the text non-empty. The title may be empty.
    if (!members_.count(form.get("uid")) || !members_.count(form.get("to")) || form.get("msg").empty())
        return xml("1001");
    messages_.push_back({form.get("uid"), form.get("to"), form.get("title"), form.get("msg")});
    return xml("0000");
}

std::vector<AccountService::Member> AccountService::members() const {
    std::lock_guard lock(mutex_);
    std::vector<Member> out;
    // Map order, which sorts numbers as strings. With six-digit numbers this is also numeric
    // order.
    for (const auto& [uid, m] : members_) out.push_back(m);
    return out;
}

std::vector<std::pair<std::string, std::string>> AccountService::follows() const {
    std::lock_guard lock(mutex_);
    // Set order: by follower, then by followed.
    return {follows_.begin(), follows_.end()};
}

Reply AccountService::icon(const std::string& path) const {
    // "/0/<uid>_64.jpg": digits only, so the name can never reach anything but the table.
    const std::string name = path.substr(3);
    const auto cut = name.find("_64.jpg");
    // For "/0/100001_64.jpg", name is "100001_64.jpg" and cut is 6, and 6 + 7 equals its 13
    // characters. An empty number or any text after the suffix gives 404.
    if (cut == std::string::npos || cut == 0 || cut + 7 != name.size()) return Reply{404, "text/plain", "no such picture"};
    const std::string uid = name.substr(0, cut);
    if (uid.find_first_not_of("0123456789") != std::string::npos) return Reply{404, "text/plain", "no such picture"};
    std::lock_guard lock(mutex_);
    auto it = members_.find(uid);
    if (it == members_.end()) return Reply{404, "text/plain", "no such picture"};
    // An uploaded picture is served as stored. Without one, portraitJpeg draws a 64-pixel picture
    // for the number.
    return Reply{200, "image/jpeg", it->second.picture.empty() ? portraitJpeg(64, uid) : it->second.picture};
}

}  // namespace razoz::devserver
