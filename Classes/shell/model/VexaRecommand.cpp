/*
 * Keeps local copies of the recommended-apps lists, one per class, plus each entry's thumbnail. A
 * run walks all_type_ through get_recommand and getRecommandFinished, which compares the reply's
 * MD5 with the one stored in user defaults, archives changed lists and calls advance. After the
 * last class, get_recommand_pic works through a queue of entries without a thumbnail, front first,
 * writing each file and marking its entry with pic_uri. Callbacks hold only weak references, and
 * endRun drops the shared instance when the run ends.
 */
#include "Classes/shell/model/VexaRecommand.h"

#include <mutex>

#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/base/StringHelper.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/KeyedArchive.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/UrlEncoding.h"

using kit::HttpRequest;

namespace {

std::mutex instanceMutex;                 // guards instance
std::shared_ptr<VexaRecommand> instance;  // the shared one, made on first use

// Entries leave as an array of string dictionaries: the form syncRecommandInfo archives and
// describe prints as JSON.
kit::Value toValue(const std::vector<VexaRecommand::Entry>& entries) {
    kit::ValueArray out;
    for (const auto& e : entries) {
        kit::ValueDict d;
        for (const auto& [k, v] : e) d[k] = v;
        out.emplace_back(std::move(d));
    }
    return out;
}

// Entries from an archive; members that are not texts are left out.
std::vector<VexaRecommand::Entry> fromValue(const kit::Value& value) {
    std::vector<VexaRecommand::Entry> out;
    const auto* array = value.asArray();
    if (!array) return out;
    for (const auto& item : *array) {
        const auto* dict = item.asDict();
        // An array item that is not a dictionary is dropped, while a dictionary with no text
        // members still yields an empty entry.
        if (!dict) continue;
        VexaRecommand::Entry e;
        for (const auto& [k, v] : *dict)
            if (const auto* s = v.asString()) e[k] = *s;
        out.push_back(std::move(e));
    }
    return out;
}

std::string describe(const std::vector<VexaRecommand::Entry>& entries) { return toValue(entries).toJson(); }

bool isWhole(const HttpRequest& r) {
    if (r.responseStatusCode() != 200 || r.responseHeaders().empty() || r.responseData().empty()) return false;
    auto declared = r.responseHeader("Content-Length");
    return declared && StringHelper::longLongValue(*declared) == static_cast<long long>(r.responseData().size());
}

// A missing key reads as "", so absent and empty look alike to every caller.
std::string field(const VexaRecommand::Entry& e, const std::string& key) {
    auto it = e.find(key);
    return it == e.end() ? std::string() : it->second;
}

}  // namespace

// The lock makes concurrent first callers share one object. make_shared gives the shared ownership
// weak_from_this needs in the request callbacks.
std::shared_ptr<VexaRecommand> VexaRecommand::shareInstant() {
    std::lock_guard<std::mutex> lock(instanceMutex);
    if (!instance) instance = std::make_shared<VexaRecommand>();
    return instance;
}

void VexaRecommand::releaseInstant() {
    std::shared_ptr<VexaRecommand> gone;
    {
        std::lock_guard<std::mutex> lock(instanceMutex);
        // The instance is swapped out under the lock but destroyed when gone leaves scope, after
        // the lock is released. Its destructor's cancels therefore run without instanceMutex held.
        gone.swap(instance);
    }
    // A running callback holds its own reference, so the instance outlives it.
}

VexaRecommand::VexaRecommand() = default;

VexaRecommand::~VexaRecommand() {
    if (request_) request_->cancel();
    if (pic_request_) pic_request_->cancel();
}

// Only the retry count and the class index are cleared; nopic_recommand_, finished_ and both
// progress flags keep their values.
void VexaRecommand::reset() {
    retry_ = 0;
    curr_type_idx_ = 0;
}

void VexaRecommand::start_get_recommand() { get_recommand_inter(); }

void VexaRecommand::get_recommand_inter() {
    // An index past the list, such as 3 with three classes, asks for nothing.
    if (curr_type_idx_ >= 0 && curr_type_idx_ < static_cast<int>(all_type_.size()))
        get_recommand(all_type_[size_t(curr_type_idx_)]);
}

