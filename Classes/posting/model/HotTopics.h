#pragma once
// The hot-topic list: the service's reply ("result" and topic/item elements, each item's text
// the keyword and its "intro" the detail) and its cache file in the temporary folder (a JSON
// list of {"keyword", "detail"}, written atomically, only with at least one entry). The
// start-up job, the composer and the topic chooser all read and write it here.
#include <optional>
#include <string>
#include <vector>

struct HotTopic {
    std::string keyword;
    std::string detail;
};

class HotTopics {
public:
    // What a reply says.
    struct Reply {
        enum Kind { Unreadable, Refused, Topics } kind = Unreadable;
        std::vector<HotTopic> topics;  // may be empty for Topics
    };
    static Reply parse(const std::string& body);

    // The cache, or nothing when the file is missing or not a list of topics.
    static std::optional<std::vector<HotTopic>> read(const std::string& path);
    static bool exists(const std::string& path);
    // False (nothing written) for an empty list or a failed write.
    static bool write(const std::string& path, const std::vector<HotTopic>& topics);

    // The four topics shown with neither network nor cache.
    static std::vector<HotTopic> builtIn();
};
