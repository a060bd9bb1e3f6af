// Replies from outside read as whole documents through ShellXml: the document helper itself and
// every reader on it that takes a reply's bytes. Whatever a reply declares, what comes out of
// it is bounded by a small multiple of its size.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/accounts/model/User.h"
#include "Classes/base/ShellXml.h"
#include "Classes/community/ThemeActivityModel.h"
#include "Classes/community/ThemeActivityViewController.h"
#include "Classes/community/model/BlogListReader.h"
#include "Classes/posting/FriendSources.h"
#include "Classes/posting/model/HotTopics.h"
#include "Classes/posting/model/SendStateEngine.h"
#include "Classes/restaurant/FashionFoodViewController.h"
#include "Classes/restaurant/SearNearFoodStoreViewController.h"
#include "Classes/restaurant/model/SearchReplies.h"
#include "Classes/shell/AppUpdateManager.h"
#include "Classes/shell/FrontPageBanner.h"
#include "Classes/shell/model/VexaRecommand.h"
#include "kit/foundation/Value.h"
#include "tests/fuzz/FuzzTargets.h"

namespace razoz::fuzz {

namespace {

// The text one reader hands out of one reply: well above what any reply without declarations
// can give (its own text, a few fields copied twice), far below what expanding entities does.
size_t bound(size_t replySize) { return 64 * replySize + (4u << 20); }

// Adds up the bytes a reader hands out: an empty optional counts 0, a Value counts its JSON
// length, and a map counts each key and value length.
struct Tally {
    size_t bytes = 0;
    void add(const std::string& s) { bytes += s.size(); }
    void add(const std::optional<std::string>& s) { bytes += s ? s->size() : 0; }
    void add(const kit::Value& v) { bytes += v.toJson().size(); }
    void add(const std::map<std::string, std::string>& m) {
        for (const auto& [k, v] : m) bytes += k.size() + v.size();
    }
    // The fold calls the matching add overload on each argument in order, so fields of mixed types
    // can be tallied in one call; a type with no overload does not compile.
    template <class... T>
    void all(const T&... values) {
        (add(values), ...);
    }
};

// Fails the named check when the total exceeds bound(size); a 1000-byte reply may give 64 * 1000 +
// 4 MiB = 4,258,304 bytes.
void bounded(const Tally& tally, size_t size, const char* what) { check(tally.bytes <= bound(size), what); }

// Every element's text and attributes, and every content node's text through the tree.
Tally walk(const ShellXml& doc) {
    Tally t;
    // Every element found by the XPath query counts its text and attributes; the tree walk below
    // counts content text again, and the bound leaves room for both.
    for (const auto& e : doc.select("//*")) {
        t.add(e.text);
        t.add(e.attributes);
    }
    // A depth-first walk from the root on an explicit stack, so a deeply nested reply cannot
    // exhaust the call stack.
    std::vector<ShellXmlNode> stack{doc.root()};
    // At most 100000 nodes are popped, so a huge tree ends the walk early; nodes past the cap are
    // left uncounted.
    for (size_t steps = 0; !stack.empty() && steps < 100000; ++steps) {
        const ShellXmlNode node = stack.back();
        stack.pop_back();
        t.add(node.text());
        for (const auto& child : node.contentChildren()) stack.push_back(child);
    }
    return t;
}

}  // namespace

int xmlReplies(const uint8_t* data, size_t size) {
    quietLog();
    quietXml();
    const std::string body(reinterpret_cast<const char*>(data), size);

    // Each body is parsed twice, keeping and then dropping blank text nodes; a body that does not
    // parse is skipped for that pass.
    for (bool dropBlankText : {false, true})
        if (auto doc = ShellXml::parse(body, {.dropBlankText = dropBlankText}))
            bounded(walk(*doc), size, "the text read out of a document is bounded");

    {
        std::vector<MiniBlogPtr> posts;
        int total = 0;
        Tally t;
        // Posts are counted only when the parser returns 0, each by the size of what
        // encodeWithCoder gives back.
        if (BlogListReader::parseBlogList(body, posts, total) == 0)
            for (const auto& p : posts) t.add(p->encodeWithCoder());
        bounded(t, size, "a post list is bounded");
    }
    {
        std::vector<std::shared_ptr<ThemeActivityModel>> topics;
        int total = 0;
        Tally t;
        // The return value is ignored: whatever topics the parser filled are counted.
        ThemeActivityViewController::parseTopicXml(body, topics, total);
        for (const auto& m : topics)
            t.all(m->resID, m->resName, m->topicId, m->title, m->content, m->endTime, m->join, m->click, m->imageUrl,
                  m->keyword);
        bounded(t, size, "a community topic list is bounded");
    }
    {
        std::vector<FashionShopPtr> shops;
        int total = 0;
        Tally t;
        FashionFoodViewController::parseFashionXml(body, shops, total);
        for (const auto& s : shops) t.all(s->fashId, s->title, s->imgUrl, s->discription, s->returnUrl);
        bounded(t, size, "a featured topic list is bounded");
    }
    {
        Tally t;
        for (const auto& topic : HotTopics::parse(body).topics) t.all(topic.keyword, topic.detail);
        bounded(t, size, "a hot topic list is bounded");
    }
    {
        Tally t;
        if (auto friends = VexaFriendShip::parseFollowList(200, body))
            for (const auto& f : *friends) t.all(f.id, f.screen_name, f.profile_image_url);
        bounded(t, size, "a follow list is bounded");
    }
    {
        Tally t;
        // Both paths are read from the same body, and their restaurants go into one tally, which
        // is why the bound is taken over twice the size.
        for (const char* path : {"/*/restaurant", "//xml/restaurant"})
            if (auto reply = SearNearFoodStoreViewController::readReply(body, path))
                for (const auto& r : reply->restaurants) t.add(r->encodeWithCoder());
        bounded(t, size * 2, "a nearby or search reply is bounded");
    }
    {
        Tally t;
        // Hot information and suggestions come from the same body and share one tally, checked
        // against twice the size.
        for (const auto& group : SearchReplies::readHotInfo(body).groups)
            for (const auto& item : group) t.all(item.key, item.name);
        for (const auto& title : SearchReplies::readSuggestions(body).titles) t.add(title);
        bounded(t, size * 2, "hot information and suggestions are bounded");
    }
    {
        User user;
        Tally t;
        // The profile's fields are counted only when the read succeeds.
        if (UserInfoXml::read(body, user))
            t.all(user.userid, user.name, user.icon, user.login_name, user.sex, user.age, user.city, user.location,
                  user.signature, user.total_blog, user.total_state, user.following, user.followed, user.is_followed,
                  user.rt_num, user.food_credit, user.use_credit, user.medal_cnt, user.checkin_cnt, user.grade_cnt,
                  user.food_level, user.exchange, user.total_food_blog);
        bounded(t, size, "a member's profile is bounded");
    }
    {
        Tally t;
        if (auto offer = AppUpdateManager::parseUpdateReply(body)) t.all(offer->version, offer->appUrl, offer->detail);
        std::string blogId;
        // The post's id is counted only when the reply is accepted.
        if (SendStateEngine::isAccepted(200, body, &blogId)) t.add(blogId);
        bounded(t, size, "an update offer and a post's id are bounded");
    }
    {
        Tally t;
        if (auto entries = VexaRecommand::parseList(body, "1"))
            for (const auto& e : *entries) t.add(e);
        std::string tracking;
        if (auto entries = FrontPageBanner::parseList(body, &tracking))
            for (const auto& e : *entries) t.add(e);
        // Counted whatever either call left in it, even when the list parse fails.
        t.add(tracking);
        bounded(t, size * 2, "recommended apps and campaigns are bounded");
    }
    // Always 0: every failure is reported through check.
    return 0;
}

}  // namespace razoz::fuzz

#ifdef RAZOZ_FUZZ_ENTRY
// Built only with RAZOZ_FUZZ_ENTRY defined, handing the input straight to xmlReplies.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return razoz::fuzz::xmlReplies(data, size); }
#endif
