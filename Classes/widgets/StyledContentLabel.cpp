/*
 * Styled-text labels that stretch a style over every frame of a run and hand tapped links to a
 * weakly held delegate. RunStyledTextLabel applies each style to the whole range that pieceRange
 * gives. Outside a table view, it turns a tapped link into a clickedLink call, and each subclass
 * forwards the URL to its own delegate.
 */
#include "Classes/widgets/StyledContentLabel.h"

#include "kit/foundation/Log.h"

void RunStyledTextLabel::setStyleForFrame(const std::optional<kit::TextStyle>& style, int frame) {
    auto [first, last] = pieceRange(frame);
    for (int i = first; i <= last; ++i) kit::StyledTextLabel::setStyleForFrame(style, i);
}

void RunStyledTextLabel::touchesEnded(const kit::Touches& touches, const kit::Event& event) {
    if (!enclosingTableView() && highlightedElement() >= 0) {
        const int link = text().linkOf(highlightedElement());
        // Only links act here; other elements have no default action in this kind.
        if (link >= 0 && text().elements()[size_t(link)].kind == kit::StyledElement::Kind::Link) {
            const std::string url = text().elements()[size_t(link)].href;
            kit::Log::info("click " + url);
            clickedLink(url);
        }
        // The highlight clears after any highlighted element is tapped, link or not.
        setHighlightedFrame(-1);
    }
    inheritedTouchesEnded(touches, event);
}

void StyledContentLabel::clickedLink(const std::string& url) {
    // The label becomes selected even when no delegate is set.
    selected_ = true;
    if (auto d = delegate()) d->clickContentLabel(url);
}

void MyStyledTextLabel::clickedLink(const std::string& url) {
    if (auto d = delegate()) d->onClickText(url);
}
