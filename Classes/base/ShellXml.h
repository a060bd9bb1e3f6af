#pragma once
// The service's XML replies read as whole documents, with XPath lookups (libxml2 underneath).
// Parsing never loads external entities or touches the network. The one document helper of
// the app: replies that are read whole go through it; streaming feeds use their push parser.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlNode;

struct ShellXmlElement {
    std::string text;  // the element's whole text content
    std::map<std::string, std::string> attributes;
};

// A node of a parsed document: an element, or a text or CDATA node among an element's
// children. A plain handle, valid while the ShellXml it came from (or a copy of it) lives.
class ShellXmlNode {
public:
    explicit ShellXmlNode(_xmlNode* node) : node_(node) {}

    // The node's whole text content (for an element, all the text inside it).
    std::string text() const;
    // The first child element of that name, or nothing.
    std::optional<ShellXmlNode> firstChild(std::string_view name) const;
    // The text of that child, or nothing when there is no such child.
    std::optional<std::string> childText(std::string_view name) const;
    // The children that carry content, in order: elements, text and CDATA (comments and
    // processing instructions do not count).
    std::vector<ShellXmlNode> contentChildren() const;
    // The child elements of that name, in order.
    std::vector<ShellXmlNode> children(std::string_view name) const;
    // The element's text and attributes copied out.
    ShellXmlElement element() const;

private:
    friend class ShellXml;
    _xmlNode* node_;
};

class ShellXml {
public:
    struct Options {
        // Blank text between elements is dropped and CDATA merged into the text around it,
        // so that indentation never counts as a child.
        bool dropBlankText = false;
    };

    // Nothing when the text is not one well-formed XML document (bytes that do not decode
    // in the encoding it declares included).
    static std::optional<ShellXml> parse(std::string_view text) { return parse(text, Options{}); }
    static std::optional<ShellXml> parse(std::string_view text, Options options);

    ShellXmlNode root() const;
    // The elements the expression selects, in document order.
    std::vector<ShellXmlNode> selectNodes(const std::string& xpath) const;
    // The same, each element's text and attributes copied out.
    std::vector<ShellXmlElement> select(const std::string& xpath) const;
    // The text of the first element selected, or nothing.
    std::optional<std::string> firstText(const std::string& xpath) const;

private:
    struct Doc;
    std::shared_ptr<Doc> doc_;
};
