/*
 * Builds a demo community feed from the demo data, saves and loads it as JSON, and serves it as
 * XML lists and drawn JPEG pictures. generateDemoFeed makes the topics and 24 posts per city from
 * RNGs seeded by fixed names. FeedService::posts() merges the PostingService's own posts with that
 * feed on every call and hides ids that remove() has deleted. get() sends a path either to
 * picture() or to one handler; list handlers filter posts() and pass the result to page(), which
 * cuts a slice and renders each post through stateOf(). mutex_ guards both deleted_ and the drawn_
 * picture cache.
 */
#include "tools/devserver/FeedService.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Files.h"
#include "kit/graphics/Image.h"
#include "tools/devserver/DemoPictures.h"
#include "tools/devserver/DemoRandom.h"
#include "tools/devserver/PostingService.h"
#include "tools/resgen/artwork.h"

namespace razoz::devserver {

namespace {

using Json = nlohmann::json;

// A demo author: the id and the display name copied into a generated post's userId and userName.
struct Member {
    const char* id;
    const char* name;
};
constexpr Member kMembers[] = {{"3000001", "吃货小王"}, {"3000002", "面条控"},   {"3000003", "甜甜圈"},
                               {"3000004", "老饕阿明"}, {"3000005", "辣妹子"},   {"3000006", "周末觅食"},
                               {"3000007", "早起的鸟"}, {"3000008", "胖达"}};

// The keyword is matched as "#keyword#" in post content by stateOf and search. A topic's id is 900
// plus its index here, both in generateDemoFeed and in stateOf, so reordering this table renumbers
// every topic.
struct Topic {
    const char* keyword;
    const char* title;
    const char* content;
};
constexpr Topic kTopics[] = {
    {"火锅", "冬日火锅大搜罗", "晒出你最爱的那一锅，麻辣、清汤还是鸳鸯？"},
    {"早餐", "城市早餐地图", "一座城市的性格藏在它的早餐里。"},
    {"甜品", "甜品控集合", "下午三点，来一份甜品吧。"},
    {"面", "一碗好面", "汤头、面条、浇头，缺一不可。"},
    {"小龙虾", "小龙虾季", "十三香还是蒜蓉？"},
    {"周末聚餐", "周末去哪吃", "和朋友们的周末聚餐，推荐给大家。"},
    {"家常菜", "妈妈的味道", "最难忘的还是家常菜。"},
    {"烧烤", "深夜烧烤", "夜宵的灵魂。"},
    {"咖啡", "一杯咖啡的时间", "安静的咖啡馆，适合发呆。"},
    {"素食", "轻食素食", "吃得清淡一点也很好。"},
    {"海鲜", "海鲜大餐", "新鲜才是硬道理。"},
    {"老字号", "寻访老字号", "几十年的老店，味道还在。"},
};

// One of these is picked as the body of each generated post.
constexpr const char* kSentences[] = {
    "今天和朋友来吃，味道真不错。", "排了半小时队，值得！", "环境一般，但是菜量很足。",
    "服务员很热情，下次还来。",     "这家的招牌菜一定要点。", "价格实惠，适合学生党。",
    "有点咸了，不过整体还行。",     "拍照很好看，味道也在线。", "第二次来了，依旧好吃。",
};

// Pages that some posts link to under /demo/web/.
constexpr const char* kWebPages[] = {"spring-menu.html", "noodle-guide.html", "event.html"};

struct PictureSize {
    int width, height;
};
// The picture sizes a generated post may carry. The pic/ address names the size, and picture()
// draws only that size.
constexpr PictureSize kSizes[] = {{640, 480}, {480, 640}, {640, 640}, {200, 150}, {320, 240}, {960, 540}};

// Escapes the characters that would break element text or a double-quoted attribute. Single quotes
// pass through, so values go only into text or double-quoted attributes.
std::string escapeXml(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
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

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // Counts years from March, so a leap day is the last day of its year; January and February
    // belong to the previous year.
    y -= m <= 2;
    // Floor division by 400, so negative years fall into the right 400-year era.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: (153*mp+2)/5 sums the 31/30-day month pattern, e.g. March gives
    // 0 and April gives 31.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Check: 1970-01-01 gives y=1969, era=4, yoe=369, doy=306, doe=135080, and 4*146097+135080
    // equals the constant, so the result is 0.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// "yyyy-MM-dd HH:mm:ss" read in Shanghai (UTC+8) as seconds since 1970.
std::optional<long long> shanghaiSeconds(const std::string& date) {
    int y, mo, d, h, mi, s;
    char tail;
    // The %c catches anything after the seconds: trailing text makes sscanf return 7, and the date
    // is rejected.
    if (std::sscanf(date.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) return std::nullopt;
    // Months must be 1..12, days at most 31, and the hour, minute and second within a day; a
    // second of 60 is let through.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60) return std::nullopt;
    // Shanghai is UTC+8, so 8 hours come off: "1970-01-01 08:00:00" gives 0.
    return daysFromCivil(y, unsigned(mo), unsigned(d)) * 86400 + h * 3600 + mi * 60 + s - 8 * 3600;
}

std::string shanghaiDate(long long seconds) {
    // Shifts to local time, then floor-divides so instants before the local epoch day get the
    // previous day and a non-negative remainder: local -1 gives days -1 and rem 86399, i.e.
    // 23:59:59.
    long long local = seconds + 8 * 3600;
    long long days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    const long long rem = local - days * 86400;
    // Moves the day count onto the March-based era calendar, inverting daysFromCivil.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    // Year of the era, after taking out the leap days accumulated so far.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month index from March (0..11); the next lines turn it back into a civil day and a month of
    // 1..12.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February count toward the following civil year, undoing the March start.
    const long long y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02d:%02d:%02d", y, m, d, int(rem / 3600), int(rem / 60 % 60),
                  int(rem % 60));
    return buf;
}

// A whole number in the text, else the fallback; never negative.
long long count(const std::string& text, long long fallback, long long most) {
    // Only plain digits pass, so signs and blanks fall back and the result is never negative. At
    // most 15 digits keeps atoll in range. Example: "25" with most 20 gives 20, and "-3" gives the
    // fallback.
    if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos) return fallback;
    return std::min(std::atoll(text.c_str()), most);
}

// The whole text must parse as a number with magnitude at most limit. NaN fails the negated
// comparison, so it is rejected along with infinity.
std::optional<double> number(const std::string& text, double limit) {
    if (text.empty() || text.size() > 32) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !(std::fabs(v) <= limit)) return std::nullopt;
    return v;
}

// Great-circle distance in metres on a sphere of 6371 km (haversine). The min() keeps asin's
// argument at most 1 when rounding pushes a above it.
double metres(double lat1, double lng1, double lat2, double lng2) {
    constexpr double r = 6371000, rad = M_PI / 180;
    const double dlat = (lat2 - lat1) * rad, dlng = (lng2 - lng1) * rad;
    const double a = std::sin(dlat / 2) * std::sin(dlat / 2) +
                     std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dlng / 2) * std::sin(dlng / 2);
    return 2 * r * std::asin(std::sqrt(std::min(1.0, a)));
}

