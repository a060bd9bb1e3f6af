#pragma once
// Reads a reply of the local service the way the app's document readers do: one XML
// document, XPath queries, texts of elements.
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <string>
#include <vector>

namespace razoz::test {

class ReplyXml {
public:
    explicit ReplyXml(const std::string& body)
        : doc_(xmlReadMemory(body.data(), static_cast<int>(body.size()), nullptr, "UTF-8",
                             XML_PARSE_NOBLANKS | XML_PARSE_NOCDATA | XML_PARSE_NONET | XML_PARSE_NOERROR |
                                 XML_PARSE_NOWARNING)) {}
    ~ReplyXml() {
        if (doc_) xmlFreeDoc(doc_);
    }
    ReplyXml(const ReplyXml&) = delete;
    ReplyXml& operator=(const ReplyXml&) = delete;

    bool ok() const { return doc_ != nullptr; }

    // The text content of every node the path selects, in document order.
    std::vector<std::string> texts(const std::string& path) const {
        std::vector<std::string> out;
        for (xmlNodePtr node : nodes(path)) out.push_back(content(node));
        return out;
    }
    std::string text(const std::string& path) const {
        auto all = texts(path);
        return all.empty() ? std::string("<none>") : all.front();
    }
    size_t count(const std::string& path) const { return nodes(path).size(); }

    // Element names of the children of the first node the path selects.
    std::vector<std::string> childNames(const std::string& path) const {
        std::vector<std::string> out;
        auto found = nodes(path);
        if (found.empty()) return out;
        for (xmlNodePtr c = found.front()->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE) out.push_back(reinterpret_cast<const char*>(c->name));
        return out;
    }

    // The texts of the first and second child element of each selected node: items are
    // read by position, not by name.
    std::vector<std::pair<std::string, std::string>> pairs(const std::string& path) const {
        std::vector<std::pair<std::string, std::string>> out;
        for (xmlNodePtr node : nodes(path)) {
            std::vector<std::string> children;
            for (xmlNodePtr c = node->children; c; c = c->next)
                if (c->type == XML_ELEMENT_NODE) children.push_back(content(c));
            children.resize(2);
            out.emplace_back(children[0], children[1]);
        }
        return out;
    }

private:
    static std::string content(xmlNodePtr node) {
        xmlChar* t = xmlNodeGetContent(node);
        std::string s = t ? reinterpret_cast<const char*>(t) : "";
        xmlFree(t);
        return s;
    }

    std::vector<xmlNodePtr> nodes(const std::string& path) const {
        std::vector<xmlNodePtr> out;
        if (!doc_) return out;
        xmlXPathContextPtr ctx = xmlXPathNewContext(doc_);
        xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(path.c_str()), ctx);
        if (result && result->nodesetval)
            for (int i = 0; i < result->nodesetval->nodeNr; ++i) out.push_back(result->nodesetval->nodeTab[i]);
        xmlXPathFreeObject(result);
        xmlXPathFreeContext(ctx);
        return out;
    }

    xmlDocPtr doc_;
};

}  // namespace razoz::test
