/*
 * Answers two GET endpoints behind the posting screens: a topic list built from a hard-coded
 * table, and a paged follow list. The follow list is drawn once from a splitmix64 stream seeded
 * from kSeed, so every run produces the same kFollowedMembers ids and names, and each avatar URL
 * points at the request host. postingScreensReply picks the endpoint by exact path and parses the
 * query only for the follow list.
 */
#include "tools/devserver/PostingScreensService.h"

#include <cstdint>
#include <vector>


namespace razoz::devserver {

namespace {

// The demo data's seed and splitmix64, so the members are the same on every machine.
constexpr std::uint64_t kSeed = 0x52617a6f7a446d6full;

std::uint64_t nextRandom(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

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

struct Member {
    std::string id, name;
};

// The members a demo member follows: names of a family name and one or two given characters.
const std::vector<Member>& followedMembers() {
    static const std::vector<Member> members = [] {
        static const char* family[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "Amy", "Leo"};
        static const char* given[] = {"小吃", "美味", "甜心", "阿福", "大厨", "馋猫", "饭团", "果子", "米粒", "面包"};
        std::vector<Member> out;
        // XORing the seed gives this list a stream of its own, separate from other draws from
        // kSeed.
        std::uint64_t state = kSeed ^ 0x666f6c6c6f77ull;  // the follow list's own stream
        for (size_t i = 0; i < kFollowedMembers; ++i) {
            // Two draws per member, family name then given name, so the draw order fixes every
            // name; names may repeat, but ids never do.
            const auto f = nextRandom(state) % (sizeof family / sizeof *family);
            const auto g = nextRandom(state) % (sizeof given / sizeof *given);
            // Ids are assigned in order from 800100 to 800139.
            out.push_back({std::to_string(800100 + i), std::string(family[f]) + given[g]});
        }
        return out;
    }();
    return members;
}

size_t number(const Query& q, const char* name, size_t fallback) {
    const std::string v = q.get(name);
    // Empty, non-digit or over-six-digit values give the fallback, which keeps std::stoul in
    // range; there is no cap, so a large start just lists no users.
    if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos || v.size() > 6) return fallback;
    return static_cast<size_t>(std::stoul(v));
}

Reply xml(std::string body) { return Reply{200, "text/xml; charset=utf-8", std::move(body)}; }

Reply topicList() {
    static const std::pair<const char*, const char*> kTopics[] = {
        {"春天的第一口鲜", "晒出你吃到的时令菜"},    {"深夜食堂", "夜宵也要好好吃"},
        {"家常菜大赛", "你家的招牌菜是什么"},       {"人气甜品", "甜到心里的那一口"},
        {"街头小吃地图", "藏在巷子里的好味道"},     {"周末早午餐", "慢慢吃一顿"},
        {"火锅季", "红汤还是清汤"},                 {"一人食", "一个人也要吃好"},
    };
    std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><xml><result>0000</result><topic>";
    for (auto& [keyword, intro] : kTopics)
        body += "<item intro=\"" + escapeXml(intro) + "\">" + escapeXml(keyword) + "</item>";
    return xml(body + "</topic></xml>");
}

Reply followList(const Query& q, const std::string& host) {
    // A missing uid gets result 1001; every non-empty uid gets the same list.
    if (q.get("uid").empty()) return xml("<xml><result>1001</result></xml>");
    const auto& members = followedMembers();
    const size_t start = number(q, "s", 0);
    const size_t count = number(q, "l", 10);
    std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><xml><result>0000</result><total>" +
                       std::to_string(members.size()) + "</total>";
    for (size_t i = start; i < members.size() && i < start + count; ++i) {
        const Member& m = members[i];
        body += "<user><user-id>" + m.id + "</user-id><user-name>" + escapeXml(m.name) +
                "</user-name><user-icon>http://" + escapeXml(host) + "/demo/avatars/vexa_" + m.id +
                ".png</user-icon></user>";
    }
    return xml(body + "</xml>");
}

}  // namespace

std::optional<Reply> postingScreensReply(std::string_view target, const std::string& host) {
    const size_t q = target.find('?');
    const std::string_view path = target.substr(0, q);
    if (path == kTopicListPath) return topicList();
    if (path != kFollowListPath) return std::nullopt;
    auto query = Query::parse(q == std::string_view::npos ? std::string_view() : target.substr(q + 1),
                              kit::url::Encoding::Utf8);
    if (!query) return Reply{400, "text/plain; charset=utf-8", "bad query\n"};
    return followList(*query, host);
}

}  // namespace razoz::devserver