// A reply carrying only the body; the status and content type stay at Reply's defaults.
Reply xml(std::string body) {
    Reply r;
    r.body = std::move(body);
    return r;
}

// A reply with only a result code, used by vote and remove.
Reply result(const char* code) { return xml(std::string("<xml><result>") + code + "</result></xml>"); }

// Six decimals, the form used for gps values in replies.
std::string fixed6(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

std::string replaceAll(std::string s, std::string_view from, const std::string& to) {
    // Each search resumes after the inserted text, so a replacement that contains `from` is not
    // replaced again.
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
    return s;
}

// One post, made from a city's restaurants and the stream of its city.
DemoPost makePost(DemoRandom& rng, int serial, const std::vector<const DemoRestaurant*>& places, const DemoCity& city,
                  long long when, bool gif) {
    // Every random choice below is drawn from rng in a fixed order. Adding or reordering a draw
    // changes every later post of the same city.
    DemoPost p;
    // Generated ids start at 10001 and image ids at 500001.
    p.id = std::to_string(10000 + serial);
    const Member& m = kMembers[rng.below(std::size(kMembers))];
    p.userId = m.id;
    p.userName = m.name;
    p.city = city.key;
    p.date = shanghaiDate(when);
    p.imageId = std::to_string(500000 + serial);
    p.voteCnt = std::to_string(rng.range(0, 40));
    p.replyNum = std::to_string(rng.range(0, 12));
    p.sendBy = rng.chance(70) ? "iphone" : "android";
    std::string text = kSentences[rng.below(std::size(kSentences))];
    const DemoRestaurant* place = places.empty() ? nullptr : places[rng.below(places.size())];
    if (place && rng.chance(70)) {
        p.restaurantId = place->id;
        // {host} stays literal in the stored content; stateOf replaces it with the request's host.
        text = "在<a href=\"http://{host}/demo/restaurant/" + place->id + "\" title=\"" + escapeXml(place->title) +
               "\" para=\"" + place->id + "\" type=\"63\">" + escapeXml(place->title) + "</a>，" + text;
    }
    // Zero to two topic marks; the same keyword may be drawn twice.
    for (int marks = rng.range(0, 2); marks > 0; --marks) text += "#" + std::string(kTopics[rng.below(std::size(kTopics))].keyword) + "#";
    if (rng.chance(15)) {
        const char* work = kDemoWorkIds[rng.below(std::size(kDemoWorkIds))];
        text += "我的作品<a href=\"http://{host}/demo/works/" + std::string(work) + "\" title=\"作品\" para=\"" + work +
                "\" type=\"3\">作品</a>";
    }
    if (rng.chance(15)) text += " 详情见 http://{host}/demo/web/" + std::string(kWebPages[rng.below(std::size(kWebPages))]);
    p.content = text;
    // A GIF post always gets a picture size, so it always has a picture; other posts get one 75%
    // of the time.
    if (gif || rng.chance(75)) {
        const PictureSize s = kSizes[rng.below(std::size(kSizes))];
        p.pictureWidth = s.width;
        p.pictureHeight = s.height;
    }
    p.gif = gif;
    // The restaurant's own position if it has both coordinates, otherwise the city's position
    // moved by up to ±0.005 degrees.
    if (place && place->latitude && place->longitude) {
        p.latitude = place->latitude;
        p.longitude = place->longitude;
    } else if (city.latitude && city.longitude) {
        p.latitude = *city.latitude + (double(rng.range(-500, 500)) / 1e5);
        p.longitude = *city.longitude + (double(rng.range(-500, 500)) / 1e5);
    }
    return p;
}

// A topic's cover: the scene or the dish its keyword is about.
std::string topicJpeg(int side, const std::string& keyword, const std::string& id) {
    using resgen::TopicScene;
    // Maps each kTopics keyword to a dish kind or to a scene. A keyword not listed keeps the dish
    // chosen from the seed.
    const struct {
        const char* keyword;
        int dish;  // -1: a scene
        TopicScene scene;
    } kinds[] = {{"火锅", 6, {}},  {"早餐", 8, {}},         {"甜品", 3, {}},  {"面", 0, {}},
                 {"小龙虾", 10, {}}, {"周末聚餐", -1, TopicScene::Weekend}, {"家常菜", -1, TopicScene::Family},
                 {"烧烤", 5, {}},  {"咖啡", -1, TopicScene::Coffee}, {"素食", 1, {}},  {"海鲜", 9, {}},
                 {"老字号", -1, TopicScene::OldShop}};
    // Seeded by the topic id, so a topic's cover is the same on every draw.
    const uint32_t seed = pictureSeed("topic/" + id);
    int dish = int(seed % resgen::kDishKinds);
    std::optional<TopicScene> scene;
    // There is no break, so the last matching entry wins; the keywords listed are distinct.
    for (const auto& k : kinds)
        if (keyword == k.keyword) {
            dish = k.dish;
            if (dish < 0) scene = k.scene;
        }
    return paintJpeg(side, side, [&](cairo_t* cr) {
        // A scene returns drawTopicCover's success to paintJpeg; a meal photo always reports
        // success.
        if (scene) return resgen::drawTopicCover(cr, side, side, *scene, seed);
        resgen::drawMealPhoto(cr, side, side, dish, seed);
        return true;
    });
}

// These keys must match the ones feedFromJson reads. lat and long are written only when both are
// present.
Json toJson(const DemoPost& p) {
    Json j = {{"id", p.id},           {"user", p.userId},         {"name", p.userName}, {"content", p.content},
              {"date", p.date},       {"city", p.city},           {"restaurant", p.restaurantId},
              {"imageId", p.imageId}, {"votes", p.voteCnt},       {"replies", p.replyNum},
              {"sendBy", p.sendBy},   {"width", p.pictureWidth},  {"height", p.pictureHeight}, {"gif", p.gif}};
    if (p.latitude && p.longitude) {
        j["lat"] = *p.latitude;
        j["long"] = *p.longitude;
    }
    return j;
}

}  // namespace

