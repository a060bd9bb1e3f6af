#pragma once
// Reading a web page without running it: its title, its text as blocks, its links and its
// forms, in one pass over the markup. Bad markup reads as far as it goes and never fails: an
// element left open runs to the end of the page, a form inside a form is ignored, and what
// cannot be shown (scripts, styles, controls outside a form) is left out.
#include <cstddef>
#include <string>
#include <vector>

namespace kit {

// The page's text as the blocks it is drawn in: block elements (paragraphs, list items,
// table rows, divisions, line breaks, forms) each start a block; a heading is a block of its
// own with its level (1-6; 0 for body text). Inline tags join their text without a blank.
struct HtmlBlock {
    std::string text;
    int heading = 0;
    bool operator==(const HtmlBlock&) const = default;
};

struct HtmlLink {
    std::string url;  // resolved against the page's address
    std::string text;
};

// One control of a form as the page gives it. Inputs of the kinds "text" (or no kind),
// "email", "hidden" and "submit", text areas and submit buttons are read; other kinds are
// neither shown nor sent.
struct HtmlControl {
    enum class Kind { Text, Email, Hidden, TextArea, Submit };
    Kind kind = Kind::Text;
    std::string name;         // "": shown, never sent
    std::string value;        // the starting text; what a submit button sends when it is pressed
    std::string placeholder;  // text and email inputs
    std::string caption;      // a submit button's title
    int rows = 0;             // a text area's height in lines (0: not given)
    size_t afterBlock = 0;    // shown below this many of the page's text blocks
};

struct HtmlForm {
    std::string action;  // resolved against the page's address; the page itself without one
    bool post = false;   // method "post" (any case); every other method sends a GET
    std::vector<HtmlControl> controls;
};

struct HtmlPage {
    std::string title;  // of the first <title>, entities decoded and blanks trimmed
    std::vector<HtmlBlock> blocks;
    std::vector<HtmlLink> links;
    std::vector<HtmlForm> forms;
};

// The most forms, controls and links read from one page: the rest are left out, so a page
// cannot ask for a view per few bytes.
inline constexpr size_t kMaxHtmlForms = 16;
inline constexpr size_t kMaxHtmlControls = 128;
inline constexpr size_t kMaxHtmlLinks = 256;

// Links and form actions resolve against pageUrl.
HtmlPage readHtmlPage(const std::string& html, const std::string& pageUrl);
// The text of the first <title> element, entities decoded and blanks trimmed.
std::string htmlTitle(const std::string& html);
std::vector<HtmlBlock> htmlBlocks(const std::string& html);
// The page's text without tags, scripts or styles: its blocks joined by one blank.
std::string htmlText(const std::string& html);
// The <a href> links of the page, resolved against its address.
std::vector<HtmlLink> htmlLinks(const std::string& html, const std::string& pageUrl);
// A reference as the page's address would reach it: absolute (any scheme), scheme-relative,
// root-relative, relative to the page's folder ("./" and "../" taken out), a query or a
// fragment of the page itself, or "" for the page itself.
std::string resolveUrl(const std::string& base, const std::string& ref);

}  // namespace kit
