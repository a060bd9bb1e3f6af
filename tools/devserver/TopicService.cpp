/*
 * Builds the featured topics once, in the constructor, from its own copy of the demo data and a
 * generator with a fixed seed, and then answers read-only requests from that list. get() splits
 * the target; it serves topic pictures by parsing their file names, and it sends the other paths,
 * after parsing the query, to list, content or related. These three page through their results
 * with the s (start) and l (length) query values and wrap the elements in an XML document that
 * begins with a result code and the total. Topic pictures are drawn again on every request;
 * nothing caches them.
 */
#include "tools/devserver/TopicService.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <random>

#include "tools/devserver/DemoPictures.h"
#include "tools/devserver/DetailService.h"
#include "tools/resgen/artwork.h"

namespace razoz::devserver {
namespace {

constexpr unsigned kSeed = 20130301;  // the demo data's own fixed seed, so topics never change
// Each district with at least two restaurants gets this many topics.
constexpr size_t kTopicsPerPlace = 3;

// Escapes only &, < and >; quotes pass through, which holds for text placed between tags as
// element() does.
std::string escapeXml(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string element(std::string_view name, std::string_view text) {
    return "<" + std::string(name) + ">" + escapeXml(text) + "</" + std::string(name) + ">";
}

Reply document(const std::string& children) {
    Reply r;
    r.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xml>\n" + children + "</xml>\n";
    return r;
}

// Accepts only a whole decimal number up to 1000; "12" gives 12, while "", "12x", "-1" and "2000"
// give the fallback. The cap keeps s + l in the paging loops small.
size_t count(const std::string& text, size_t fallback) {
    size_t n = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || p != text.data() + text.size() || n > 1000) return fallback;
    return n;
}

std::string pictureUrl(const std::string& host, const std::string& name) {
    return "http://" + host + TopicService::kPictures + name;
}

const char* const kThemes[] = {"人气之选", "周末聚餐", "老字号", "约会好去处", "深夜食堂", "家庭聚会"};
const char* const kLines[] = {"环境雅致，菜品精致，服务周到。", "招牌菜口味地道，回头客很多。",
                              "价格实惠，分量十足，适合朋友小聚。", "食材新鲜，做法讲究，值得一试。",
                              "店面不大，却总是座无虚席。"};

}  // namespace

TopicService::TopicService(const DemoData& data) : data_(data) {
    std::mt19937 rng(kSeed);
    std::map<std::string, std::string> names;
    // Maps city and district keys to their names, so topic titles can use the place's name.
    for (const auto& c : data_.cities) names[c.key] = c.name;
    for (const auto& d : data_.districts) names[d.key] = d.name;
    // Restaurants by district (the first 12 digits of their place), in data order.
    std::map<std::string, std::vector<size_t>> byDistrict;
    std::vector<std::string> order;
    for (size_t i = 0; i < data_.restaurants.size(); ++i) {
        const auto& r = data_.restaurants[i];
        // A key shorter than 12 characters is used whole; restaurants with an empty key are left
        // out of every topic.
        const std::string key = r.placeKey.size() >= 12 ? r.placeKey.substr(0, 12) : r.placeKey;
        if (key.empty()) continue;
        // order records each district's first appearance, so topic ids follow the data's order
        // rather than the map's key order.
        if (!byDistrict.count(key)) order.push_back(key);
        byDistrict[key].push_back(i);
    }
    int next = 1;
    for (const auto& key : order) {
        const auto& pool = byDistrict[key];
        if (pool.size() < 2) continue;
        // Every rng() call advances the shared generator in a fixed sequence (theme, count, start,
        // then one line per item); adding or reordering a call changes every later topic.
        for (size_t t = 0; t < kTopicsPerPlace; ++t) {
            DemoTopic topic;
            topic.id = std::to_string(next++);
            // Without a city or district name for the key, the first restaurant's area is used.
            const std::string place = names.count(key) ? names[key] : data_.restaurants[pool[0]].area;
            topic.title = place + "·" + kThemes[rng() % std::size(kThemes)];
            topic.placeKey = key;
            // n is 2 to 6, capped at the pool size: for a pool of 4 and rng() % 5 == 4, n = min(4,
            // 6) = 4.
            const size_t n = std::min<size_t>(pool.size(), 2 + rng() % 5);
            const size_t start = rng() % pool.size();
            // A run of n restaurants from start that wraps around the pool; because n never
            // exceeds the pool size, no restaurant repeats.
            for (size_t k = 0; k < n; ++k) topic.restaurants.push_back(pool[(start + k) % pool.size()]);
            // The cuisine is cleared as soon as any chosen restaurant differs from the first.
            topic.cuisineId = data_.restaurants[topic.restaurants[0]].cuisineId;
            for (size_t idx : topic.restaurants) {
                if (data_.restaurants[idx].cuisineId != topic.cuisineId) topic.cuisineId.clear();
            }
            topic.description = "编辑精选" + place + "的" + std::to_string(n) + "家餐厅。";
            for (size_t k = 0; k < topic.restaurants.size(); ++k) {
                const auto& r = data_.restaurants[topic.restaurants[k]];
                // These names match the "item_<topic>_<n>.jpg" form that get() parses back.
                topic.items.push_back({"item_" + topic.id + "_" + std::to_string(k) + ".jpg",
                                       r.title + "：" + kLines[rng() % std::size(kLines)]});
            }
            topics_.push_back(std::move(topic));
        }
    }
}

// Linear search; an empty or unknown id gives nullptr.
const DemoTopic* TopicService::find(const std::string& id) const {
    for (const auto& t : topics_) {
        if (t.id == id) return &t;
    }
    return nullptr;
}

std::optional<Reply> TopicService::get(std::string_view target, const std::string& host) const {
    const size_t mark = target.find('?');
    const std::string path(target.substr(0, mark));
    const std::string raw(mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1));
    // rfind with position 0 is a prefix test.
    if (path.rfind(kPictures, 0) == 0) {
        const std::string name = path.substr(std::string_view(kPictures).size());
        const bool top = name.rfind("top_", 0) == 0, item = name.rfind("item_", 0) == 0;
        if ((!top && !item) || name.size() < 5 || name.substr(name.size() - 4) != ".jpg") return std::nullopt;
        // "top_<topic>.jpg" and "item_<topic>_<n>.jpg": the topic's cover and its restaurants.
        const std::string rest = name.substr(top ? 4 : 5, name.size() - 4 - (top ? 4 : 5));
        // rest is the text between the prefix and ".jpg": "item_3_1.jpg" gives "3_1" and
        // "top_3.jpg" gives "3"; the topic id is the part before the first '_'.
        const DemoTopic* topic = find(rest.substr(0, rest.find('_')));
        if (!topic) return std::nullopt;
        Reply r;
        r.contentType = "image/jpeg";
        if (top) {
            // Recovers the theme from the title's ending, which the constructor appended; 0 is
            // kept if none matches.
            size_t theme = 0;
            for (size_t i = 0; i < std::size(kThemes); ++i)
                if (topic->title.size() >= std::strlen(kThemes[i]) &&
                    topic->title.compare(topic->title.size() - std::strlen(kThemes[i]), std::string::npos, kThemes[i]) == 0)
                    theme = i;
            // The themes are in the order of the scenes.
            r.body = paintJpeg(640, 480, [&](cairo_t* cr) {
                return resgen::drawTopicCover(cr, 640, 480, resgen::TopicScene(theme), pictureSeed(name));
            });
        } else {
            const size_t cut = rest.find('_');
            const std::string n = cut == std::string::npos ? std::string() : rest.substr(cut + 1);
            // The index must be one to three digits; anything else becomes items.size(), which the
            // next check rejects. "item_3_12.jpg" gives 12.
            const size_t k = n.empty() || n.size() > 3 || n.find_first_not_of("0123456789") != std::string::npos
                                 ? topic->items.size()
                                 : size_t(std::stoul(n));
            if (k >= topic->restaurants.size()) return std::nullopt;
            // The restaurant's own first photo, so the topic and the restaurant page agree.
            const size_t index = topic->restaurants[k];
            r.body = mealJpeg(300, 200, "dish/" + data_.restaurants[index].id + "_0.jpg", DetailService::photoDish(index, 0));
        }
        // An empty body means the drawing failed, so the reply is 500 instead of an empty image.
        if (r.body.empty()) return Reply{500, "text/plain; charset=utf-8", "cannot draw\n"};
        return r;
    }
    // Other paths return nothing before the query is parsed, so a query this service cannot parse
    // is rejected with 400 only on its own endpoints.
    if (path != kList && path != kContent && path != kRelated) return std::nullopt;
    auto q = Query::parse(raw, kit::url::Encoding::Utf8);
    if (!q) {
        Reply bad;
        bad.status = 400;
        bad.contentType = "text/plain; charset=utf-8";
        bad.body = "bad query\n";
        return bad;
    }
    if (path == kList) return list(*q, host);
    if (path == kContent) return content(*q, host);
    return related(*q);
}