void VexaRecommand::get_recommand(const std::string& type) {
    // A call while a list request is pending is dropped, not queued. Both completion paths clear
    // the flag before asking for the next class.
    if (in_progress_) return;
    in_progress_ = true;
    if (request_) request_->cancel();
    // For class "2" and bundle version v this gives
    // "Recommend/app_list.php?ctype=vexacamera_iphone&version=v&class=2&os=iphone" before
    // creatRequestUrl.
    const std::string path = std::string(kListPath) + "?ctype=vexacamera_iphone&version=" +
                             kit::url::escapeValue(kit::Bundle::main().version()) + "&class=" +
                             kit::url::escapeValue(type) + "&os=iphone";
    request_ = HttpRequest::create(NetworkUtils::creatRequestUrl(path));
    request_->setTimeOutSeconds(kTimeOutSeconds);
    request_->setShouldContinueWhenAppEntersBackground(true);
    std::weak_ptr<VexaRecommand> weak = weak_from_this();
    // The class rides on the request itself, so the completion reads which list it got from
    // userInfo rather than from curr_type_idx_.
    request_->setUserInfo({{"type", type}});
    request_->setCompletionCallback([weak](HttpRequest& r) {
        if (auto self = weak.lock()) self->getRecommandFinished(r);
    });
    request_->setFailedCallback([weak](HttpRequest& r) {
        if (auto self = weak.lock()) self->getRecommandFailed(r.responseStatusCode());
    });
    request_->startAsynchronous();
}

std::optional<std::vector<VexaRecommand::Entry>> VexaRecommand::parseList(const std::string& body,
                                                                          const std::string& type) {
    auto doc = ShellXml::parse(body);
    if (!doc) return std::nullopt;
    std::vector<Entry> out;
    const auto nodes = doc->selectNodes("//apps/item");
    const auto elements = doc->select("//apps/item");  // the same items, with their attributes
    // Items are paired by position in the two selections, and the loop stops at the shorter one.
    for (size_t i = 0; i < nodes.size() && i < elements.size(); ++i) {
        Entry e;
        bool complete = true;
        for (const auto& [child, key] : {std::pair<const char*, const char*>{"name", "name"},
                                         {"downloadurl", "link"},
                                         {"thumb", "pic_url"},
                                         {"info", "info"}}) {
            auto text = nodes[i].childText(child);
            // All four children need non-empty text, or the item is skipped. Every kept entry
            // therefore has a pic_url for the thumbnail phase.
            if (!text || text->empty()) complete = false;
            else e[key] = *text;
        }
        if (!complete) continue;
        e["type"] = type;
        auto id = elements[i].attributes.find("id");
        if (id != elements[i].attributes.end()) e["id"] = id->second;
        else e.erase("info");  // the entry ends after its class
        out.push_back(std::move(e));
    }
    return out;
}

void VexaRecommand::getRecommandFinished(HttpRequest& r) {
    // The flag is cleared first, or the get_recommand reached through advance or
    // getRecommandFailed would be dropped by its own guard.
    in_progress_ = false;
    if (r.responseStatusCode() != 200) {
        getRecommandFailed(r.responseStatusCode());
        return;
    }
    const std::string type = r.userInfo().at("type");
    const std::string md5 = kit::Digest::md5Hex(r.responseData());
    const auto stored = getRecommandXMLMd5(type);
    kit::Log::info("cpm lcmd5:" + kit::text::orNull(stored) + " rm_md5:" + md5);
    // An unchanged digest leaves the archive untouched and moves on; missing thumbnails of that
    // class are still fetched later.
    if (stored && *stored == md5) {
        advance();
        return;
    }
    auto entries = parseList(r.responseData(), type);
    // Here nothing advances or retries: curr_type_idx_ stays and in_progress_ is false, so the run
    // continues only on a new get_recommand_inter or start_get_recommand.
    if (!entries) {
        // Kept as an empty list with its digest, so the same reply counts as unchanged next time.
        syncRecommandInfo(std::vector<Entry>{}, type, true);
        saveRecommandXMLMd5(type, md5);
        kit::Log::error("recommand list of class " + type + " is no XML; the run stops");
        return;
    }
    auto readBack = syncRecommandInfo(*entries, type, true);
    kit::Log::info("sav recommand:" + (readBack ? describe(*readBack) : std::string(kit::kNullText)));
    saveRecommandXMLMd5(type, md5);
    advance();
}

