// Web pages from outside, read the way the web view reads them: any bytes read without
// failing, within the page's bounds on forms and controls, with controls placed among the
// text blocks in page order and every form action and link resolved against the page.
#include <string>
#include <string_view>

#include "kit/ui/HtmlPage.h"
#include "tests/fuzz/FuzzTargets.h"

namespace razoz::fuzz {

namespace {

constexpr std::string_view kPage = "http://h.test/dir/page?x=1";

// Collapsed text: something, and no blank at either end or twice in a row.
bool collapsed(const std::string& s) {
    if (s.empty() || s.front() == ' ' || s.back() == ' ') return false;
    return s.find("  ") == std::string::npos;
}

// Either the reference's own scheme or an address on the page's host.
bool resolved(const std::string& url) {
    if (url.rfind("http://h.test/", 0) == 0) return true;
    const size_t colon = url.find(':');
    return colon != std::string::npos && colon > 0 && url.find_first_of("/?#") > colon;
}

}  // namespace

int htmlPage(const uint8_t* data, size_t size) {
    const std::string html(reinterpret_cast<const char*>(data), size);
    const kit::HtmlPage page = kit::readHtmlPage(html, std::string(kPage));
    for (const kit::HtmlBlock& b : page.blocks) {
        check(collapsed(b.text), "a block's text is collapsed and not empty");
        check(b.heading >= 0 && b.heading <= 6, "a heading level is 1-6, or 0");
    }
    for (const kit::HtmlLink& l : page.links) check(resolved(l.url), "a link is resolved against the page");
    check(page.links.size() <= kit::kMaxHtmlLinks, "no more links than the bound");
    check(page.forms.size() <= kit::kMaxHtmlForms, "no more forms than the bound");
    size_t controls = 0, lastBlock = 0;
    for (const kit::HtmlForm& f : page.forms) {
        check(resolved(f.action), "a form's action is resolved against the page");
        for (const kit::HtmlControl& c : f.controls) {
            ++controls;
            check(c.afterBlock >= lastBlock && c.afterBlock <= page.blocks.size(), "controls stand in page order");
            lastBlock = c.afterBlock;
            if (c.kind == kit::HtmlControl::Kind::Submit) check(!c.caption.empty(), "a submit control has a title");
        }
    }
    check(controls <= kit::kMaxHtmlControls, "no more controls than the bound");
    // The one-purpose readers agree with the whole reading.
    check(kit::htmlTitle(html) == page.title, "the title is the page's");
    check(kit::htmlLinks(html, std::string(kPage)).size() == page.links.size(), "the links are the page's");
    return 0;
}

}  // namespace razoz::fuzz

#ifdef RAZOZ_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return razoz::fuzz::htmlPage(data, size); }
#endif