// ---- the demo posts

DemoFeed generateDemoFeed(const DemoData& data) {
    // The output depends only on data: every RNG is seeded from a fixed name, not from the clock.
    DemoFeed feed;
    DemoRandom topicRng(demoSeedOf("topics"));
    for (size_t i = 0; i < std::size(kTopics); ++i) {
        DemoFeedTopic t;
        // Ids 900 and up, the same numbering stateOf derives from kTopics.
        t.id = std::to_string(900 + i);
        t.keyword = kTopics[i].keyword;
        t.title = kTopics[i].title;
        t.content = kTopics[i].content;
        t.endTime = "2099-12-31 23:59:59";
        t.join = std::to_string(topicRng.range(3, 300));
        t.click = std::to_string(topicRng.range(50, 5000));
        // Every other topic is tied to a restaurant.
        if (i % 2 == 0 && !data.restaurants.empty()) {
            const DemoRestaurant& r = data.restaurants[topicRng.below(data.restaurants.size())];
            t.resId = r.id;
            t.resName = r.title;
        }
        feed.topics.push_back(std::move(t));
    }

    // 2013-03-01 12:00:00 in Shanghai; every city's posts go back in time from there.
    const long long start = *shanghaiSeconds("2013-03-01 12:00:00");
    int serial = 0;
    for (const DemoCity& city : data.cities) {
        std::vector<const DemoRestaurant*> places;
        for (const DemoRestaurant& r : data.restaurants)
            if (r.city == city.key) places.push_back(&r);
        // A city without restaurants gets no posts and does not advance serial.
        if (places.empty()) continue;
        // Each city has its own stream, so a city's post content depends only on its key; serial
        // numbers and ids still depend on the order of the cities.
        DemoRandom rng(demoSeedOf("posts/" + city.key));
        long long when = start;
        // 24 posts, each 5 to 180 minutes before the previous one; the second post of each city is
        // the GIF one.
        for (int i = 0; i < 24; ++i) {
            when -= rng.range(5, 180) * 60;
            feed.posts.push_back(makePost(rng, ++serial, places, city, when, i == 1));
        }
    }
    // The fixed-width date text sorts in time order, so this puts the newest first; being stable
    // keeps generation order for equal dates.
    std::stable_sort(feed.posts.begin(), feed.posts.end(),
                     [](const DemoPost& a, const DemoPost& b) { return a.date > b.date; });
    return feed;
}