void VexaRecommand::advance() {
    // After class index 2 the index becomes 3, equal to the size, so the thumbnails start. retry_
    // is reset only here, so all list requests share one failure budget.
    ++curr_type_idx_;
    if (curr_type_idx_ < static_cast<int>(all_type_.size())) {
        get_recommand_inter();
        return;
    }
    retry_ = 0;
    kit::Log::info("getRecommandFinished now get_recommand_pic");
    get_recommand_pic();
}

void VexaRecommand::getRecommandFailed(int status) {
    kit::Log::error("vexa getRecommandFailed:" + std::to_string(status));
    in_progress_ = false;
    ++retry_;
    // With kMaxRetry 2, failures one and two re-ask the current class. A third makes no further
    // request, and neither the thumbnails nor endRun follow.
    if (retry_ <= kMaxRetry) get_recommand_inter();
}

std::vector<VexaRecommand::Entry> VexaRecommand::get_nopic_recommand_info() const {
    std::vector<Entry> out;
    for (const auto& type : all_type_) {
        // With the write flag off this only reads; a class whose archive cannot be read
        // contributes nothing.
        auto entries = syncRecommandInfo(std::nullopt, type, false);
        if (!entries) continue;
        for (auto& e : *entries)
            if (field(e, "pic_uri").empty()) out.push_back(std::move(e));
    }
    return out;
}

void VexaRecommand::dropUnnamable() {
    // Runs right after the queue is filled, so nopic_recommand_ holds a value. Removing such
    // entries here keeps one unusable name at the front from using up the thumbnail retries
    // through failing safeJoin.
    auto& waiting = *nopic_recommand_;
    for (auto it = waiting.begin(); it != waiting.end();) {
        if (kit::files::isSafeName(thumbnailName(*it))) {
            ++it;
            continue;
        }
        kit::Log::error("recommand thumbnail skipped: \"" + thumbnailName(*it) + "\" is no plain file name");
        it = waiting.erase(it);
    }
}

void VexaRecommand::get_recommand_pic() {
    // While a thumbnail download is pending, a further call returns at once.
    if (progress_in_get_pic_) {
        kit::Log::info("get_friend_pic progress_in_get_friend");
        return;
    }
    // The queue is built once and then reused, so a failed front entry is retried rather than
    // recomputed.
    if (!nopic_recommand_) {
        nopic_recommand_ = get_nopic_recommand_info();
        dropUnnamable();
    }
    if (pic_request_) pic_request_->cancel();
    pic_request_.reset();
    // An empty queue is rebuilt from the archives once more, and the run ends only if it is still
    // empty.
    if (nopic_recommand_->empty()) {
        kit::Log::error("get_recommand_pic no recommand reget!");
        nopic_recommand_ = get_nopic_recommand_info();
        dropUnnamable();
        if (nopic_recommand_->empty()) {
            progress_in_get_pic_ = false;
            endRun();
            return;
        }
    }
    progress_in_get_pic_ = true;
    // The front entry leaves the queue only in getPicFinished, after its file and archive are
    // written.
    const std::string url = field(nopic_recommand_->front(), "pic_url");
    kit::Log::error("get_friend_pic url:" + url);
    pic_request_ = HttpRequest::create(url);
    pic_request_->setTimeOutSeconds(kTimeOutSeconds);
    pic_request_->setShouldContinueWhenAppEntersBackground(true);
    std::weak_ptr<VexaRecommand> weak = weak_from_this();
    pic_request_->setCompletionCallback([weak](HttpRequest& r) {
        if (auto self = weak.lock()) self->getPicFinished(r);
    });
    pic_request_->setFailedCallback([weak](HttpRequest&) {
        if (auto self = weak.lock()) self->getPicFailed();
    });
    pic_request_->startAsynchronous();
}

std::string VexaRecommand::thumbnailName(const Entry& entry) {
    auto id = entry.find("id");
    // Type "2" and id "17" give "2_17.jpg".
    return field(entry, "type") + "_" + (id == entry.end() ? std::string(kit::kNullText) : id->second) + ".jpg";
}

