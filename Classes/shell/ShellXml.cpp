#include "Classes/shell/ShellXml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <climits>

struct ShellXml::Doc {
    xmlDocPtr doc = nullptr;
    ~Doc() {
        if (doc) xmlFreeDoc(doc);
    }
};

namespace {

std::string textOf(xmlNodePtr node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string out = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return out;
}

}  // namespace

std::optional<ShellXml> ShellXml::parse(std::string_view text) {
    if (text.empty() || text.size() > INT_MAX) return std::nullopt;
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc) return std::nullopt;
    if (!xmlDocGetRootElement(doc)) {
        xmlFreeDoc(doc);
        return std::nullopt;
    }
    ShellXml out;
    out.doc_ = std::make_shared<Doc>();
    out.doc_->doc = doc;
    return out;
}

std::vector<ShellXmlElement> ShellXml::select(const std::string& xpath) const {
    std::vector<ShellXmlElement> out;
    xmlXPathContextPtr context = xmlXPathNewContext(doc_->doc);
    if (!context) return out;
    xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), context);
    if (result && result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlNodePtr node = result->nodesetval->nodeTab[i];
            if (!node || node->type != XML_ELEMENT_NODE) continue;
            ShellXmlElement element;
            element.text = textOf(node);
            for (xmlAttrPtr a = node->properties; a; a = a->next) {
                xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
                element.attributes[reinterpret_cast<const char*>(a->name)] = value ? reinterpret_cast<const char*>(value) : "";
                xmlFree(value);
            }
            out.push_back(std::move(element));
        }
    }
    if (result) xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return out;
}

std::optional<std::string> ShellXml::firstText(const std::string& xpath) const {
    auto found = select(xpath);
    if (found.empty()) return std::nullopt;
    return found.front().text;
}