std::string feedToJson(const DemoFeed& feed) {
    Json posts = Json::array(), topics = Json::array();
    for (const DemoPost& p : feed.posts) posts.push_back(toJson(p));
    for (const DemoFeedTopic& t : feed.topics)
        topics.push_back({{"id", t.id},           {"keyword", t.keyword}, {"title", t.title},
                          {"content", t.content}, {"resId", t.resId},     {"resName", t.resName},
                          {"endTime", t.endTime}, {"join", t.join},       {"click", t.click}});
    // Indented with one space per level.
    return Json{{"posts", posts}, {"topics", topics}}.dump(1);
}

// Every key is required. A missing key or wrong type throws from at() or get() and becomes the
// error text with a nullopt result.
std::optional<DemoFeed> feedFromJson(const std::string& text, std::string* error) {
    try {
        const Json j = Json::parse(text);
        DemoFeed feed;
        for (const Json& p : j.at("posts")) {
            DemoPost post;
            post.id = p.at("id").get<std::string>();
            post.userId = p.at("user").get<std::string>();
            post.userName = p.at("name").get<std::string>();
            post.content = p.at("content").get<std::string>();
            post.date = p.at("date").get<std::string>();
            post.city = p.at("city").get<std::string>();
            post.restaurantId = p.at("restaurant").get<std::string>();
            post.imageId = p.at("imageId").get<std::string>();
            post.voteCnt = p.at("votes").get<std::string>();
            post.replyNum = p.at("replies").get<std::string>();
            post.sendBy = p.at("sendBy").get<std::string>();
            // Picture sizes are clamped to 0..2048, so a loaded file cannot ask picture() for a
            // huge drawing.
            post.pictureWidth = std::clamp(p.at("width").get<int>(), 0, 2048);
            post.pictureHeight = std::clamp(p.at("height").get<int>(), 0, 2048);
            post.gif = p.at("gif").get<bool>();
            // Position only when both coordinates are present, as toJson writes them.
            if (p.contains("lat") && p.contains("long")) {
                post.latitude = p.at("lat").get<double>();
                post.longitude = p.at("long").get<double>();
            }
            feed.posts.push_back(std::move(post));
        }
        for (const Json& t : j.at("topics"))
            feed.topics.push_back({t.at("id").get<std::string>(), t.at("keyword").get<std::string>(),
                                   t.at("title").get<std::string>(), t.at("content").get<std::string>(),
                                   t.at("resId").get<std::string>(), t.at("resName").get<std::string>(),
                                   t.at("endTime").get<std::string>(), t.at("join").get<std::string>(),
                                   t.at("click").get<std::string>()});
        return feed;
    } catch (const std::exception& e) {
        if (error) *error = std::string("not feed data: ") + e.what();
        return std::nullopt;
    }
}