void VexaRecommand::getPicFinished(HttpRequest& r) {
    // Only a whole picture is kept: an error page or a cut body counts as a failure. Its header
    // tells; the list shows it later, decoded off the main thread.
    if (!isWhole(r) || !kit::isOutsidePicture(r.responseData())) {
        getPicFailed();
        return;
    }
    const Entry first = nopic_recommand_->front();
    const std::string name = thumbnailName(first);
    auto path = kit::files::safeJoin(getRecommandImgFolder(), name);
    if (path) kit::Log::info("ads pic write to:" + *path);
    // A name with no usable path or a failed write counts as a failure, so the same entry is tried
    // again.
    if (!path || !kit::files::writeAtomic(*path, r.responseData())) {
        getPicFailed();
        return;
    }
    const std::string type = field(first, "type");
    // The archive is reread and pic_uri is set on each stored entry of that class whose id equals
    // the downloaded entry's.
    auto entries = syncRecommandInfo(std::nullopt, type, false).value_or(std::vector<Entry>{});
    for (auto& e : entries)
        if (e.count("id") && e["id"] == field(first, "id")) e["pic_uri"] = name;
    auto stored = syncRecommandInfo(entries, type, true);
    // The delegate hears of each stored thumbnail before the queue moves on.
    if (auto d = delegate()) d->getRecommandFinished();
    nopic_recommand_->erase(nopic_recommand_->begin());
    kit::Log::info("write pic ret:" + (stored ? describe(*stored) : std::string(kit::kNullText)));
    // The flag is cleared before the next call, or its guard would stop the next download. retry_
    // is not reset, so failures count over the whole thumbnail phase.
    progress_in_get_pic_ = false;
    get_recommand_pic();
}

void VexaRecommand::getPicFailed() {
    std::vector<Entry> waiting = nopic_recommand_.value_or(std::vector<Entry>{});
    kit::Log::error("getPicFailed reget:" + describe(waiting));
    progress_in_get_pic_ = false;
    ++retry_;
    // The same front entry is tried again; once failures exceed kMaxRetry the run ends.
    if (retry_ <= kMaxRetry) get_recommand_pic();
    else endRun();
}

void VexaRecommand::endRun() {
    finished_ = true;
    // Only the shared instance releases itself. The check takes the lock and lets it go before
    // releaseInstant, which takes the same non-recursive mutex.
    bool shared = false;
    {
        std::lock_guard<std::mutex> lock(instanceMutex);
        shared = instance.get() == this;
    }
    if (shared) releaseInstant();
}

std::optional<std::string> VexaRecommand::getRecommandXMLMd5(const std::string& type) {
    // The key for class "2" is "vexa_recommand_2". Nothing comes back before the first save, so
    // the first reply of a class is always parsed.
    return kit::UserDefaults::standard().stringForKey("vexa_recommand_" + type);
}

void VexaRecommand::saveRecommandXMLMd5(const std::string& type, const std::string& md5) {
    auto& defaults = kit::UserDefaults::standard();
    defaults.setString("vexa_recommand_" + type, md5);
    defaults.synchronize();
}

std::optional<std::string> VexaRecommand::archivePath(const std::string& type) {
    // Class "1" gives Documents/recommand_1.rtf.
    return kit::files::safeJoin(kit::Paths::documents(), "recommand_" + type + ".rtf");
}

std::optional<std::vector<VexaRecommand::Entry>> VexaRecommand::syncRecommandInfo(
    const std::optional<std::vector<Entry>>& entries, const std::string& type, bool write) {
    auto path = archivePath(type);
    if (!path) return std::nullopt;
    // Writing with no entries archives an empty array. The result is always what reading the file
    // back yields.
    if (write) kit::KeyedArchive::archiveRootObject(toValue(entries.value_or(std::vector<Entry>{})), *path);
    auto value = kit::KeyedArchive::unarchiveObjectWithFile(*path);
    if (!value || !value->asArray()) return std::nullopt;
    return fromValue(*value);
}

std::string VexaRecommand::getRecommandImgFolder() {
    const std::string folder = kit::Paths::documents() + "/recommand_img";
    // When the folder cannot be made, Documents is used, so thumbnails then land beside the
    // archives.
    if (kit::files::isDirectory(folder) || kit::files::makeDirectories(folder)) return folder;
    kit::Log::error("create dir fail!]");
    return kit::Paths::documents();
}
