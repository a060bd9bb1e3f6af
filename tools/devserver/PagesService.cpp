/*
 * Serves the demo community's read-only pages and their pictures. get() splits the target at '?',
 * sends anything under kPictures to picture(), and dispatches four exact endpoint paths to member
 * handlers once the query parses. The handlers build XML from the fixed list that works() builds
 * once, from the account and feed services given at construction, and from the request host. The
 * host goes into every picture URL, so pictures are fetched from the same server. Pictures are
 * painted on demand: a meal scene, an optional step badge, the pixels turned to match the piece's
 * EXIF orientation, then JPEG-encoded with an APP1 orientation tag.
 */
#include "tools/devserver/PagesService.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "kit/graphics/Image.h"
#include "tools/devserver/DemoPictures.h"
#include "tools/resgen/artwork.h"
#include "tools/devserver/AccountService.h"
#include "tools/devserver/FeedService.h"

namespace razoz::devserver {

namespace {

// Shared 404 reply for every picture name that does not resolve to a work or piece.
const Reply kMissing{404, "text/plain; charset=utf-8", "no such picture\n"};

// Escapes the four characters that would break element text or a double-quoted attribute; every
// other byte, UTF-8 sequences included, passes through untouched.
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

// Builds "<name>value</name>" with only the value escaped, so name must be a literal tag name.
std::string el(const char* name, const std::string& value) {
    return std::string("<") + name + ">" + escapeXml(value) + "</" + name + ">";
}

// Prepends the XML declaration and leaves status and content type at Reply's defaults.
Reply xml(std::string body) {
    Reply r;
    r.body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + std::move(body);
    return r;
}

// True only for a non-empty run of ASCII digits; signs, spaces and "" all fail.
bool digits(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// Anything not plain digits, or longer than nine digits, gives the fallback, which keeps
// std::stoul far from overflow; the result is then capped at most. For example, l="99" with most
// 50 gives 50, and l="x" gives the fallback 10.
size_t number(const std::string& s, size_t fallback, size_t most) {
    if (!digits(s) || s.size() > 9) return fallback;
    return std::min<size_t>(std::stoul(s), most);
}

// The piece as it should show: a meal on a table; a piece of a work carries its step number
// in a red badge at the top left, so that a turned picture is plain to see.
std::vector<uint8_t> uprightPixels(int w, int h, const std::string& name, int step, int dish) {
    // The seed comes from the picture's name, so a given piece paints the same scene on every
    // request.
    const uint32_t seed = pictureSeed(name);
    return paintRgba(w, h, [&](cairo_t* cr) {
        resgen::drawMealPhoto(cr, w, h, dish, seed);
        // A step of 0 or less, as thumbnails use, draws no badge.
        if (step <= 0) return true;
        // The badge is sized from the shorter side and starts at a negative offset, so the canvas
        // edge cuts off its top-left corner; on 800x600, side is 96.
        const double side = std::min(w, h) * 0.16;
        resgen::fillRoundRect(cr, -side * 0.3, -side * 0.3, side * 1.4, side * 1.3, side * 0.3, {220, 30, 40});
        return resgen::drawText(cr, std::to_string(step), side * 0.7, true, {255, 255, 255}, 0, 0, side * 1.1, side);
    });
}

// The stored pixels for an EXIF orientation: the upright picture turned back.
// The dishes each work is about, in the order of kDemoWorkIds: dim sum, braised pork, a cake,
// a hot pot with skewers, noodles.
int workDish(const std::string& workId, size_t piece) {
    // One list of dish kinds per kDemoWorkIds entry, by position; a work's pieces cycle through
    // its list by piece modulo the list size.
    static const std::vector<std::vector<int>> dishes = {{4, 8}, {2, 1}, {3}, {6, 5}, {0, 4}};
    const size_t at = size_t(std::find(std::begin(kDemoWorkIds), std::end(kDemoWorkIds), workId) - std::begin(kDemoWorkIds));
    // A work id that is not among the first dishes.size() demo ids gets a dish derived from its
    // seed.
    if (at >= dishes.size()) return int(pictureSeed(workId) % resgen::kDishKinds);
    return dishes[at][piece % dishes[at].size()];
}

kit::ImagePtr storedPicture(int w, int h, int orientation, const std::string& workId, size_t piece, int step) {
    const std::vector<uint8_t> up =
        uprightPixels(w, h, "work/" + workId + "_" + std::to_string(piece), step, workDish(workId, piece));
    // An empty pixel buffer means painting failed; the null result makes callers answer 404.
    if (up.empty()) return nullptr;
    // Orientations 6 and 8 store width and height swapped: an 800x600 upright piece is stored as
    // 600x800.
    const bool sideways = orientation == 6 || orientation == 8;
    const int sw = sideways ? h : w, sh = sideways ? w : h;
    std::vector<uint8_t> px(size_t(sw) * size_t(sh) * 4);
    // Each stored pixel copies the upright pixel that the orientation maps onto it; orientation 1,
    // and any value not handled below, copies straight across.
    for (int sy = 0; sy < sh; ++sy)
        for (int sx = 0; sx < sw; ++sx) {
            int ux = sx, uy = sy;
            // A half turn: stored (0,0) takes upright (w-1,h-1).
            if (orientation == 3) ux = w - 1 - sx, uy = h - 1 - sy;
            else if (orientation == 6) ux = sh - 1 - sy, uy = sx;  // shown turned a quarter clockwise
            else if (orientation == 8) ux = sy, uy = sw - 1 - sx;  // shown turned a quarter back
            std::copy_n(&up[(size_t(uy) * size_t(w) + size_t(ux)) * 4], 4, &px[(size_t(sy) * size_t(sw) + size_t(sx)) * 4]);
        }
    return kit::Image::createRGBA(sw, sh, std::move(px));
}

}  // namespace

PagesService::PagesService(std::shared_ptr<const AccountService> accounts, std::shared_ptr<const FeedService> feeds)
    : accounts_(std::move(accounts)), feeds_(std::move(feeds)) {}

const std::vector<DemoWork>& PagesService::works() {
    // A function-local static built on the first call, so every caller shares one vector and the
    // DemoWork pointers that worksOf returns stay valid.
    static const std::vector<DemoWork> list = [] {
        const char* titles[] = {"早茶一桌", "家常红烧肉", "周末甜品", "老北京涮肉", "街角面馆"};
        const char* owners[][2] = {{"100001", "陈小厨"}, {"100001", "陈小厨"}, {"100002", "林美食"},
                                   {"100003", "王吃货"}, {"100003", "王吃货"}};
        const char* captions[] = {"先上一壶茶", "主角登场", "火候最要紧", "摆盘", "收尾的一碗汤", "吃完了"};
        const int orientations[] = {1, 3, 6, 8};
        std::vector<DemoWork> out;
        for (int i = 0; i < 5; ++i) {
            DemoWork w;
            w.id = kDemoWorkIds[i];
            w.ownerId = owners[i][0];
            w.ownerName = owners[i][1];
            w.title = titles[i];
            // Only the second work gets empty content; the others contain a <br/>, which el()
            // escapes when it is sent.
            w.content = i == 1 ? "" : std::string("这是") + titles[i] + "的做法与心得。<br/>欢迎大家一起来尝尝。";
            w.date = "2013-02-2" + std::to_string(i) + " 18:30:00";
            const int pieces = 2 + (i * 3) % 5;  // 2, 5, 3, 6, 4
            for (int p = 0; p < pieces; ++p) {
                // Portrait and landscape alternate with p+i, and the orientation cycles 1, 3, 6, 8
                // with the same sum; work 1, piece 0 is 600x800 and tagged 3. The six captions
                // cover the largest work's six pieces.
                const bool tall = (p + i) % 2 == 1;
                w.pieces.push_back({captions[p], tall ? 600 : 800, tall ? 800 : 600, orientations[(p + i) % 4]});
            }
            out.push_back(std::move(w));
        }
        return out;
    }();
    return list;
}

std::string PagesService::withExifOrientation(const std::string& jpeg, int orientation) {
    // Input that does not begin with the JPEG start-of-image marker is returned unchanged.
    if (jpeg.size() < 2 || uint8_t(jpeg[0]) != 0xFF || uint8_t(jpeg[1]) != 0xD8) return jpeg;
    // "Exif\0\0", a big-endian TIFF header, one IFD with the orientation (SHORT), no next IFD.
    std::string tiff = std::string("MM\0\x2A\0\0\0\x08", 8);
    tiff += std::string("\0\x01", 2);
    tiff += std::string("\x01\x12\0\x03\0\0\0\x01", 8);
    tiff += char(0);
    // The orientation fills the low byte of the big-endian SHORT, so only values up to 255
    // survive; the next two zero bytes pad the four-byte value field.
    tiff += char(orientation);
    tiff += std::string("\0\0", 2);
    tiff += std::string("\0\0\0\0", 4);
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    // The APP1 length is big-endian and counts its own two bytes plus the payload, but not the FF
    // E1 marker.
    const size_t len = payload.size() + 2;
    std::string app1 = "\xFF\xE1";
    app1 += char((len >> 8) & 0xFF);
    app1 += char(len & 0xFF);
    // The new segment goes directly after the start marker, ahead of every existing segment.
    return jpeg.substr(0, 2) + app1 + payload + jpeg.substr(2);
}

std::string PagesService::pieceJpeg(const DemoWork& work, size_t piece) {
    // An index past the work's pieces yields "", which picture() turns into a 404.
    if (piece >= work.pieces.size()) return {};
    const auto& p = work.pieces[piece];
    // The badge shows the 1-based piece number, so piece 0 carries a 1.
    auto image = storedPicture(p.width, p.height, p.orientation, work.id, piece, int(piece) + 1);
    auto data = image ? image->jpegData(0.85) : std::nullopt;
    return data ? withExifOrientation(*data, p.orientation) : std::string();
}

std::optional<Reply> PagesService::get(std::string_view target, const std::string& host) const {
    const size_t q = target.find('?');
    const std::string_view path = target.substr(0, q);
    // Picture paths match by prefix and are passed on without the query; every other route needs
    // an exact path match.
    if (path.substr(0, std::string_view(kPictures).size()) == kPictures)
        return picture(path.substr(std::string_view(kPictures).size()));
    using Handler = Reply (PagesService::*)(const Query&, const std::string&) const;
    static const std::pair<const char*, Handler> routes[] = {{kWork, &PagesService::work},
                                                             {kOnePost, &PagesService::onePost},
                                                             {kWorks, &PagesService::workList},
                                                             {kFollowers, &PagesService::followers}};
    for (const auto& [p, handler] : routes) {
        if (path != p) continue;
        auto query = Query::parse(q == std::string_view::npos ? std::string_view() : target.substr(q + 1),
                                  kit::url::Encoding::Utf8);
        // Only a query that fails to parse gives 400; a target without '?' parses as an empty
        // query.
        if (!query) return Reply{400, "text/plain; charset=utf-8", "bad query\n"};
        return (this->*handler)(*query, host);
    }
    return std::nullopt;
}

Reply PagesService::work(const Query& q, const std::string& host) const {
    // When both parameters are present, "bid" wins.
    const std::string id = q.has("bid") ? q.get("bid") : q.get("item_id");
    const auto& list = works();
    auto it = std::find_if(list.begin(), list.end(), [&](const DemoWork& w) { return w.id == id; });
    // An unknown id gets result code 1004 inside a normal XML reply, not an HTTP error status.
    if (it == list.end()) return xml("<xml><result>1004</result></xml>");
    std::string body = "<xml><result>0000</result><blog>" + el("title", it->title) + el("content", it->content) +
                       el("user-id", it->ownerId) + el("user-name", it->ownerName);
    for (size_t i = 0; i < it->pieces.size(); ++i)
        body += "<item>" + el("title", it->pieces[i].title) +
                el("image-url", "http://" + host + kPictures + it->id + "_" + std::to_string(i) + ".jpg") + "</item>";
    return xml(body + "</blog></xml>");
}

Reply PagesService::onePost(const Query& q, const std::string& host) const {
    // With no feed service, or no reply from it for this bid, an empty post list with total 0 is
    // sent.
    if (feeds_)
        if (auto reply = feeds_->onePost(q.get("bid"), host)) return *reply;
    return xml("<xml><result>0000</result><total>0</total></xml>");
}

std::vector<const DemoWork*> PagesService::worksOf(const std::string& uid) {
    // Every member shows the demo works, so that every member page has some.
    std::vector<const DemoWork*> list;
    // Two passes put the member's own works first and then all the others, each work once, in
    // works() order.
    for (const auto& w : works())
        if (w.ownerId == uid) list.push_back(&w);
    for (const auto& w : works())
        if (w.ownerId != uid) list.push_back(&w);
    return list;
}

Reply PagesService::workList(const Query& q, const std::string& host) const {
    const std::vector<const DemoWork*> list = worksOf(q.get("uid"));
    // total is the full list size, not the page size: with five works, s=3 and l=10 list entries 3
    // and 4 under total 5.
    const size_t s = number(q.get("s"), 0, 100000), l = number(q.get("l"), 10, 50);
    std::string body = "<xml><total>" + std::to_string(list.size()) + "</total>";
    for (size_t i = s; i < list.size() && i < s + l; ++i) {
        const DemoWork& w = *list[i];
        body += "<blog>" + el("blog-id", w.id) + el("title", w.title) + el("date", w.date) +
                el("comment", std::to_string(w.pieces.size() * 3)) + el("hit", std::to_string(100 + w.pieces.size() * 17)) +
                el("image-url", "http://" + host + kPictures + "thumb/" + w.id + ".jpg") + el("type", "7") + "</blog>";
    }
    return xml(body + "</xml>");
}

Reply PagesService::followers(const Query& q, const std::string& host) const {
    // Without an account service every list is empty.
    if (!accounts_) return xml("<xml><total>0</total></xml>");
    const std::string uid = q.get("uid"), vid = q.get("vid");
    // followed=1 lists the members who follow uid; any other value lists the members uid follows.
    const bool fans = q.get("followed") == "1";
    const auto pairs = accounts_->follows();
    std::map<std::string, AccountService::Member> members;
    // Members are keyed by uid, so a later member with the same uid replaces an earlier one.
    for (auto& m : accounts_->members()) members[m.uid] = m;
    std::vector<const AccountService::Member*> list;
    for (const auto& [follower, followed] : pairs) {
        const std::string& other = fans ? follower : followed;
        // A pair counts only when uid is on the side the mode asks for; uids with no member record
        // are skipped.
        if ((fans ? followed : follower) != uid) continue;
        if (auto it = members.find(other); it != members.end()) list.push_back(&it->second);
    }
    const size_t s = number(q.get("s"), 0, 100000), l = number(q.get("l"), 10, 50);
    std::string body = "<xml><total>" + std::to_string(list.size()) + "</total>";
    for (size_t i = s; i < list.size() && i < s + l; ++i) {
        const auto& m = *list[i];
        // is-followed reports whether the viewer vid follows this listed member, found by a linear
        // search of the pairs for each entry.
        const bool viewerFollows = std::find(pairs.begin(), pairs.end(), std::make_pair(vid, m.uid)) != pairs.end();
        body += "<user>" + el("user-id", m.uid) + el("user-name", m.nick) +
                el("user-icon", "http://" + host + "/0/" + m.uid + "_64.jpg") + el("user-sign", m.signature) +
                el("city", m.city) + el("is-followed", viewerFollows ? "1" : "0") + "</user>";
    }
    return xml(body + "</xml>");
}

Reply PagesService::picture(std::string_view name) const {
    const std::string key(name);
    const std::string jpg = ".jpg";
    // The name must end in ".jpg" and have at least one character before it.
    if (key.size() <= jpg.size() || key.compare(key.size() - jpg.size(), jpg.size(), jpg) != 0) return kMissing;
    const std::string stem = key.substr(0, key.size() - jpg.size());
    const auto& list = works();
    if (stem.rfind("thumb/", 0) == 0) {
        const std::string id = stem.substr(6);
        auto it = std::find_if(list.begin(), list.end(), [&](const DemoWork& w) { return w.id == id; });
        if (it == list.end()) return kMissing;
        // Thumbnails are 120x120, orientation 1, piece 0 and step 0: no badge and no rotation.
        auto image = storedPicture(120, 120, 1, id, 0, 0);
        auto data = image ? image->jpegData(0.85) : std::nullopt;
        return data ? Reply{200, "image/jpeg", *data} : kMissing;
    }
    // Piece names split at the first underscore, so "abc_2.jpg" is work "abc", piece 2.
    const size_t cut = stem.find('_');
    if (cut == std::string::npos) return kMissing;
    const std::string id = stem.substr(0, cut), index = stem.substr(cut + 1);
    // One or two digits keeps std::stoul in range; an index past the work's pieces still gives 404
    // through pieceJpeg's empty result.
    if (!digits(index) || index.size() > 2) return kMissing;
    auto it = std::find_if(list.begin(), list.end(), [&](const DemoWork& w) { return w.id == id; });
    if (it == list.end()) return kMissing;
    const std::string body = pieceJpeg(*it, size_t(std::stoul(index)));
    return body.empty() ? kMissing : Reply{200, "image/jpeg", body};
}

}  // namespace razoz::devserver