bool saveDemoFeed(const DemoFeed& feed, const std::string& dir, std::string* error) {
    // A directory that cannot be made surfaces as the write's failure below.
    kit::files::makeDirectories(dir);
    if (kit::files::writeAtomic(kit::files::join(dir, "feed.json"), feedToJson(feed), 0644, false)) return true;
    if (error) *error = "cannot write " + kit::files::join(dir, "feed.json");
    return false;
}

std::optional<DemoFeed> loadDemoFeed(const std::string& dir, std::string* error) {
    const std::string path = kit::files::join(dir, "feed.json");
    auto text = kit::files::read(path);
    if (!text) {
        if (error) *error = "cannot read " + path;
        return std::nullopt;
    }
    return feedFromJson(*text, error);
}

// ---- serving

FeedService::FeedService(DemoFeed feed, std::shared_ptr<PostingService> posting, std::string tokenSalt)
    : feed_(std::move(feed)), posting_(std::move(posting)), salt_(std::move(tokenSalt)) {}

// Builds a fresh copy on every call: the poster's own posts in reverse of the order ownPosts
// returns them, then the loaded feed, minus deleted ids.
std::vector<DemoPost> FeedService::posts() const {
    std::vector<DemoPost> out;
    if (posting_) {
        const auto own = posting_->ownPosts();
        for (auto it = own.rbegin(); it != own.rend(); ++it) {
            DemoPost p;
            p.id = it->blogId;
            // The first form field with that name, or empty when there is none.
            auto field = [&](const char* name) {
                for (const auto& [k, v] : it->fields)
                    if (k == name) return v;
                return std::string();
            };
            p.userId = field("uid");
            // Own posts have no stored name, so the display name is a fixed prefix plus the uid.
            p.userName = "会员" + p.userId;
            p.content = field("content");
            const std::string sent = field("stime");
            // A sent time that does not parse is replaced by the current time, so date sorting and
            // btime paging still have a valid date.
            p.date = shanghaiSeconds(sent) ? sent : shanghaiDate(static_cast<long long>(kit::Clock::nowSeconds()));
            p.city = field("cid");
            p.restaurantId = field("resid");
            p.imageId = "8" + p.id;
            p.voteCnt = "0";
            p.replyNum = "0";
            p.sendBy = "iphone";
            if (!it->picture.empty()) {
                // The size comes from the decoded picture. A picture that cannot be decoded leaves
                // the size at 0, and stateOf then gives no picture address.
                if (auto image = kit::Image::decode(it->picture)) {
                    p.pictureWidth = image->pixelWidth();
                    p.pictureHeight = image->pixelHeight();
                }
            }
            const std::string gps = field("gps");
            const size_t comma = gps.find(',');
            if (comma != std::string::npos) {
                p.latitude = number(gps.substr(0, comma), 90);
                p.longitude = number(gps.substr(comma + 1), 180);
                // Both coordinates or neither: a half-valid "lat,long" is dropped whole.
                if (!p.latitude || !p.longitude) p.latitude = p.longitude = std::nullopt;
            }
            out.push_back(std::move(p));
        }
    }
    out.insert(out.end(), feed_.posts.begin(), feed_.posts.end());
    // The lock covers only deleted_; posting_ was read before it.
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(out, [this](const DemoPost& p) { return deleted_.count(p.id) > 0; });
    return out;
}

