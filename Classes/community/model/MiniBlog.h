#pragma once
// A community post as the service sends it in a post-list reply and the feeds keep it.
// Every field is text; a reply that lacks an element leaves its field absent, which counts
// as empty (or 0 for the two counts) wherever it is used.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/foundation/Value.h"

class MiniBlog {
public:
    using Text = std::optional<std::string>;

    Text mid = std::string();  // row id in a local post store
    Text blogId = std::string();
    Text content = std::string();  // as received: the service's markup and entities
    Text date = std::string();     // "yyyy-MM-dd HH:mm:ss", Asia/Shanghai
    Text fakedate = std::string();
    Text localurl = std::string();
    Text imageUrl = std::string();
    Text sourceUrl = std::string();
    Text sendBy = std::string();
    Text replyNum = std::string("0");
    Text userId = std::string();
    Text userName = std::string();
    Text userIcon = std::string();
    Text gps = std::string();  // "latitude,longitude"
    Text imageId = std::string();
    Text voteCnt = std::string("0");
    Text topicId = std::string();
    Text topicTitle = std::string();
    Text voted = std::string("0");  // the viewer's like, "1" or "0"
    Text from = std::string();
    Text gifUrl = std::string();
    Text thumbUrl = std::string();
    Text locationName = std::string();

    static std::shared_ptr<MiniBlog> create() { return std::make_shared<MiniBlog>(); }

    // The keyed-archive form: a dictionary of the archived texts under their field names
    // (absent ones left out); `from` and `thumbUrl` are not archived.
    kit::Value encodeWithCoder() const;
    // A record read back from that form; a missing or non-text key reads as absent, and so
    // do `from` and `thumbUrl`.
    static std::shared_ptr<MiniBlog> createWithCoder(const kit::Value& archived);

    // Archives a list of posts to a JSON file of its own (atomically) and reads it back;
    // nothing when the file is missing or not such an archive.
    static bool archivePosts(const std::vector<std::shared_ptr<MiniBlog>>& posts, const std::string& path);
    static std::optional<std::vector<std::shared_ptr<MiniBlog>>> unarchivePosts(const std::string& path);

    // The text of a field, "" when absent.
    static const std::string& textOf(const Text& field);
};
using MiniBlogPtr = std::shared_ptr<MiniBlog>;
