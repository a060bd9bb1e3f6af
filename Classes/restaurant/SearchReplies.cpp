/*
 * Turns the server's XML replies for the search page into plain structures and builds the request
 * paths for them. Each reader parses the bytes with libxml2 into a document owned by DocPtr. It
 * reads the status from a result element and only then collects items, and every node it finds
 * stays valid only while that document lives. readHotInfo yields three groups of key and name
 * pairs, and readSuggestions yields decoded restaurant titles; both report failure through a
 * status field. Callers pass the keyword through encodeKeyword before suggestionPath, which adds
 * it as given.
 */
#include "Classes/restaurant/SearchReplies.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "Classes/restaurant/Restaurant.h"
#include "kit/net/UrlEncoding.h"

namespace {

struct DocDeleter {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocDeleter>;

// Blank text between elements is dropped and CDATA merged into text, so indentation never
// counts as a child. No network, no external entities.
DocPtr parseDocument(std::string_view bytes) {
    // xmlReadMemory takes an int length, so larger input is refused rather than cut short. A
    // document without a root element also counts as unparsable.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
    const int options = XML_PARSE_NOBLANKS | XML_PARSE_NOCDATA | XML_PARSE_NONET | XML_PARSE_NOERROR |
                        XML_PARSE_NOWARNING;
    DocPtr doc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "reply.xml", nullptr, options));
    if (!doc || !xmlDocGetRootElement(doc.get())) return nullptr;
    return doc;
}

// xmlNodeGetContent joins the text of every descendant, so an element with nested tags yields all
// of their text run together.
std::string contentOf(xmlNode* node) {
    xmlChar* c = xmlNodeGetContent(node);
    std::string text = c ? reinterpret_cast<const char*>(c) : "";
    xmlFree(c);
    return text;
}

// Nodes are collected from the whole document and belong to doc, not to the XPath result freed
// here. A failed context or expression gives an empty list.
std::vector<xmlNode*> select(xmlDoc* doc, const char* path) {
    std::vector<xmlNode*> nodes;
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> ctx(xmlXPathNewContext(doc),
                                                                          xmlXPathFreeContext);
    if (!ctx) return nodes;
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path), ctx.get()), xmlXPathFreeObject);
    if (!result || !result->nodesetval) return nodes;
    for (int i = 0; i < result->nodesetval->nodeNr; ++i) nodes.push_back(result->nodesetval->nodeTab[i]);
    return nodes;
}

// The root's first child element of that name.
std::optional<std::string> firstChildText(xmlNode* parent, const char* name) {
    // Only direct children are checked. nullopt means there is no such element, whereas an empty
    // element gives an empty string.
    for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(name)))
            return contentOf(n);
    }
    return std::nullopt;
}

// For example " 0000\n" becomes "0000", and a string made only of blanks becomes empty.
std::string trimmed(std::string s) {
    const auto* blanks = " \t\r\n";
    const auto b = s.find_first_not_of(blanks);
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

// Children that carry content (comments and processing instructions do not count).
std::vector<xmlNode*> contentChildren(xmlNode* item) {
    std::vector<xmlNode*> out;
    for (xmlNode* n = item->children; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE || n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE)
            out.push_back(n);
    }
    return out;
}

}  // namespace

HotInfo SearchReplies::readHotInfo(std::string_view bytes) {
    HotInfo info;
    // Empty input keeps the default status, which is not the NotXml status given to bytes that
    // fail to parse.
    if (bytes.empty()) return info;
    auto doc = parseDocument(bytes);
    if (!doc) {
        info.status = HotInfo::Status::NotXml;
        return info;
    }
    const auto result = firstChildText(xmlDocGetRootElement(doc.get()), "result");
    const std::string status = trimmed(result.value_or(""));
    // atoi reads the leading digits, so "404" and "0404" both count as no content. Success must be
    // exactly "0000" after trimming, and a missing result element ends as Failed.
    if (std::atoi(status.c_str()) == 404) {
        info.status = HotInfo::Status::NoContent;
        return info;
    }
    if (status != "0000") {
        info.status = HotInfo::Status::Failed;
        return info;
    }
    // One group is pushed for each path in this order, even when it has no items, so an accepted
    // reply always has three groups at fixed indices.
    for (const char* path : {"//xml/loction/item", "//xml/dish/item", "//xml/keywords/item"}) {
        std::vector<HotItem> group;
        for (xmlNode* item : select(doc.get(), path)) {
            auto children = contentChildren(item);
            // An item without both a key and a name cannot be shown or searched.
            if (children.size() < 2) continue;
            // The first two content children fill the item in order, and any further children are
            // ignored.
            group.push_back(HotItem{trimmed(contentOf(children[0])), trimmed(contentOf(children[1]))});
        }
        info.groups.push_back(std::move(group));
    }
    info.status = HotInfo::Status::Accepted;
    return info;
}

SuggestionReply SearchReplies::readSuggestions(std::string_view bytes) {
    SuggestionReply reply;
    // Unparsable input and a result of exactly "404" both return the default status. Unlike
    // readHotInfo, "0404" here counts as another result.
    auto doc = parseDocument(bytes);
    if (!doc) return reply;
    // The first result element anywhere in the document decides the status. If there is none, the
    // status is empty and so becomes OtherResult.
    auto results = select(doc.get(), "//result");
    const std::string status = results.empty() ? std::string() : trimmed(contentOf(results.front()));
    if (status == "404") return reply;
    if (status != "0000") {
        reply.status = SuggestionReply::Status::OtherResult;
        return reply;
    }
    auto restaurants = select(doc.get(), "//xml/restaurant");
    if (restaurants.empty()) {
        reply.status = SuggestionReply::Status::NoRestaurants;
        return reply;
    }
    for (xmlNode* r : restaurants) {
        // Restaurants without a title element are skipped, so there can be fewer titles than
        // restaurants.
        if (auto title = firstChildText(r, "title")) reply.titles.push_back(Restaurant::decodeHtmlReferences(*title));
    }
    reply.status = SuggestionReply::Status::Titles;
    return reply;
}

std::string SearchReplies::hotInfoPath(const std::string& city) {
    return "FoodSearch/hot_info.php?cd=" + kit::url::escapeValue(city);
}

// The keyword is escaped once here so that suggestionPath can append it unchanged.
std::string SearchReplies::encodeKeyword(const std::string& text) { return kit::url::escapeValue(text); }

std::string SearchReplies::suggestionPath(const std::string& city, const std::string& encodedKeyword, int from,
                                          int count) {
    // from is the start offset and count is the page length; they are sent as s and l.
    return "FoodSearch/search_res_fulltext.php?lid=" + kit::url::escapeValue(city) + "&keyword=" + encodedKeyword +
           "&s=" + std::to_string(from) + "&l=" + std::to_string(count);
}