namespace {

// Five-digit ids beginning with 5 count as the poster's own; their pictures are served under own/
// from the PostingService instead of being drawn.
bool isOwn(const DemoPost& p) { return p.id.size() == 5 && p.id[0] == '5'; }

// Renders one post as a <state> element. Picture and thumbnail addresses are given only when both
// dimensions are positive.
std::string stateOf(const DemoPost& p, const std::string& host) {
    const std::string base = "http://" + host + FeedService::kPictures;
    std::string picture, thumb;
    if (p.pictureWidth > 0 && p.pictureHeight > 0) {
        picture = isOwn(p) ? base + "own/" + p.id + ".jpg"
                           : base + "pic/" + std::to_string(p.pictureWidth) + "x" + std::to_string(p.pictureHeight) +
                                 "/" + p.id + ".jpg";
        thumb = base + "thumb/" + p.id + ".jpg";
    }
    std::string topicId, topicTitle;
    for (const Topic& t : kTopics)
        if (p.content.find("#" + std::string(t.keyword) + "#") != std::string::npos) {
            topicTitle = t.keyword;
            // Pointer difference gives the index, matching generateDemoFeed's 900-based ids.
            topicId = std::to_string(900 + (&t - kTopics));
            break;
        }
    auto el = [](const char* name, const std::string& value) {
        return std::string("<") + name + ">" + escapeXml(value) + "</" + name + ">";
    };
    // No position gives an empty gps element.
    const std::string gps = p.latitude && p.longitude ? fixed6(*p.latitude) + "," + fixed6(*p.longitude) : "";
    // {host} is replaced before escaping; image-url and source-url carry the same picture.
    return "<state>" + el("id", p.id) + el("content", replaceAll(p.content, "{host}", host)) + el("date", p.date) +
           el("tag-time", p.date) + el("image-url", picture) + el("source-url", picture) +
           el("gif-url", p.gif ? "http://" + host + "/demo/gif/steam.gif" : "") + el("send-by", p.sendBy) +
           el("reply-num", p.replyNum) + el("user-id", p.userId) + el("user-name", p.userName) +
           el("user-icon", "http://" + host + "/demo/avatars/feed_" + p.userId) + el("gps", gps) +
           el("image-id", p.imageId) + el("vote-cnt", p.voteCnt) + el("topic-id", topicId) +
           el("topic-title", topicTitle) + el("from", "") + el("thumb-url", thumb) + el("location-name", "") + "</state>";
}

// Ten (or l, at most the page cap) of the list from s, or the l before btime when asked so.
std::string page(const std::vector<const DemoPost*>& list, const Query& q, const std::string& host, bool byTime) {
    // Page length defaults to 10 and is capped at kMaxPage; the start is capped at 1000000.
    const size_t l = size_t(count(q.get("l"), 10, FeedService::kMaxPage));
    size_t from = size_t(count(q.get("s"), 0, 1000000));
    // With btime the page starts at the first post strictly older than it and s is ignored; a date
    // that does not parse counts as 0, so it is older than any btime.
    if (byTime && q.has("btime")) {
        const long long before = count(q.get("btime"), 0, 1LL << 40);
        from = size_t(std::find_if(list.begin(), list.end(),
                                   [&](const DemoPost* p) { return shanghaiSeconds(p->date).value_or(0) < before; }) -
                      list.begin());
    }
    // total is the length of the whole list, not of the page.
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><result>0000</result><total>" +
                      std::to_string(list.size()) + "</total>";
    // A start past the end gives an empty page with the same total.
    for (size_t i = from; i < list.size() && i < from + l; ++i) out += stateOf(*list[i], host);
    return out + "</xml>";
}

}  // namespace

std::string FeedService::stateXml(const DemoPost& post, const std::string& host) { return stateOf(post, host); }

std::optional<Reply> FeedService::get(std::string_view target, const std::string& host) const {
    const size_t q = target.find('?');
    const std::string_view path = target.substr(0, q);
    // Pictures are matched by prefix before any query parsing.
    if (path.substr(0, std::string_view(kPictures).size()) == kPictures)
        return picture(path.substr(std::string_view(kPictures).size()));
    using Handler = Reply (FeedService::*)(const Query&, const std::string&) const;
    // Handlers reached as member pointers on this instance, keyed by exact path.
    static const std::pair<const char*, Handler> lists[] = {
        {kNewest, &FeedService::newest}, {kNearby, &FeedService::nearby},
        {kSearch, &FeedService::search}, {kTopics, &FeedService::topics}, {kMemberPosts, &FeedService::memberPosts}};
    const char* plain[] = {kVote, kUnvote, kDelete, kGps};
    bool known = std::any_of(std::begin(lists), std::end(lists), [&](const auto& e) { return path == e.first; }) ||
                 std::any_of(std::begin(plain), std::end(plain), [&](const char* p) { return path == p; });
    if (!known) return std::nullopt;
    auto query = Query::parse(q == std::string_view::npos ? std::string_view() : target.substr(q + 1),
                              kit::url::Encoding::Utf8);
    // A query that cannot be parsed as UTF-8 gets 400 before any handler runs.
    if (!query) return Reply{400, "text/plain; charset=utf-8", "bad query\n"};
    for (const auto& [p, handler] : lists)
        if (path == p) return (this->*handler)(*query, host);
    if (path == kVote || path == kUnvote) return vote(*query);
    if (path == kDelete) return remove(*query);
    // The position corrected for the map: a small fixed shift, as plain "lat,long".
    auto lat = number(query->get("lat"), 90), lng = number(query->get("long"), 180);
    if (!lat || !lng) return Reply{400, "text/plain; charset=utf-8", "bad position\n"};
    return Reply{200, "text/plain; charset=utf-8", fixed6(std::clamp(*lat - 0.0021, -90.0, 90.0)) + "," +
                                                       fixed6(std::clamp(*lng + 0.0045, -180.0, 180.0))};
}

