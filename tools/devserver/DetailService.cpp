/*
 * Serves a restaurant's detail pages as XML and its dish and coupon pictures as JPEG, all built
 * from a fixed DemoData and, for posts, an optional FeedService. get routes by path and parses the
 * query, and each handler looks the restaurant up with a linear find. Pictures are drawn on first
 * request and cached by name under mutex_, so only the cache is shared between calls. Photo
 * listings and picture requests use the same rotation of dishes, so a listed photo's title matches
 * what its image draws.
 */
#include "tools/devserver/DetailService.h"

#include <algorithm>
#include <cmath>

#include "kit/foundation/Digest.h"
#include "kit/graphics/Image.h"
#include "tools/devserver/DemoPictures.h"
#include "tools/resgen/artwork.h"

namespace razoz::devserver {

namespace {

// Escapes only &, <, > and ", which is enough for the element text written by el.
std::string escapeXml(std::string_view s) {
    std::string out;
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

std::string el(const char* name, const std::string& value) {
    return std::string("<") + name + ">" + escapeXml(value) + "</" + name + ">";
}

// Every XML reply is status 200 with the declaration prepended; errors travel in its result
// element.
Reply xml(std::string body) { return Reply{200, "text/xml; charset=utf-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body}; }

Reply result(const char* code) { return xml(std::string("<xml><result>") + code + "</result></xml>"); }

// Reads a non-negative count capped at most. Empty text, any non-digit or more than nine digits
// gives fallback, which keeps stoul in range. For example, "25" with most 10 gives 10, and "-1"
// gives the fallback.
size_t count(const std::string& text, size_t fallback, size_t most) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        text.size() > 9)
        return fallback;
    return std::min(size_t(std::stoul(text)), most);
}

// What the coupon's stub says in large: the rate or the cut its title names ("8.8折",
// "减20"), else a word for a gift or a deal.
std::string offerOf(const std::string& title) {
    auto digit = [](char c) { return (c >= '0' && c <= '9') || c == '.'; };
    // Scans back over ASCII digits and dots only; UTF-8 bytes of other characters are never ASCII.
    // "满100立享8.8折" gives "8.8折", and a 折 with no number before it falls through to the next rule.
    if (size_t at = title.find("折"); at != std::string::npos) {
        size_t from = at;
        while (from > 0 && digit(title[from - 1])) --from;
        if (from < at) return title.substr(from, at - from) + "折";
    }
    // Takes 减 with the digits after it: "满200减20" gives "减20", and a bare 减 gives "减".
    if (size_t at = title.find("减"); at != std::string::npos) {
        size_t to = at + std::string("减").size();
        while (to < title.size() && digit(title[to])) ++to;
        return title.substr(at, to - at);
    }
    if (title.find("送") != std::string::npos) return "赠";
    if (title.find("特价") != std::string::npos) return "特价";
    return "惠";
}

// A coupon's card: its colour and dish follow from its id.
std::string couponJpeg(const DemoCoupon& c) {
    // The variant is 0..3 and depends on the coupon id alone, so a coupon always draws the same
    // card.
    const int variant = int(pictureSeed("coupon/" + c.id) % 4);
    return paintJpeg(560, 208, [&](cairo_t* cr) {
        return resgen::drawCouponCard(cr, 560, 208, variant, c.title, offerOf(c.title));
    });
}

const char* const kDishes[] = {"招牌红烧肉", "清蒸鲈鱼", "蟹粉豆腐", "葱油拌面", "糖醋小排", "油爆虾", "腌笃鲜"};
// What the artwork draws for each: braised pork, fish, spicy tofu, noodles, skewers, shrimp
// fried rice, dumplings.
constexpr int kDishKinds[] = {2, 9, 6, 0, 5, 10, 4};
static_assert(std::size(kDishKinds) == std::size(kDishes));

}  // namespace

// Rotates through the seven kinds by restaurant index plus photo number; photos() uses the same
// sum for kDishes, so a photo's title matches its drawing.
int DetailService::photoDish(size_t restaurantIndex, size_t photo) {
    return kDishKinds[(restaurantIndex + photo) % std::size(kDishKinds)];
}

DetailService::DetailService(const DemoData& data, std::shared_ptr<const FeedService> feeds)
    : data_(data), feeds_(std::move(feeds)) {}

const DemoRestaurant* DetailService::find(const std::string& id, size_t* index) const {
    for (size_t i = 0; i < data_.restaurants.size(); ++i)
        if (data_.restaurants[i].id == id) {
            if (index) *index = i;
            return &data_.restaurants[i];
        }
    return nullptr;
}

// Returns nothing for paths this service does not own. Picture paths are matched by prefix before
// any query parsing; the others must match exactly.
std::optional<Reply> DetailService::get(std::string_view target, const std::string& host) const {
    const size_t q = target.find('?');
    const std::string_view path = target.substr(0, q);
    if (path.substr(0, std::string_view(kPictures).size()) == kPictures)
        return picture(path.substr(std::string_view(kPictures).size()));
    const char* known[] = {kInfo, kPosts, kPhotos, kCoupon, kSendCoupon};
    if (std::none_of(std::begin(known), std::end(known), [&](const char* p) { return path == p; })) return std::nullopt;
    auto query = Query::parse(q == std::string_view::npos ? std::string_view() : target.substr(q + 1),
                              kit::url::Encoding::Utf8);
    if (!query) return Reply{400, "text/plain; charset=utf-8", "bad query\n"};
    if (path == kInfo) return info(*query);
    if (path == kPosts) return posts(*query, host);
    if (path == kPhotos) return photos(*query, host);
    if (path == kCoupon) return coupon(*query, host);
    return sendCoupon(*query);
}

Reply DetailService::info(const Query& q) const {
    const DemoRestaurant* r = find(q.get("resid"));
    if (!r) return result("404");
    std::string body = "<xml><result>0000</result><total>1</total><restaurant>";
    // Each field writes one element from the member it points to, in the order restaurantFields
    // gives.
    for (const auto& f : restaurantFields()) body += el(f.element, r->*f.member);
    return xml(body + "</restaurant></xml>");
}

Reply DetailService::posts(const Query& q, const std::string& host) const {
    const std::string id = q.get("resid");
    if (!find(id)) return result("404");
    std::vector<DemoPost> list;
    if (feeds_)
        for (const auto& p : feeds_->posts())
            if (p.restaurantId == id) list.push_back(p);
    // total counts every post of the restaurant, while the page is s and up to l items (10 by
    // default, at most kMaxPage). With 25 posts, s=20 and l=10, items 20..24 are sent.
    const size_t from = count(q.get("s"), 0, 1000000), l = count(q.get("l"), 10, FeedService::kMaxPage);
    std::string body = "<xml><result>0000</result><total>" + std::to_string(list.size()) + "</total>";
    for (size_t i = from; i < list.size() && i < from + l; ++i) body += FeedService::stateXml(list[i], host);
    return xml(body + "</xml>");
}

Reply DetailService::photos(const Query& q, const std::string& host) const {
    size_t index = 0;
    const DemoRestaurant* r = find(q.get("resid"), &index);
    if (!r) return result("404");
    const size_t n = photoCount(index);
    const size_t from = count(q.get("s"), 0, 1000000), l = count(q.get("l"), 6, 50);
    std::string body = "<xml><result>0000</result><total>" + std::to_string(n) + "</total>";
    for (size_t i = from; i < n && i < from + l; ++i) {
        // Each photo is a piece of one of the demo works.
        const std::string work = kDemoWorkIds[(index + i) % std::size(kDemoWorkIds)];
        body += "<blog>" + el("userid", std::to_string(1000 + (index + i) % 7)) +
                el("title", kDishes[(index + i) % std::size(kDishes)]) + el("blogid", work) +
                el("image", "http://" + host + kPictures + "dish/" + r->id + "_" + std::to_string(i) + ".jpg") + "</blog>";
    }
    return xml(body + "</xml>");
}

Reply DetailService::coupon(const Query& q, const std::string& host) const {
    const DemoRestaurant* r = find(q.get("resid"));
    if (!r) return result("404");
    std::string body = "<xml><result>0000</result><total>" + std::to_string(r->coupons.size()) + "</total>";
    const size_t l = count(q.get("l"), 1, 10);
    // The loop starts at s (capped at 100) and stops before index l (default 1, at most 10) or at
    // the last coupon, whichever comes first; total always gives the full count.
    for (size_t i = count(q.get("s"), 0, 100); i < r->coupons.size() && i < l; ++i) {
        const DemoCoupon& c = r->coupons[i];
        body += "<discount>" + el("content", c.content) +
                el("photo", "http://" + host + kPictures + "coupon/" + c.id + ".jpg") + el("res-id", r->id) +
                el("res-title", r->title) + el("info-id", c.id) + el("is-pepsi", c.pepsi) + el("use-card", c.usecard) +
                el("use-sms", c.usesms) + el("title", c.title) + "</discount>";
    }
    return xml(body + "</xml>");
}

Reply DetailService::sendCoupon(const Query& q) const {
    const std::string to = q.get("to");
    // Succeeds only when "to" is exactly eleven digits and disid names a coupon of any restaurant;
    // nothing is sent or stored.
    const bool digits = to.size() == 11 && std::all_of(to.begin(), to.end(), [](char c) { return c >= '0' && c <= '9'; });
    bool known = false;
    for (const auto& r : data_.restaurants)
        for (const auto& c : r.coupons) known = known || c.id == q.get("disid");
    return result(digits && known ? "0000" : "1001");
}

Reply DetailService::picture(std::string_view name) const {
    const Reply missing{404, "text/plain; charset=utf-8", "no such picture\n"};
    const std::string key(name);
    const std::string jpg = ".jpg";
    // The name must end in ".jpg" and be longer than that suffix.
    if (key.size() <= jpg.size() || key.compare(key.size() - jpg.size(), jpg.size(), jpg) != 0) return missing;
    const std::string stem = key.substr(0, key.size() - jpg.size());
    const DemoCoupon* coupon = nullptr;
    size_t photo = 0;
    int dish = 0;
    if (stem.rfind("dish/", 0) == 0) {
        const std::string rest = stem.substr(5);
        // Splits at the last underscore, so restaurant ids containing '_' still resolve.
        const size_t us = rest.rfind('_');
        size_t index = 0;
        if (us == std::string::npos || !find(rest.substr(0, us), &index)) return missing;
        // A non-numeric photo number becomes 1000 and is refused unless the restaurant has more
        // photos than that.
        photo = count(rest.substr(us + 1), 1000, 1000);
        if (photo >= photoCount(index)) return missing;
        dish = photoDish(index, photo);
    } else if (stem.rfind("coupon/", 0) == 0) {
        for (const auto& r : data_.restaurants)
            for (const auto& c : r.coupons)
                if (c.id == stem.substr(7)) coupon = &c;
        if (!coupon) return missing;
    } else {
        return missing;
    }
    // The lock covers both the cache and the drawing, so concurrent requests for one picture draw
    // it only once. A failed drawing leaves an empty entry, which is tried again on the next
    // request.
    std::lock_guard<std::mutex> lock(mutex_);
    auto& bytes = drawn_[key];
    // The meal is seeded by the full key such as "dish/10001_0.jpg", so each photo of a restaurant
    // gets its own table.
    if (bytes.empty()) bytes = coupon ? couponJpeg(*coupon) : mealJpeg(480, 360, key, dish);
    if (bytes.empty()) return Reply{500, "text/plain; charset=utf-8", "cannot draw\n"};
    return Reply{200, "image/jpeg", bytes};
}

}  // namespace razoz::devserver
