/*
 * Turns the service's XML reply into a Reply, and moves the topic list between memory and a JSON
 * cache file. parse sorts a reply into Unreadable, Refused or Topics. read and write are the two
 * sides of the cache: read gives nothing rather than an empty list when the file or its top level
 * is wrong. builtIn is the list to fall back on when there is neither a reply nor a cache.
 */
#include "Classes/posting/model/HotTopics.h"

#include "Classes/base/ShellXml.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Value.h"

HotTopics::Reply HotTopics::parse(const std::string& body) {
    Reply reply;
    auto doc = ShellXml::parse(body);
    if (!doc) return reply;
    // Only a result present and other than "0000" refuses the reply; a document without any result
    // element is still read for its topics.
    if (auto result = doc->firstText("//xml/result"); result && *result != "0000") {
        reply.kind = Reply::Refused;
        return reply;
    }
    reply.kind = Reply::Topics;
    for (const auto& item : doc->select("//xml/topic/item")) {
        auto intro = item.attributes.find("intro");
        // An item without an intro attribute keeps its keyword and gets an empty detail.
        reply.topics.push_back({item.text, intro == item.attributes.end() ? std::string() : intro->second});
    }
    return reply;
}

bool HotTopics::exists(const std::string& path) { return kit::files::exists(path); }

std::optional<std::vector<HotTopic>> HotTopics::read(const std::string& path) {
    auto text = kit::files::read(path);
    if (!text) return std::nullopt;
    auto json = kit::Value::fromJson(*text);
    const kit::ValueArray* list = json ? json->asArray() : nullptr;
    if (!list) {
        kit::Log::warning("the hot-topic cache is not a list: ignored");
        return std::nullopt;
    }
    std::vector<HotTopic> topics;
    for (const auto& entry : *list) {
        const kit::ValueDict* d = entry.asDict();
        auto keyword = d ? d->find("keyword") : kit::ValueDict::const_iterator();
        // Entries that are not objects or lack a string keyword are skipped one at a time, so a
        // partly damaged cache still yields its good entries; a missing or non-string detail
        // becomes empty.
        if (!d || keyword == d->end() || !keyword->second.asString()) continue;
        auto detail = d->find("detail");
        topics.push_back({*keyword->second.asString(),
                          detail != d->end() && detail->second.asString() ? *detail->second.asString() : ""});
    }
    return topics;
}

bool HotTopics::write(const std::string& path, const std::vector<HotTopic>& topics) {
    // An empty list is never written, so an existing cache keeps its last non-empty topics.
    if (topics.empty()) return false;
    kit::ValueArray list;
    for (const auto& t : topics)
        list.push_back(kit::Value::dict({{"keyword", kit::Value(t.keyword)}, {"detail", kit::Value(t.detail)}}));
    // The folder made first is everything before the last slash, with owner-only mode 0700; for
    // example "/tmp/a/topics.json" makes "/tmp/a".
    kit::files::makeDirectories(path.substr(0, path.rfind('/')), 0700);
    if (!kit::files::writeAtomic(path, kit::Value(std::move(list)).toJson())) {
        kit::Log::error("cannot write the topic list " + path);
        return false;
    }
    return true;
}

// Every built-in topic has an empty detail.
std::vector<HotTopic> HotTopics::builtIn() {
    return {{"值得推荐的美食", ""}, {"我的diy美食", ""}, {"午餐分享", ""}, {"餐厅创意元素", ""}};
}