Reply FeedService::newest(const Query& q, const std::string& host) const {
    const auto all = posts();
    std::vector<const DemoPost*> list;
    const std::string city = q.get("lid");
    for (const DemoPost& p : all)
        if (p.city == city) list.push_back(&p);
    // Filters by city key lid; btime paging applies only when s is exactly "1".
    return xml(page(list, q, host, q.get("s") == "1" && q.has("btime")));
}

Reply FeedService::nearby(const Query& q, const std::string& host) const {
    const auto all = posts();
    // A missing or bad position counts as 0,0.
    const double lat = number(q.get("lat"), 90).value_or(0), lng = number(q.get("long"), 180).value_or(0);
    std::vector<std::pair<double, const DemoPost*>> byDistance;
    for (const DemoPost& p : all)
        if (p.latitude && p.longitude) byDistance.emplace_back(metres(lat, lng, *p.latitude, *p.longitude), &p);
    // Nearest first; posts at equal distance keep posts() order.
    std::stable_sort(byDistance.begin(), byDistance.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const DemoPost*> list;
    for (const auto& [d, p] : byDistance) list.push_back(p);
    return xml(page(list, q, host, false));
}

Reply FeedService::search(const Query& q, const std::string& host) const {
    const auto all = posts();
    // An empty key gives "##", two characters, so the list stays empty.
    const std::string mark = "#" + q.get("key") + "#";
    std::vector<const DemoPost*> list;
    if (mark.size() > 2)
        for (const DemoPost& p : all)
            if (p.content.find(mark) != std::string::npos) list.push_back(&p);
    return xml(page(list, q, host, q.get("s") == "1" && q.has("btime")));
}

std::vector<DemoPost> FeedService::postsOf(const std::string& uid) const {
    std::vector<DemoPost> theirs;
    // An empty uid matches nothing, not the posts that lack a uid.
    if (uid.empty()) return theirs;
    // The posts() result is a temporary, so its posts are moved out.
    for (DemoPost& p : posts())
        if (p.userId == uid) theirs.push_back(std::move(p));
    return theirs;
}

Reply FeedService::memberPosts(const Query& q, const std::string& host) const {
    const auto theirs = postsOf(q.get("uid"));
    std::vector<const DemoPost*> list;
    for (const DemoPost& p : theirs) list.push_back(&p);
    return xml(page(list, q, host, false));
}

Reply FeedService::topics(const Query& q, const std::string& host) const {
    // Topics page by s and l only; btime is not used here.
    const size_t l = size_t(count(q.get("l"), 10, kMaxPage));
    const size_t s = size_t(count(q.get("s"), 0, 1000000));
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><result>0000</result><total>" +
                      std::to_string(feed_.topics.size()) + "</total>";
    auto el = [](const char* name, const std::string& value) {
        return std::string("<") + name + ">" + escapeXml(value) + "</" + name + ">";
    };
    for (size_t i = s; i < feed_.topics.size() && i < s + l; ++i) {
        const DemoFeedTopic& t = feed_.topics[i];
        out += "<topic>" + el("res-id", t.resId) + el("res-title", t.resName) + el("id", t.id) + el("title", t.title) +
               el("content", t.content) + el("end-time", t.endTime) + el("join", t.join) + el("click", t.click) +
               el("image", "http://" + host + kPictures + "topic/" + t.id + ".jpg") + el("keyword", t.keyword) +
               "</topic>";
    }
    return xml(out + "</xml>");
}

Reply FeedService::vote(const Query& q) const {
    // Nothing is counted: this only checks that uid and imgid are given.
    if (q.get("uid").empty() || q.get("imgid").empty()) return result("4001");
    return result("0000");
}

Reply FeedService::remove(const Query& q) const {
    const std::string bid = q.get("bid"), uid = q.get("uid");
    // The token must be the MD5 hex of uid, bid and the salt joined in that order.
    if (bid.empty() || uid.empty() || q.get("token") != kit::Digest::md5Hex(uid + bid + salt_)) return result("4002");
    const auto all = posts();
    auto it = std::find_if(all.begin(), all.end(), [&](const DemoPost& p) { return p.id == bid; });
    // The post must exist in posts() and belong to the caller.
    if (it == all.end() || it->userId != uid) return result("4003");  // only the author
    std::lock_guard<std::mutex> lock(mutex_);
    // From now on posts() hides the id in every list and in onePost; the PostingService's own
    // record is left as it is.
    deleted_.insert(bid);
    return result("0000");
}

// The same XML as a one-item list, or nullopt for an unknown or deleted id.
std::optional<Reply> FeedService::onePost(const std::string& id, const std::string& host) const {
    for (const DemoPost& p : posts())
        if (p.id == id)
            return xml("<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><result>0000</result><total>1</total>" +
                       stateOf(p, host) + "</xml>");
    return std::nullopt;
}

Reply FeedService::picture(std::string_view name) const {
    const Reply missing{404, "text/plain; charset=utf-8", "no such picture\n"};
    const std::string key(name);
    int width = 0, height = 0;
    std::string id;
    std::string body;
    // The id runs up to the first dot, or to the end when there is none; the bytes come from the
    // PostingService as stored.
    if (name.substr(0, 4) == "own/") {
        id = std::string(name.substr(4, name.find('.') - 4));
        if (!posting_) return missing;
        for (const auto& post : posting_->ownPosts())
            if (post.blogId == id && !post.picture.empty()) return Reply{200, "image/jpeg", post.picture};
        return missing;
    }
    const std::string jpg = ".jpg";
    // The name must end in ".jpg" with something before it.
    if (key.size() <= jpg.size() || key.compare(key.size() - jpg.size(), jpg.size(), jpg) != 0) return missing;
    const std::string stem = key.substr(0, key.size() - jpg.size());
    std::string keyword;
    const bool topic = stem.rfind("topic/", 0) == 0;
    if (topic) {
        id = stem.substr(6);
        auto it = std::find_if(feed_.topics.begin(), feed_.topics.end(), [&](const auto& t) { return t.id == id; });
        if (it == feed_.topics.end()) return missing;
        keyword = it->keyword;
        // Topic covers are drawn 160 pixels square.
        width = height = 160;
    } else if (stem.rfind("thumb/", 0) == 0 || stem.rfind("pic/", 0) == 0) {
        // The stem starts with either "thumb/" or "pic/", so its first letter tells them apart.
        const bool thumb = stem[0] == 't';
        id = stem.substr(stem.rfind('/') + 1);
        // Looked up in the loaded feed only, and only for a post that has a picture size.
        auto post = std::find_if(feed_.posts.begin(), feed_.posts.end(), [&](const DemoPost& p) { return p.id == id; });
        if (post == feed_.posts.end() || post->pictureWidth == 0) return missing;
        width = thumb ? 100 : post->pictureWidth;
        height = thumb ? 100 : post->pictureHeight;
        // Only the size the post names: nothing else is drawn or kept.
        if (!thumb && stem != "pic/" + std::to_string(width) + "x" + std::to_string(height) + "/" + id) return missing;
    } else {
        return missing;
    }
    // The lock is held while drawing, so concurrent requests for pictures draw one at a time.
    std::lock_guard<std::mutex> lock(mutex_);
    // operator[] adds an empty entry. A failed drawing leaves it empty and is tried again on the
    // next request.
    auto& bytes = drawn_[key];
    // A post's thumbnail and picture show the same meal.
    if (bytes.empty()) bytes = topic ? topicJpeg(width, keyword, id) : mealJpeg(width, height, "post/" + id);
    if (bytes.empty()) return Reply{500, "text/plain; charset=utf-8", "cannot draw\n"};
    return Reply{200, "image/jpeg", bytes};
}

}  // namespace razoz::devserver