Reply TopicService::list(const Query& q, const std::string& host) const {
    const std::string cd = q.get("cd"), dish = q.get("dish");
    std::vector<const DemoTopic*> found;
    for (const auto& t : topics_) {
        // A city or district key selects the topics under it; an area key the topics of its district.
        const bool place = cd.empty() || t.placeKey.rfind(cd, 0) == 0 || cd.rfind(t.placeKey, 0) == 0;
        if (place && (dish.empty() || t.cuisineId == dish)) found.push_back(&t);
    }
    // By default pages start at 0 and hold 6 topics; s=6 with l=6 gives the 7th to the 12th. total
    // counts every match, not only the page.
    const size_t s = count(q.get("s"), 0), l = count(q.get("l"), 6);
    std::string out = element("result", "0000") + "\n" + element("total", std::to_string(found.size())) + "\n";
    for (size_t i = s; i < found.size() && i < s + l; ++i) {
        const DemoTopic& t = *found[i];
        out += "<topic>" + element("id", t.id) + element("title", t.title) +
               element("top-image", pictureUrl(host, "top_" + t.id + ".jpg")) + element("discription", t.description) +
               element("return-url", "http://" + host + "/demo/web/topic_" + t.id + ".html") + "</topic>\n";
    }
    return document(out);
}

