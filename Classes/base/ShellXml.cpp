/*
 * Parses a whole XML reply with libxml2 into a shared Doc and hands out light node handles for
 * walking the tree or for XPath lookup. parse rejects malformed text and document types, then
 * attaches a text budget to the libxml2 document's private pointer. Each text or attribute value
 * read out through textOf or element is charged to that budget, and once the budget runs out,
 * further reads come back empty. Nodes hold raw libxml2 pointers, so they depend on the shared
 * Doc, which frees the tree when the last ShellXml copy goes.
 */
#include "Classes/base/ShellXml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <climits>

#include "kit/foundation/Log.h"
#include "kit/ui/XmlReady.h"

namespace {

// Text handed out of one document, at most a small multiple of the reply: nested elements each
// carry all the text below them, so a deep reply read node by node must not multiply it.
struct TextBudget {
    size_t left = 0;
    // Set on the first overdraw, so the warning is logged only once per document.
    bool spent = false;
};

}  // namespace

struct ShellXml::Doc {
    xmlDocPtr doc = nullptr;
    TextBudget budget;
    // Runs when the last ShellXml sharing this Doc is destroyed.
    ~Doc() {
        if (doc) xmlFreeDoc(doc);
    }
};

namespace {

// With these values, a 10,000-byte reply may hand out 16 × 10,000 + 1,048,576 = 1,208,576 bytes of
// text.
constexpr size_t kTextBudgetFactor = 16;
constexpr size_t kTextBudgetSlack = 1 << 20;

// Takes `size` bytes of the node's document's text budget; false once it is spent.
bool spend(xmlNodePtr node, size_t size) {
    // Nodes whose document carries no budget are never limited.
    auto* budget = node && node->doc ? static_cast<TextBudget*>(node->doc->_private) : nullptr;
    if (!budget) return true;
    if (size <= budget->left) {
        budget->left -= size;
        return true;
    }
    if (!budget->spent) kit::Log::warning("xml reply: more text read out than the reply holds; the rest reads empty");
    budget->spent = true;
    // Zeroed so that every later non-empty read also fails; empty reads still pass.
    budget->left = 0;
    return false;
}

std::string textOf(xmlNodePtr node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string out = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    // The text is copied before it is charged, so a text larger than what remains is read and then
    // dropped.
    if (!spend(node, out.size())) out.clear();
    return out;
}

// The services never send a document type: one in a reply (entity declarations above all) is
// refused before anything in it is declared or expanded.
void refuseDocumentType(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
}

bool named(xmlNodePtr node, std::string_view name) {
    // Text, comment and other non-element nodes never match, whatever libxml2 names them.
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
        if (n->type == XML_ELEMENT_NODE || n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE)
            out.emplace_back(n);
    }
    return out;
}

std::vector<ShellXmlNode> ShellXmlNode::children(std::string_view name) const {
    std::vector<ShellXmlNode> out;
    for (xmlNodePtr c = node_ ? node_->children : nullptr; c; c = c->next) {
        if (named(c, name)) out.emplace_back(c);
    }
    return out;
}

ShellXmlElement ShellXmlNode::element() const {
    ShellXmlElement element;
    element.text = textOf(node_);
    for (xmlAttrPtr a = node_->properties; a; a = a->next) {
        // Entity references in the value are substituted (last argument 1), and each value is
        // charged to the budget like element text.
        xmlChar* value = xmlNodeListGetString(node_->doc, a->children, 1);
        std::string v = value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        if (!spend(node_, v.size())) v.clear();
        element.attributes[reinterpret_cast<const char*>(a->name)] = std::move(v);
    }
    return element;
}

std::optional<ShellXml> ShellXml::parse(std::string_view text, Options options) {
    // libxml2's memory reader takes an int length, so longer text is refused rather than cut
    // short.
    if (text.empty() || text.size() > INT_MAX) return std::nullopt;
    // NONET keeps the parser off the network; NOERROR and NOWARNING stop libxml2 from printing its
    // diagnostics.
    int flags = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    if (options.dropBlankText) flags |= XML_PARSE_NOBLANKS | XML_PARSE_NOCDATA;
    kit::xmlReady();
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) return std::nullopt;
    // Installed before reading, so a DOCTYPE stops the parse as soon as it is seen.
    ctxt->sax->internalSubset = refuseDocumentType;
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, text.data(), static_cast<int>(text.size()), nullptr, nullptr, flags);
    const bool wellFormed = ctxt->wellFormed;
    xmlFreeParserCtxt(ctxt);
    // A document that still has an internal subset, was not well formed, or has no root is
    // discarded, so callers only ever get a usable root.
    if (doc && (doc->intSubset || !wellFormed || !xmlDocGetRootElement(doc))) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    if (!doc) return std::nullopt;
    ShellXml out;
    out.doc_ = std::make_shared<Doc>();
    out.doc_->doc = doc;
    out.doc_->budget.left = kTextBudgetFactor * text.size() + kTextBudgetSlack;
    // The budget lives inside the heap-allocated Doc, so this pointer stays valid while any
    // ShellXml copy holds the Doc.
    doc->_private = &out.doc_->budget;
    return out;
}

ShellXmlNode ShellXml::root() const { return ShellXmlNode(xmlDocGetRootElement(doc_->doc)); }

std::vector<ShellXmlNode> ShellXml::selectNodes(const std::string& xpath) const {
    std::vector<ShellXmlNode> out;
    xmlXPathContextPtr context = xmlXPathNewContext(doc_->doc);
    if (!context) return out;
    // An expression that fails to compile or evaluate leaves result null, and the list comes back
    // empty.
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
    for (const ShellXmlNode& found : selectNodes(xpath)) out.push_back(found.element());
    return out;
}

std::optional<std::string> ShellXml::firstText(const std::string& xpath) const {
    auto found = select(xpath);
    if (found.empty()) return std::nullopt;
    return found.front().text;
}
