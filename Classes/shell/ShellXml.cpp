/*
 * Wraps libxml2 parsing and XPath queries. ShellXml::parse hands back a ShellXml whose Doc is
 * shared among its copies and frees the document when the last copy goes. ShellXmlNode is built
 * from the raw libxml2 node pointer alone, so its nodes should not outlive that document. select
 * turns element matches into value objects holding text and attributes.
 */
#include "Classes/shell/ShellXml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <climits>

// Owns exactly one libxml2 document and frees it once.
struct ShellXml::Doc {
    xmlDocPtr doc = nullptr;
    ~Doc() {
        if (doc) xmlFreeDoc(doc);
    }
};

namespace {

std::string textOf(xmlNodePtr node) {
    xmlChar* content = xmlNodeGetContent(node);
    // A node with no content yields an empty string.
    std::string out = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return out;
}

bool named(xmlNodePtr node, std::string_view name) {
    // Only element nodes can match, so text or comment nodes never match a name.
    return node->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(node->name);
}

}  // namespace

std::string ShellXmlNode::text() const { return textOf(node_); }

std::optional<ShellXmlNode> ShellXmlNode::firstChild(std::string_view name) const {
    for (xmlNodePtr c = node_ ? node_->children : nullptr; c; c = c->next) {
        if (named(c, name)) return ShellXmlNode(c);
    }
    return std::nullopt;
}

std::optional<std::string> ShellXmlNode::childText(std::string_view name) const {
    if (auto child = firstChild(name)) return child->text();
    return std::nullopt;
}

std::vector<ShellXmlNode> ShellXmlNode::contentChildren() const {
    std::vector<ShellXmlNode> out;
    for (xmlNodePtr n = node_ ? node_->children : nullptr; n; n = n->next) {
        // Comments and processing instructions are skipped; with dropBlankText, NOCDATA merges
        // CDATA into plain text nodes.
        if (n->type == XML_ELEMENT_NODE || n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE)
            out.emplace_back(n);
    }
    return out;
}

std::optional<ShellXml> ShellXml::parse(std::string_view text, Options options) {
    // Empty input is rejected, and so is input longer than INT_MAX, since xmlReadMemory takes an
    // int length.
    if (text.empty() || text.size() > INT_MAX) return std::nullopt;
    // NONET stops any network fetch while parsing, and the other two flags silence libxml2's error
    // and warning output.
    int flags = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    if (options.dropBlankText) flags |= XML_PARSE_NOBLANKS | XML_PARSE_NOCDATA;
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, flags);
    if (!doc) return std::nullopt;
    // A document without a root element counts as a failure, so root() has an element on every
    // document parse returns.
    if (!xmlDocGetRootElement(doc)) {
        xmlFreeDoc(doc);
        return std::nullopt;
    }
    ShellXml out;
    out.doc_ = std::make_shared<Doc>();
    out.doc_->doc = doc;
    return out;
}

ShellXmlNode ShellXml::root() const { return ShellXmlNode(xmlDocGetRootElement(doc_->doc)); }

std::vector<ShellXmlNode> ShellXml::selectNodes(const std::string& xpath) const {
    std::vector<ShellXmlNode> out;
    xmlXPathContextPtr context = xmlXPathNewContext(doc_->doc);
    if (!context) return out;
    // A failed evaluation gives a null result and an empty vector; non-element matches are
    // dropped, so "//item/@id" returns nothing.
    xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), context);
    if (result && result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlNodePtr node = result->nodesetval->nodeTab[i];
            if (node && node->type == XML_ELEMENT_NODE) out.emplace_back(node);
        }
    }
    if (result) xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return out;
}

std::vector<ShellXmlElement> ShellXml::select(const std::string& xpath) const {
    std::vector<ShellXmlElement> out;
    for (const ShellXmlNode& found : selectNodes(xpath)) {
        xmlNodePtr node = found.node_;
        ShellXmlElement element;
        // The text is the content of all descendant text nodes joined, not just direct children.
        element.text = textOf(node);
        for (xmlAttrPtr a = node->properties; a; a = a->next) {
            // The last argument turns on entity substitution, so "&amp;" in a value comes back as
            // "&".
            xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
            element.attributes[reinterpret_cast<const char*>(a->name)] = value ? reinterpret_cast<const char*>(value) : "";
            xmlFree(value);
        }
        out.push_back(std::move(element));
    }
    return out;
}

std::optional<std::string> ShellXml::firstText(const std::string& xpath) const {
    // Builds every match, including their attributes, just to return the first one's text; nullopt
    // when nothing matches.
    auto found = select(xpath);
    if (found.empty()) return std::nullopt;
    return found.front().text;
}
