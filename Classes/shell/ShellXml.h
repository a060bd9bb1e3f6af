#pragma once
// The service's small XML replies as a document with XPath lookups (libxml2 underneath).
// Parsing never loads external entities or touches the network.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ShellXmlElement {
    std::string text;  // the element's whole text content
    std::map<std::string, std::string> attributes;
};

class ShellXml {
public:
    // Nothing when the text is not one well-formed XML document.
    static std::optional<ShellXml> parse(std::string_view text);

    // The elements the expression selects, in document order.
    std::vector<ShellXmlElement> select(const std::string& xpath) const;
    // The text of the first element selected, or nothing.
    std::optional<std::string> firstText(const std::string& xpath) const;

private:
    struct Doc;
    std::shared_ptr<Doc> doc_;
};
