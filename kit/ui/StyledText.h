#pragma once
// Styled text: a small XHTML subset (text, <br/>, <a href class>, <span class>,
// <img src="bundle://name" width height>) laid out at a width into frames, one per piece of
// a run on a line, so a link wrapped over two lines is two frames of one run. Named styles
// with a normal and a highlighted state come from the process-wide style sheet. Markup that
// does not parse is shown as the plain text it is.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/graphics/Color.h"
#include "kit/graphics/Geometry.h"
#include "kit/graphics/Text.h"
#include "kit/ui/TableView.h"
#include "kit/ui/View.h"

namespace kit {

class Image;

enum class StyleState { Normal, Highlighted };

struct BoxEdges {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const BoxEdges&) const = default;
};

// What a named style sets; what it leaves unset keeps the label's text colour and font.
struct TextStyle {
    std::optional<Color> textColor;
    std::optional<Font> font;
    std::optional<Color> fillColor;  // behind the frame
    std::optional<Color> borderColor;
    double borderWidth = 0;
    double cornerRadius = 0;
    BoxEdges margin, padding, inset;
    std::optional<Color> shadowColor;
    double shadowBlur = 0;
    Size shadowOffset{};
    bool floatLeft = false;
};

// Named styles by state. A name with a ":" depends on the state (a highlighted form exists);
// a link without a class uses "linkText:", drawn in linkTextColor().
class StyleSheet {
public:
    StyleSheet();
    virtual ~StyleSheet() = default;

    virtual Color linkTextColor() const;
    // The style of a name in a state; nothing for an unknown name.
    virtual std::optional<TextStyle> styleWithSelector(const std::string& name, StyleState state) const;
    void setStyle(const std::string& name, StyleState state, TextStyle style);

    // The sheet every label uses (a default one until set). Set on the main thread.
    static std::shared_ptr<StyleSheet> globalStyleSheet();
    static void setGlobalStyleSheet(std::shared_ptr<StyleSheet> sheet);

    static constexpr const char* kLinkStyle = "linkText:";

private:
    std::map<std::pair<std::string, StyleState>, TextStyle> styles_;
};

// One element of the markup. Parents come before their children.
struct StyledElement {
    enum class Kind { Root, Span, Link, Image, LineBreak };
    Kind kind = Kind::Root;
    std::string className;
    std::string href;
    std::string src;  // images: a bundle name ("bundle://" taken off)
    double width = 0, height = 0;
    int parent = -1;
};

// One piece of a run on one line, in the label's coordinates.
struct StyledFrame {
    Rect rect;
    int element = 0;     // innermost element of the run
    int run = 0;         // -1: the ellipsis that ends a text cut at the layout bound
    int firstPiece = 0;  // index of the run's first frame
    int lastPiece = 0;   // and of its last
    std::string text;    // the piece's text ("" for an image)
    Font font;
    double baseline = 0;  // from the frame's top
    std::optional<TextStyle> style;
};

class StyledText {
public:
    // Parsed markup; nothing when it is not well-formed (or is too deep). urls: bare http(s)
    // addresses in text outside links become links.
    static std::optional<StyledText> fromXHTML(std::string_view markup, bool lineBreaks = false, bool urls = false);
    // The text as it stands, no markup read.
    static StyledText fromText(std::string_view text, bool urls = false);
    // Markup when it parses, else its text as plain text.
    static StyledText fromXHTMLOrText(std::string_view markup, bool urls = false);

    const std::vector<StyledElement>& elements() const { return elements_; }
    // The plain text of every run joined.
    std::string plainText() const;
    // The nearest link at or above an element (-1 when none).
    int linkOf(int element) const;

    // Lays the runs out at a width (> 0) with a default font.
    void layout(double width, const Font& font);
    const std::vector<StyledFrame>& frames() const { return frames_; }
    std::vector<StyledFrame>& frames() { return frames_; }
    Size size() const { return size_; }
    double laidOutWidth() const { return width_; }
    // The frame under a point (-1 when none).
    int frameAt(Point p) const;

private:
    struct Run {
        int element = 0;
        std::string text;
    };
    void addText(const std::string& text, int element, bool urls);
    std::vector<StyledElement> elements_{StyledElement{}};
    std::vector<Run> runs_;
    std::vector<StyledFrame> frames_;
    Size size_{};
    double width_ = -1;
    Font font_;
    friend struct StyledTextBuilder;
};

class StyledTextTableView;

// A view that draws styled text, highlights a touched link and reports it.
class StyledTextLabel : public View {
public:
    explicit StyledTextLabel(const Rect& frame = {});

    const StyledText& text() const { return text_; }
    void setText(StyledText t);
    // Markup (or its text when it does not parse).
    void setHtml(std::string_view markup, bool urls = false) { setText(StyledText::fromXHTMLOrText(markup, urls)); }
    const Font& font() const { return font_; }
    void setFont(const Font& f);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& c) { textColor_ = c; setNeedsDisplay(); }

    // Frames for the current width (laid out on demand).
    const std::vector<StyledFrame>& frames() const;
    // Sets a style on a frame; labels that keep a split run together override it.
    virtual void setStyleForFrame(const std::optional<TextStyle>& style, int frame);
    // Highlights the frame's element (-1: ends the highlight).
    virtual void setHighlightedFrame(int frame);
    int highlightedFrame() const { return highlightedFrame_; }
    int highlightedElement() const { return highlightedElement_; }
    // The table view of the styled-text kind this label lies in, if any.
    StyledTextTableView* enclosingTableView() const;

    // Told of a link when the touch ends on it (not inside the kind's table view).
    std::function<void(const std::string& url)> onLinkActivated;

    void touchesBegan(const Touches& touches, const Event& event) override;
    void touchesEnded(const Touches& touches, const Event& event) override;
    void touchesCancelled(const Touches& touches, const Event& event) override;
    Size sizeThatFits(Size s) const override;
    void sizeToFit();
    void draw(BitmapContext& ctx, const Rect& rect) override;
    std::vector<std::string> visibleTexts() const override;

protected:
    // Touch end after the label's own handling: passes the touch up the chain.
    void inheritedTouchesEnded(const Touches& touches, const Event& event) { View::touchesEnded(touches, event); }
    // The style name of an element for highlighting ("" when it has none).
    std::string styleNameOf(int element) const;
    // The frames of the run a frame belongs to.
    std::pair<int, int> pieceRange(int frame) const;

private:
    void ensureLayout() const;
    mutable StyledText text_;
    Font font_ = Font::systemFont(14);
    Color textColor_ = Color::black();
    int highlightedFrame_ = -1;
    int highlightedElement_ = -1;
};

// A table view whose styled-text labels leave the touched link to it: it keeps the label
// that is highlighted and reports the link on touch end.
class StyledTextTableView : public TableView {
public:
    explicit StyledTextTableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain)
        : TableView(frame, style) {}
    std::shared_ptr<StyledTextLabel> highlightedLabel() const { return highlightedLabel_.lock(); }
    void setHighlightedLabel(StyledTextLabel* label);

    std::function<void(const std::string& url)> onLinkSelected;

    void touchesEnded(const Touches& touches, const Event& event) override;

private:
    std::weak_ptr<StyledTextLabel> highlightedLabel_;
};

// "bundle://name" to the bundle file's path; "" unless the name is a plain file name.
std::string bundleResourcePath(std::string_view src);

}  // namespace kit