Reply TopicService::content(const Query& q, const std::string& host) const {
    const DemoTopic* t = find(q.get("tid"));
    // An unknown tid still gets a normal reply, with result 404 and total 0 inside it.
    if (!t) return document(element("result", "404") + "\n" + element("total", "0") + "\n");
    // A page of items defaults to 3.
    const size_t s = count(q.get("s"), 0), l = count(q.get("l"), 3);
    std::string out = element("result", "0000") + "\n" + element("total", std::to_string(t->items.size())) + "\n" +
                      element("title", t->title) + "\n";
    for (size_t i = s; i < t->items.size() && i < s + l; ++i) {
        out += "<item>" + element("image", pictureUrl(host, t->items[i].picture)) +
               element("content", t->items[i].content) + "</item>\n";
    }
    return document(out);
}

Reply TopicService::related(const Query& q) const {
    const DemoTopic* t = find(q.get("tid"));
    if (!t) return document(element("result", "404") + "\n" + element("total", "0") + "\n");
    // A page of restaurants defaults to 10.
    const size_t s = count(q.get("s"), 0), l = count(q.get("l"), 10);
    std::string out = element("result", "0000") + "\n" + element("total", std::to_string(t->restaurants.size())) + "\n";
    for (size_t i = s; i < t->restaurants.size() && i < s + l; ++i) {
        const DemoRestaurant& r = data_.restaurants[t->restaurants[i]];
        out += "<restaurant>";
        // Each field is read through the member pointer that restaurantFields() lists, under that
        // entry's element name.
        for (const auto& f : restaurantFields()) out += element(f.element, r.*f.member);
        out += "</restaurant>\n";
    }
    return document(out);
}

}  // namespace razoz::devserver
