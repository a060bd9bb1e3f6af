/*
 * Shows an HTML fragment in a web view that takes no touches and does not scroll. pageFor wraps
 * the text in a page whose body style carries the colour, spacing and font settings and whose div
 * carries the alignment and the frame's size. changeText loads that page only when the text
 * differs. Style setters do not reload: they take effect the next time a different text is loaded.
 */
#include "Classes/widgets/RichTextLabel.h"


#include "kit/foundation/Bundle.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Text.h"
#include "kit/ui/ScrollView.h"

RichTextLabel::RichTextLabel(const kit::Rect& frame) : kit::WebView(frame) { initialize(); }

void RichTextLabel::initialize() {
    setOpaque(false);
    setBackgroundColor(kit::Color::clear());
    setUserInteractionEnabled(false);
    // Scrolling is turned off in any scroll view the web view keeps among its subviews.
    for (const auto& v : subviews())
        if (auto* s = dynamic_cast<kit::ScrollView*>(v.get())) s->setScrollEnabled(false);
}

std::string RichTextLabel::pageFor(const std::string& text) const {
    // An align value other than 1, 2 or 3 uses kit::kNullText as the alignment word.
    const char* alignWord = align_ == 1 ? "left" : align_ == 2 ? "center" : align_ == 3 ? "right" : nullptr;
    const std::string alignText = alignWord ? alignWord : std::string(kit::kNullText);
    const auto n = [](int v) { return std::to_string(v); };
    // The ";" after line-height keeps it and the font family two declarations.
    const std::string body = "<body style=\"background-color:" + bgColor_ + "; margin:" + n(margin_) +
                             "px; padding:" + n(padding_) + "px; font-size:" + n(fontSize_) +
                             "px; letter-spacing:" + n(letterSpacing_) + "px; line-height:" + n(lineHeight_) +
                             "px; font-family: '" + fontFamily_ + "';\">";
    // The frame's size is truncated to whole pixels when the page is built. For example, a
    // 200.7-point-wide frame gives 200px. A later resize does not rebuild the page.
    const int w = int(frame().width()), h = int(frame().height());
    const std::string div = "<div style=\"text-align:" + alignText + "; width:" + n(w) + "px; height:" + n(h) +
                            "px; word-break:break-all; width:" + n(w) + "px;\">";
    return std::string("<html>") + "<header><title>rich text label</title></header>" + body + div + text + "</div>" +
           "</body>" + "</html>";
}

void RichTextLabel::changeText(std::optional<std::string> text) {
    // Equal optionals, including both empty, return early, so the same text is never loaded twice.
    if (text == html_) return;
    html_ = std::move(text);
    // Base URL is the app bundle, so relative names in the fragment resolve against the bundle's
    // files.
    const std::string base = "file://" + kit::Bundle::main().bundlePath() + "/";
    if (!html_) {
        // No text loads an empty page.
        loadHTMLString("", base);
        return;
    }
    const std::string page = pageFor(*html_);
    kit::Log::info("chageing label html to " + page);
    loadHTMLString(page, base);
}

std::string RichTextLabel::description() const { return "RichTextLabel {" + html_.value_or("") + "}"; }
