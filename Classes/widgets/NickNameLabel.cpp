/*
 * Touch and drawing code for the two labels. A touch reaches the delegate only while the weakly
 * held delegate is alive, and the underlined label measures its one-line text to size and place a
 * line under it.
 */
#include "Classes/widgets/NickNameLabel.h"

#include "kit/graphics/BitmapContext.h"
#include "kit/ui/TextMeasure.h"

using namespace kit;

NickNameLabel::NickNameLabel(const Rect& frame) : Label(frame) {}

void NickNameLabel::touchesBegan(const Touches&, const Event&) {
    // A gone delegate ignores the touch; showUser gets btn_'s raw pointer, which is null if no
    // button was set.
    if (auto d = myDelegate_.lock()) d->showUser(btn_.get());
}

LabelWithUnderLine::LabelWithUnderLine(const Rect& frame) : Label(frame) {}

void LabelWithUnderLine::touchesBegan(const Touches&, const Event&) {
    if (auto d = myDelegate_.lock()) d->showUserToFollow();
}

std::pair<Point, Point> LabelWithUnderLine::underline() const {
    Size t = textSize(text(), font(), bounds().width(), 1, LineBreakMode::TailTruncation);
    Size f = frame().size;
    double y = (f.height + t.height) / 2;
    // Centres the line horizontally at the text's lower edge when the text is centred vertically:
    // frame 200×30 and text 80×16 give y = 23, from x = 60 to x = 140.
    return {Point{(f.width - t.width) / 2, y}, Point{(f.width + t.width) / 2, y}};
}

void LabelWithUnderLine::draw(BitmapContext& ctx, const Rect& rect) {
    Label::draw(ctx, rect);
    auto [from, to] = underline();
    // Empty text measures zero wide, so no line is stroked.
    if (to.x > from.x) {
        ctx.saveGState();
        ctx.setStrokeColor(Color::fromWords(102, 102, 102));
        ctx.setLineWidth(1);
        ctx.beginPath();
        ctx.moveTo(from.x, from.y);
        ctx.lineTo(to.x, to.y);
        ctx.strokePath();
        ctx.restoreGState();
    }
    Label::draw(ctx, rect);
}
