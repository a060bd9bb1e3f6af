#pragma once
// The two replies the search screens read as whole documents: the city's hot information
// (hot business areas, hot cuisines, hot keywords) and the full-text suggestions while the
// user types; and the request paths that ask for them.
#include <string>
#include <string_view>
#include <vector>

// One entry of a hot group: its key (location or cuisine key) and the name shown.
struct HotItem {
    std::string key;
    std::string name;
};

struct HotInfo {
    enum class Status {
        Accepted,   // parsed, result "0000"
        Empty,      // no bytes
        NotXml,     // not one well-formed document
        NoContent,  // result 404: nothing to show
        Failed,     // any other result, or none
    };
    Status status = Status::Empty;
    // Indexes: kAreas, kCuisines, kKeywords; a group missing from the reply is empty.
    std::vector<std::vector<HotItem>> groups;
    bool accepted() const { return status == Status::Accepted; }
};

struct SuggestionReply {
    enum class Status {
        Unusable,       // not XML, or result "404"
        NoRestaurants,  // result "0000" without a restaurant
        Titles,         // result "0000" with restaurants
        OtherResult,    // any other result: the shown list stays
    };
    Status status = Status::Unusable;
    std::vector<std::string> titles;  // each restaurant's title, HTML references decoded
};

class SearchReplies {
public:
    static constexpr int kAreas = 0;
    static constexpr int kCuisines = 1;
    static constexpr int kKeywords = 2;

    // Items are read by position: an item's first child is its key, its second the name.
    static HotInfo readHotInfo(std::string_view bytes);
    static SuggestionReply readSuggestions(std::string_view bytes);

    // "FoodSearch/hot_info.php?cd=<city>".
    static std::string hotInfoPath(const std::string& city);
    // The typed text as it goes into a suggestion request: UTF-8, every reserved character
    // escaped too.
    static std::string encodeKeyword(const std::string& text);
    // "FoodSearch/search_res_fulltext.php?lid=<city>&keyword=<encoded>&s=<from>&l=<count>".
    static std::string suggestionPath(const std::string& city, const std::string& encodedKeyword, int from,
                                      int count);

    SearchReplies() = delete;
};
