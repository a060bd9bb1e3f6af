/*
 * Fetches frame and decoration catalogues and frame files over HTTP and turns them into lists that
 * callers read by position. JSON catalogues pass through catalogueItems into FrameCatalogue or
 * DecorateCatalogue; XML catalogues pass through ShellXml and byFramePosition into kit::Value
 * trees. Each request runs synchronously on the calling thread, and most entry points first ask
 * NetworkUnit whether the network is down. On a failure they store a localized text in err_msg.
 * The per-object state (timeout scale, error text, ids, delegate and the current download request)
 * is guarded by mutex_. One process-wide instance lives in a mutex-guarded slot that shareInstant
 * fills and releaseInstant empties.
 */
#include "Classes/HttpOperator/HttpOperator.h"

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <map>

#include "Classes/base/NetworkUnit.h"
#include "Classes/base/ShellXml.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/DiskCache.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/AlertView.h"

namespace {

using nlohmann::json;

constexpr const char* kTimedOut = "请求超时";
constexpr const char* kOtherError = "其他错误";
constexpr const char* kNoNetwork = "没有网络";
constexpr const char* kUnknownError = "unkonw error";

// Looks the text up in the main bundle's localized strings, so the constants above act as keys and
// the caller gets the translated message.
std::string words(const char* text) { return kit::Bundle::main().localizedString(text); }

bool networkIsDown() { return NetworkUnit::sharedInstance()->isNetworkDisable(); }

bool timedOut(const kit::HttpRequest& r) {
    // Both a per-read timeout and a passed overall deadline count as a timeout for the error
    // message.
    const auto kind = r.error().kind;
    return kind == kit::HttpError::Kind::TimedOut || kind == kit::HttpError::Kind::DeadlinePassed;
}

// A 200 reply whose body is whole: headers present and a Content-Length equal to the body's.
bool bodyIsWhole(const kit::HttpRequest& r) {
    // A missing header or empty body fails at once. stoull must consume the whole header: "12"
    // with a 12-byte body passes, while "12 " stops after 2 of 3 characters and fails. Invalid or
    // out-of-range text throws and is caught as false.
    auto length = r.responseHeader("Content-Length");
    if (!length || r.responseData().empty()) return false;
    try {
        size_t used = 0;
        const unsigned long long n = std::stoull(*length, &used);
        return used == length->size() && n == r.responseData().size();
    } catch (...) {
        return false;
    }
}

// The catalogue's item array, or nothing when the body is no catalogue.
const json* catalogueItems(const json& root) {
    // Only the shape {"frames":{"frame":[...]}} is accepted. For any other root, null is returned,
    // which the frame parser turns into an empty catalogue and the decorate parser into no
    // catalogue.
    if (!root.is_object()) return nullptr;
    auto frames = root.find("frames");
    if (frames == root.end() || !frames->is_object()) return nullptr;
    auto frame = frames->find("frame");
    if (frame == frames->end() || !frame->is_array()) return nullptr;
    return &*frame;
}

std::optional<std::string> textMember(const json& item, const char* name) {
    auto it = item.find(name);
    if (it == item.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// "no", "type" and "id" come as decimal text or as a number.
std::optional<kit::Value> numberMember(const json& item, const char* name) {
    auto it = item.find(name);
    if (it == item.end()) return std::nullopt;
    // Text is kept as given, without checking that it is decimal. Floats, booleans and null give
    // nothing, so the item is dropped by the parsers.
    if (it->is_string()) return kit::Value(it->get<std::string>());
    if (it->is_number_integer()) return kit::Value(it->get<long long>());
    return std::nullopt;
}

std::optional<std::string> idMember(const json& item) {
    auto id = numberMember(item, "id");
    if (!id) return std::nullopt;
    // A numeric id becomes its decimal text, so 42 and "42" give the same frameID entry.
    if (const std::string* s = id->asString()) return *s;
    return std::to_string(*id->asInt());
}

void showNoNetworkAlert() {
    // The alert is built and shown from the main run loop, whichever thread found the network
    // down.
    kit::RunLoop::main().post([] {
        kit::AlertView::create("网络", "当前没有网络,不能下载", {}, std::string("确定"))->show();
    });
}

// Blank text nodes are dropped, so whitespace between elements does not show up as text.
std::optional<ShellXml> parseXml(const std::string& body) { return ShellXml::parse(body, {.dropBlankText = true}); }

std::vector<std::string> texts(const ShellXml& doc, const std::string& xpath) {
    std::vector<std::string> out;
    for (const auto& node : doc.selectNodes(xpath)) out.push_back(node.text());
    return out;
}

// What "//frames/frame[i]/<path>" selects for every i from 1 to `count` (the i-th frame of each
// "frames" element), found in one walk of the frames instead of one whole-document query each.
std::vector<std::vector<ShellXmlElement>> byFramePosition(const ShellXml& doc, size_t count,
                                                          std::initializer_list<std::string_view> path) {
    // The result always has exactly `count` entries. Frames past `count` in a "frames" element are
    // ignored, and the i-th frame of several "frames" elements adds to the same entry i, as the
    // XPath position predicate would.
    std::vector<std::vector<ShellXmlElement>> out(count);
    for (const ShellXmlNode& frames : doc.selectNodes("//frames")) {
        const auto list = frames.children("frame");
        for (size_t i = 0; i < list.size() && i < count; ++i) {
            std::vector<ShellXmlNode> level{list[i]};
            // Each step keeps every matching child of every node at the previous level, so
            // {"res","pic"} gathers all pic elements under all res elements of that frame.
            for (std::string_view step : path) {
                std::vector<ShellXmlNode> next;
                for (const ShellXmlNode& n : level)
                    for (const ShellXmlNode& c : n.children(step)) next.push_back(c);
                level = std::move(next);
            }
            for (const ShellXmlNode& n : level) out[i].push_back(n.element());
        }
    }
    return out;
}

std::shared_ptr<kit::HttpRequest> getWithAgent(const std::string& url, double timeOut) {
    auto request = kit::HttpRequest::create(url);
    request->addRequestHeader("User-Agent", kit::HttpRequest::defaultUserAgent());
    request->setTimeOutSeconds(timeOut);
    return request;
}

// A URL for the log: no password or token in it.
std::string loggable(const std::string& url) {
    // Everything after the first '?' is cut: "a/b?x=1" is logged as "a/b?…".
    const auto query = url.find('?');
    return query == std::string::npos ? url : url.substr(0, query) + "?…";
}

// Holds the process-wide instance; it is read and written only under sharedSlotMutex.
std::shared_ptr<HttpOperator>& sharedSlot() {
    static std::shared_ptr<HttpOperator> slot;
    return slot;
}
std::mutex& sharedSlotMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

FrameCatalogue HttpOperator::parseFrameCatalogue(const std::string& body) {
    FrameCatalogue out;
    // With exceptions off, a malformed body parses to a discarded value rather than throwing. That
    // value is no object, so catalogueItems returns null and the result is an empty catalogue.
    const json root = json::parse(body, nullptr, false);
    const json* items = catalogueItems(root);
    if (!items) return out;
    for (const json& item : *items) {
        if (!item.is_object()) continue;
        auto thumb = textMember(item, "thumb");
        auto name = textMember(item, "name");
        auto id = idMember(item);
        auto tj = textMember(item, "tj_id");
        auto no = numberMember(item, "no");
        auto type = numberMember(item, "type");
        // An item the lists cannot carry whole, or whose key is no plain file name, is left out.
        if (!thumb || !name || !id || !tj || !no || !type || !kit::files::isSafeName(*thumb)) continue;
        std::vector<std::string> files;
        // A missing or non-array "pic" gives the item an empty file list; entries without a string
        // "img" are skipped.
        if (auto pic = item.find("pic"); pic != item.end() && pic->is_array()) {
            for (const json& p : *pic)
                if (p.is_object())
                    if (auto img = textMember(p, "img")) files.push_back(*img);
        }
        // Keyed by the index the item is about to take in the parallel lists, read before thumb
        // grows: the first kept item gets 0. Skipped items take no index, so the keys stay dense.
        out.rec[static_cast<int>(out.thumb.size())] = std::move(files);
        out.thumb.push_back(*thumb);
        out.name.push_back(*name);
        out.frameID.push_back(*id);
        out.tj_id.push_back(*tj);
        out.framedownloadno.push_back(*no);
        out.framedownloadtype.push_back(*type);
    }
    return out;
}

std::optional<DecorateCatalogue> HttpOperator::parseDecorateCatalogue(const std::string& body) {
    const json root = json::parse(body, nullptr, false);
    const json* items = catalogueItems(root);
    if (!items) return std::nullopt;
    DecorateCatalogue out;
    for (const json& item : *items) {
        if (!item.is_object()) continue;
        auto tj = textMember(item, "tj_id");
        auto thumb = textMember(item, "thumb");
        auto no = numberMember(item, "no");
        auto type = numberMember(item, "type");
        std::optional<std::string> pic;
        // Only the first "pic" entry is used, and it must be a non-empty string for the item to be
        // kept.
        if (auto p = item.find("pic"); p != item.end() && p->is_array() && !p->empty() && (*p)[0].is_string())
            pic = (*p)[0].get<std::string>();
        if (!tj || !thumb || !no || !type || !pic || pic->empty() || !kit::files::isSafeName(*thumb)) continue;
        out.decorate_tjid.push_back(*tj);
        out.decorate_thumb.push_back(*thumb);
        out.decorate_pic.push_back(*pic);
        out.decorate_no.push_back(*no);
        out.decorate_type.push_back(*type);
        // The name is optional here: an item without one adds nothing to decorate_name, so that
        // list can be shorter than the others.
        if (auto name = textMember(item, "name")) out.decorate_name.push_back(*name);
    }
    return out;
}

void HttpOperator::registerSettings() {
    // Runs before every read of these settings, so the defaults are in place whether or not an
    // instance was constructed first.
    auto& s = kit::Settings::shared();
    s.registerDefault(kAlbumUploadHostSetting, "http://album.razoz.cn");
    s.registerDefault(kFreeCollageHostSetting, "http://frames.razoz.cn");
    s.registerDefault(kUserIdHashPrefixSetting, "rz0album1x");
    s.registerDefault(kFramesXmlUrlsSetting,
                      "http://material.razoz.cn/frames_xml/frames.xml,http://material.razoz.cn/frames_xml/frames_long.xml,"
                      "http://material.razoz.cn/frames_xml/frames_long2.xml");
    s.registerDefault(kFestivalFramesXmlUrlSetting, "http://material.razoz.cn/frames_xml/festival.xml");
}

std::string HttpOperator::freeCollageCatalogueUrl() {
    registerSettings();
    return kit::Settings::shared().get(kFreeCollageHostSetting) + "/vexa_frames_i/frame_update160.json";
}

std::shared_ptr<HttpOperator> HttpOperator::create() { return std::make_shared<HttpOperator>(); }

HttpOperator::HttpOperator() {
    registerSettings();
    err_msg_.reserve(256);
}

HttpOperator::~HttpOperator() = default;

// --- catalogues and files

std::optional<FrameCatalogue> HttpOperator::translate_vexa_camera_frame_JSON(const std::string& url) {
    // When the network is down this returns nothing without setting err_msg, unlike the decorate
    // fetch.
    if (networkIsDown()) return std::nullopt;
    auto request = getWithAgent(url, kFrameCatalogueTimeOut * timeOutScale());
    request->startSynchronous();
    if (request->error() || request->responseStatusCode() != 200 || !bodyIsWhole(*request)) {
        // The timeout text is chosen only when the status is not 200 and the error is a timeout. A
        // 200 reply with a short body gets the generic message.
        setErr_msg(words(request->responseStatusCode() != 200 && timedOut(*request) ? kTimedOut : kOtherError));
        return std::nullopt;
    }
    // A body that parses to no catalogue still yields an empty FrameCatalogue, not nullopt.
    return parseFrameCatalogue(request->responseData());
}

std::optional<FrameCatalogue> HttpOperator::translate_vexa_camera_frame_check_JSON(const std::string& url) {
    if (networkIsDown()) return std::nullopt;
    // Repeats the network check that the called method also makes.
    return translate_vexa_camera_frame_JSON(url);
}

std::optional<DecorateCatalogue> HttpOperator::translate_beauty_decorate_class_not_check_JSON(const std::string& url) {
    if (networkIsDown()) {
        setErr_msg(words(kNoNetwork));
        return std::nullopt;
    }
    // The cache key is the MD5 hex of the URL, so each catalogue URL has one entry.
    const std::string key = kit::Digest::md5Hex(url);
    if (auto cached = kit::DiskCache::shared().data(key)) {
        // A cached body that no longer parses yields an empty catalogue without going to the
        // network.
        if (auto catalogue = parseDecorateCatalogue(*cached)) return catalogue;
        return DecorateCatalogue{};
    }
    // Unlike the frame catalogue fetch, this request carries no explicit User-Agent header.
    auto request = kit::HttpRequest::create(url);
    request->setTimeOutSeconds(kDecorateCatalogueTimeOut * timeOutScale());
    request->startSynchronous();
    if (request->error() || request->responseStatusCode() != 200 || !bodyIsWhole(*request)) {
        setErr_msg(words(request->responseStatusCode() != 200 && timedOut(*request) ? kTimedOut : kOtherError));
        return std::nullopt;
    }
    auto catalogue = parseDecorateCatalogue(request->responseData());
    // Only a body that parses as a catalogue is cached, so a bad reply is fetched again on the
    // next call.
    if (!catalogue) return DecorateCatalogue{};
    kit::DiskCache::shared().storeData(key, request->responseData(), kCatalogueCacheLifetime);
    return catalogue;
}

std::string HttpOperator::notCheckNetStateDownLoad(const std::string& url) {
    // No network check is made here; callers that want one go through downLoad.
    auto fetch = kit::HttpRequest::create(url);
    fetch->setTimeOutSeconds(kFileTimeOut * timeOutScale());
    fetch->setShouldContinueWhenAppEntersBackground(true);
    {
        // Starting a download cancels the one still running on this object, so each instance has
        // at most one live download. The request is kept so that downLoad can read its status
        // afterwards.
        std::lock_guard<std::mutex> lock(mutex_);
        if (request) request->cancel();
        request = fetch;
    }
    // A failed start and a non-200 status both return an empty string, the same as an empty body.
    if (!fetch->startSynchronous() || fetch->responseStatusCode() != 200) return {};
    return fetch->responseData();
}

std::string HttpOperator::downLoad(const std::string& url) {
    if (networkIsDown()) {
        showNoNetworkAlert();
        return {};
    }
    std::string body = notCheckNetStateDownLoad(url);
    std::shared_ptr<kit::HttpRequest> last;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The status examined below belongs to the request stored by the latest download on this
        // object.
        last = request;
    }
    if (last && last->responseStatusCode() != 200)
        kit::Log::info("下载边框错误码;" + std::to_string(last->responseStatusCode()) + ",地址:" + loggable(url));
    return body;
}

std::optional<kit::Value> HttpOperator::translateFramesXML(const std::string& url) {
    if (networkIsDown()) return std::nullopt;
    registerSettings();
    const std::string configured = kit::Settings::shared().get(kFramesXmlUrlsSetting);
    std::vector<std::string> addresses;
    // Empty entries are kept. For "a,b" (size 3) the loop yields "a" (comma at 1), then "b" (find
    // gives npos, clamped to 3), then stops at start 4. A trailing comma adds an empty entry, and
    // an empty setting gives one empty entry.
    for (size_t start = 0; start <= configured.size();) {
        const size_t comma = std::min(configured.find(',', start), configured.size());
        addresses.push_back(configured.substr(start, comma - start));
        start = comma + 1;
    }
    kit::ValueDict out;
    const auto at = std::find(addresses.begin(), addresses.end(), url);
    // A URL that is empty or not among the configured ones gives an empty dictionary, not nullopt.
    if (url.empty() || at == addresses.end()) return kit::Value(out);
    // Any configured address after the first is treated as a long-frame list, so "long" attributes
    // are collected for it.
    const bool withLong = at != addresses.begin();
    // This timeout is not multiplied by timeOutScale, unlike the JSON fetches.
    auto fetch = getWithAgent(url, kFrameCatalogueTimeOut);
    if (!fetch->startSynchronous() || fetch->responseStatusCode() != 200) return kit::Value(out);
    auto doc = parseXml(fetch->responseData());
    if (!doc) return kit::Value(out);
    kit::ValueArray ids, tjIds, longs, names, thumbs, sizes;
    kit::ValueDict rec;
    int index = 0;
    // A missing attribute becomes an empty string, so ids, tj_ids and longs get one entry per
    // frame.
    const auto frames = doc->select("//frames/frame");
    for (const auto& frame : frames) {
        auto attr = [&](const char* name) {
            auto it = frame.attributes.find(name);
            return kit::Value(it == frame.attributes.end() ? std::string() : it->second);
        };
        ids.push_back(attr("id"));
        tjIds.push_back(attr("tj_id"));
        if (withLong) longs.push_back(attr("long"));
        ++index;
    }
    // Names, thumbs and sizes are collected separately in document order, one per matching node
    // rather than one per frame.
    for (const auto& t : texts(*doc, "//frames/frame/name")) names.emplace_back(t);
    for (const auto& t : texts(*doc, "//frames/frame/thumb")) thumbs.emplace_back(t);
    for (const auto& t : texts(*doc, "//frames/frame/size")) sizes.emplace_back(t);
    const auto pics = byFramePosition(*doc, size_t(index), {"res", "pic"});
    for (int i = 1; i <= index; ++i) {
        kit::ValueArray files;
        for (const auto& pic : pics[size_t(i - 1)]) files.emplace_back(pic.text);
        // rec keys are the zero-based frame index as text: "0", "1" and so on.
        rec.emplace(std::to_string(i - 1), kit::Value(std::move(files)));
    }
    out = {{"ids", kit::Value(ids)},       {"tj_ids", kit::Value(tjIds)}, {"longs", kit::Value(longs)},
           {"names", kit::Value(names)},   {"thumbs", kit::Value(thumbs)}, {"sizes", kit::Value(sizes)},
           {"rec", kit::Value(rec)}};
    return kit::Value(out);
}

std::optional<kit::Value> HttpOperator::glemoraTranslateFestivalFramesXML() {
    if (networkIsDown()) {
        showNoNetworkAlert();
        return std::nullopt;
    }
    registerSettings();
    auto fetch = getWithAgent(kit::Settings::shared().get(kFestivalFramesXmlUrlSetting), kFrameCatalogueTimeOut);
    if (!fetch->startSynchronous() || fetch->responseStatusCode() != 200) return std::nullopt;
    auto doc = parseXml(fetch->responseData());
    if (!doc) return std::nullopt;
    kit::ValueArray frames;
    const auto nodes = doc->select("//frames/frame");
    // Each frame's parts by its position, as "//frames/frame[i]/..." would select them.
    std::map<std::string, std::vector<std::vector<ShellXmlElement>>> parts;
    // Does one walk per child name instead of one whole-document query per frame and child.
    for (const char* child : {"name", "thumb", "bkcolor", "text"}) parts[child] = byFramePosition(*doc, nodes.size(), {child});
    const auto picsByFrame = byFramePosition(*doc, nodes.size(), {"res", "pic"});
    for (size_t i = 0; i < nodes.size(); ++i) {
        kit::ValueDict frame;
        for (const char* attr : {"id", "tj_id"}) {
            auto it = nodes[i].attributes.find(attr);
            frame.emplace(attr, kit::Value(it == nodes[i].attributes.end() ? std::string() : it->second));
        }
        for (const char* child : {"name", "thumb", "bkcolor"}) {
            const auto& found = parts[child][i];
            // Only the first matching element is used; a frame without one gets an empty string.
            frame.emplace(child, kit::Value(found.empty() ? std::string() : found.front().text));
        }
        kit::ValueArray slots;
        // Each text element becomes a dictionary of its attributes, in attribute order.
        for (const auto& slot : parts["text"][i]) {
            kit::ValueDict s;
            for (const auto& [k, v] : slot.attributes) s.emplace(k, kit::Value(v));
            slots.emplace_back(std::move(s));
        }
        frame.emplace("texts", kit::Value(std::move(slots)));
        kit::ValueArray groups, group;
        for (const auto& pic : picsByFrame[i]) {
            group.emplace_back(pic.text);
            // Pics are grouped in runs of five, and the remainder forms a last group: 12 pics give
            // groups of 5, 5 and 2.
            if (group.size() == 5) groups.emplace_back(std::exchange(group, {}));
        }
        if (!group.empty()) groups.emplace_back(std::move(group));
        frame.emplace("rec", kit::Value(std::move(groups)));
        frames.emplace_back(std::move(frame));
    }
    return kit::Value(std::move(frames));
}

std::string HttpOperator::md5Hash(std::string_view bytes) { return kit::Digest::md5Hex(bytes); }

std::string HttpOperator::_createUUID() { return kit::Digest::uuid(); }

std::shared_ptr<HttpOperator> HttpOperator::shareInstant() {
    std::lock_guard<std::mutex> lock(sharedSlotMutex());
    // Created lazily. After releaseInstant the next call makes a fresh instance, while holders of
    // the old pointer keep theirs alive.
    if (!sharedSlot()) sharedSlot() = create();
    return sharedSlot();
}

void HttpOperator::releaseInstant() {
    std::lock_guard<std::mutex> lock(sharedSlotMutex());
    sharedSlot().reset();
}

// --- fields

void HttpOperator::setTimeOutScale(double scale) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A zero or negative scale falls back to 1, so the scaled timeouts never become zero or
    // negative.
    timeOutScale_ = scale > 0 ? scale : 1;
}
double HttpOperator::timeOutScale() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return timeOutScale_;
}

std::string HttpOperator::err_msg() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return err_msg_;
}
void HttpOperator::setErr_msg(std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    err_msg_ = std::move(text);
}
std::string HttpOperator::clientId() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return clientId_;
}
void HttpOperator::setClientId(std::string id) {
    std::lock_guard<std::mutex> lock(mutex_);
    clientId_ = std::move(id);
}
std::string HttpOperator::login_vexa_id() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return login_vexa_id_;
}
void HttpOperator::setLogin_vexa_id(std::string id) {
    std::lock_guard<std::mutex> lock(mutex_);
    login_vexa_id_ = std::move(id);
}
void HttpOperator::setDelegate(std::weak_ptr<HttpOperatorDelegate> delegate) {
    std::lock_guard<std::mutex> lock(mutex_);
    delegate_ = std::move(delegate);
}
std::shared_ptr<HttpOperatorDelegate> HttpOperator::delegateLocked() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a strong pointer, or null once the delegate is gone, read under the same lock that
    // setDelegate takes.
    return delegate_.lock();
}
