/*
 * Turns the search replies into HotInfo and SuggestionReply values and builds the request paths
 * that ask for them. readHotInfo parses the whole document and reads its result code. Only on
 * "0000" does it collect three item groups, in the fixed order that kAreas, kCuisines and
 * kKeywords index. readSuggestions takes the first result node anywhere and, on "0000", gathers
 * the decoded restaurant titles. Everything is stateless. City values are escaped here, while the
 * suggestion keyword is expected already escaped by encodeKeyword.
 */
#include "Classes/restaurant/model/SearchReplies.h"

#include <cstdlib>
#include <optional>

#include "Classes/base/HtmlEntities.h"
#include "Classes/base/ShellXml.h"
#include "Classes/restaurant/model/Restaurant.h"
#include "kit/net/UrlEncoding.h"

namespace {

// Indentation never counts as a child.
std::optional<ShellXml> parseDocument(std::string_view bytes) {
    return ShellXml::parse(bytes, ShellXml::Options{.dropBlankText = true});
}

// Strips spaces, tabs, CR and LF from both ends, so " 0000\n" becomes "0000". An empty or
// all-blank string gives an empty string.
std::string trimmed(std::string s) {
    const auto* blanks = " \t\r\n";
    const auto b = s.find_first_not_of(blanks);
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

}  // namespace

HotInfo SearchReplies::readHotInfo(std::string_view bytes) {
    HotInfo info;
    // Empty bytes are not parsed at all and keep status Empty.
    if (bytes.empty()) return info;
    auto doc = parseDocument(bytes);
    if (!doc) {
        info.status = HotInfo::Status::NotXml;
        return info;
    }
    const auto result = doc->root().childText("result");
    const std::string status = trimmed(result.value_or(""));
    // 404 is compared as a number, so "0404" also counts. Success below needs the exact text
    // "0000". A missing result gives "", which atoi reads as 0, so it ends as Failed.
    if (std::atoi(status.c_str()) == 404) {
        info.status = HotInfo::Status::NoContent;
        return info;
    }
    if (status != "0000") {
        info.status = HotInfo::Status::Failed;
        return info;
    }
    // The order of the paths fixes the group indexes (areas 0, cuisines 1, keywords 2). A path
    // with no nodes still pushes an empty group, so an accepted reply always has three groups.
    for (const char* path : {"//xml/loction/item", "//xml/dish/item", "//xml/keywords/item"}) {
        std::vector<HotItem> group;
        for (const ShellXmlNode& item : doc->selectNodes(path)) {
            auto children = item.contentChildren();
            // An item without both a key and a name cannot be shown or searched.
            if (children.size() < 2) continue;
            // Children after the second are ignored.
            group.push_back(HotItem{trimmed(children[0].text()), trimmed(children[1].text())});
        }
        info.groups.push_back(std::move(group));
    }
    info.status = HotInfo::Status::Accepted;
    return info;
}

SuggestionReply SearchReplies::readSuggestions(std::string_view bytes) {
    SuggestionReply reply;
    // A document that does not parse keeps status Unusable with no titles.
    auto doc = parseDocument(bytes);
    if (!doc) return reply;
    auto results = doc->selectNodes("//result");
    // Only the first result node counts, wherever it stands. Without one the status is "", which
    // falls to OtherResult.
    const std::string status = results.empty() ? std::string() : trimmed(results.front().text());
    // Compared as text here, unlike readHotInfo, so only the exact "404" is Unusable.
    if (status == "404") return reply;
    if (status != "0000") {
        reply.status = SuggestionReply::Status::OtherResult;
        return reply;
    }
    auto restaurants = doc->selectNodes("//xml/restaurant");
    if (restaurants.empty()) {
        reply.status = SuggestionReply::Status::NoRestaurants;
        return reply;
    }
    for (const ShellXmlNode& r : restaurants) {
        // A restaurant without a title child is skipped, so a reply whose restaurants all lack
        // titles still reports Titles, with an empty list.
        if (auto title = r.childText("title")) reply.titles.push_back(HtmlEntities::decode(*title));
    }
    reply.status = SuggestionReply::Status::Titles;
    return reply;
}

std::string SearchReplies::hotInfoPath(const std::string& city) {
    return "FoodSearch/hot_info.php?cd=" + kit::url::escapeValue(city);
}

std::string SearchReplies::encodeKeyword(const std::string& text) { return kit::url::escapeValue(text); }

std::string SearchReplies::suggestionPath(const std::string& city, const std::string& encodedKeyword, int from,
                                          int count) {
    // The keyword goes in unchanged, while the city is escaped, and from and count become s and l.
    // For example, city "bj", from 0 and count 20 end in "&s=0&l=20".
    return "FoodSearch/search_res_fulltext.php?lid=" + kit::url::escapeValue(city) + "&keyword=" + encodedKeyword +
           "&s=" + std::to_string(from) + "&l=" + std::to_string(count);
}
