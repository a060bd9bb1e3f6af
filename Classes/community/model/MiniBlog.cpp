/*
 * Turns MiniBlog records into keyed-archive values and back, and writes lists of them to a file.
 * The kArchived table of key and member-pointer pairs drives both directions. Adding a field there
 * makes it archived and read back with no other change.
 */
#include "Classes/community/model/MiniBlog.h"

#include <array>

#include "kit/foundation/KeyedArchive.h"

namespace {

// Pairs an archive key with the MiniBlog member it fills.
struct ArchivedField {
    const char* key;
    MiniBlog::Text MiniBlog::*field;
};

// Every field but `from` and `thumbUrl`, under its own name.
const std::array<ArchivedField, 21> kArchived = {{
    {"mid", &MiniBlog::mid},
    {"blogId", &MiniBlog::blogId},
    {"content", &MiniBlog::content},
    {"date", &MiniBlog::date},
    {"fakedate", &MiniBlog::fakedate},
    {"localurl", &MiniBlog::localurl},
    {"imageUrl", &MiniBlog::imageUrl},
    {"sourceUrl", &MiniBlog::sourceUrl},
    {"sendBy", &MiniBlog::sendBy},
    {"replyNum", &MiniBlog::replyNum},
    {"userId", &MiniBlog::userId},
    {"userName", &MiniBlog::userName},
    {"userIcon", &MiniBlog::userIcon},
    {"gps", &MiniBlog::gps},
    {"imageId", &MiniBlog::imageId},
    {"voteCnt", &MiniBlog::voteCnt},
    {"topicId", &MiniBlog::topicId},
    {"topicTitle", &MiniBlog::topicTitle},
    {"voted", &MiniBlog::voted},
    {"gifUrl", &MiniBlog::gifUrl},
    {"locationName", &MiniBlog::locationName},
}};

}  // namespace

const std::string& MiniBlog::textOf(const Text& field) {
    // The function-local static keeps the returned reference valid after the call returns.
    static const std::string empty;
    return field ? *field : empty;
}

// Absent fields are left out rather than written as "", so absent and empty survive a round trip.
// For example, an absent replyNum writes no "replyNum" key and reads back as absent.
kit::Value MiniBlog::encodeWithCoder() const {
    kit::Value out = kit::ValueDict{};
    for (const auto& a : kArchived) {
        if (const Text& v = this->*(a.field)) out.set(a.key, *v);
    }
    return out;
}

// Every table field is overwritten from the archive, so defaults such as voteCnt's "0" do not
// survive a missing key.
std::shared_ptr<MiniBlog> MiniBlog::createWithCoder(const kit::Value& archived) {
    auto post = create();
    for (const auto& a : kArchived) {
        const kit::Value* v = archived.find(a.key);
        const std::string* s = v ? v->asString() : nullptr;
        (*post).*(a.field) = s ? Text(*s) : std::nullopt;
    }
    // create() gives these two fields "", so they are reset to match the absent state the encoder
    // implies.
    post->from.reset();
    post->thumbUrl.reset();
    return post;
}

// Null entries are skipped, so the archive can hold fewer records than `posts`.
bool MiniBlog::archivePosts(const std::vector<MiniBlogPtr>& posts, const std::string& path) {
    kit::ValueArray list;
    list.reserve(posts.size());
    for (const auto& p : posts) {
        if (p) list.push_back(p->encodeWithCoder());
    }
    return kit::KeyedArchive::archiveRootObject(kit::Value(std::move(list)), path);
}

std::optional<std::vector<MiniBlogPtr>> MiniBlog::unarchivePosts(const std::string& path) {
    auto root = kit::KeyedArchive::unarchiveObjectWithFile(path);
    const kit::ValueArray* list = root ? root->asArray() : nullptr;
    if (!list) return std::nullopt;
    std::vector<MiniBlogPtr> posts;
    posts.reserve(list->size());
    for (const auto& item : *list) {
        // A single non-dictionary item rejects the whole file. An empty array still yields an
        // empty list, not nullopt.
        if (!item.asDict()) return std::nullopt;
        posts.push_back(createWithCoder(item));
    }
    return posts;
}
