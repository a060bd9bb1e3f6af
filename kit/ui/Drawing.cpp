// How the built-in views draw themselves, and the renderer that walks a view tree.
#include <algorithm>
#include <cmath>

#include "kit/graphics/Path.h"
#include "kit/graphics/Snapshot.h"
#include "kit/graphics/Text.h"
#include "kit/ui/Bars.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/PickerView.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/Snapshot.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextMeasure.h"
#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

namespace kit {

namespace {

void fillRounded(BitmapContext& ctx, const Rect& r, double radius, const Color& c) {
    ctx.setFillColor(c);
    // A radius of 0 or less fills a plain rectangle.
    if (radius > 0) ctx.fill(Path::roundedRect(r, radius));
    else ctx.fillRect(r);
}

void strokeRounded(BitmapContext& ctx, const Rect& r, double radius, double width, const Color& c) {
    if (width <= 0) return;
    ctx.setStrokeColor(c);
    ctx.setLineWidth(width);
    // A stroke is centred on its path, so insetting by half the line width keeps the whole line
    // inside r; a 100x30 rect with width 2 is stroked as 98x28, and a radius of 6 becomes 5.
    Rect in = r.insetBy(width / 2, width / 2);
    // A rect too small for the line draws nothing.
    if (in.isNull()) return;
    if (radius > 0) ctx.stroke(Path::roundedRect(in, std::max(0.0, radius - width / 2)));
    else ctx.stroke(Path::rect(in));
}

void drawTextIn(BitmapContext& ctx, const std::string& t, const Rect& r, const Font& f, const Color& c,
                TextAlignment a = TextAlignment::Left, LineBreakMode m = LineBreakMode::TailTruncation) {
    // Empty text or an empty rect draws nothing, and the fill colour is left unchanged.
    if (t.empty() || r.width() <= 0 || r.height() <= 0) return;
    ctx.setFillColor(c);
    drawText(ctx, t, r, f, toTextLineBreak(m), toTextAlignment(a));
}

// One line centred vertically in r.
void drawLineCentred(BitmapContext& ctx, const std::string& t, const Rect& r, const Font& f, const Color& c,
                     TextAlignment a) {
    Size s = textSize(t, f);
    // Text taller than r is capped to r's height and so starts at its top; text 16 high in a rect
    // 44 high starts 14 points down.
    double h = std::min(s.height, r.height());
    drawTextIn(ctx, t, Rect(r.x(), r.y() + (r.height() - h) / 2, r.width(), h), f, c, a);
}

}  // namespace

void drawStretchedImage(BitmapContext& ctx, const ImagePtr& img, const Rect& rect) {
    if (!img || rect.width() <= 0 || rect.height() <= 0) return;
    // Without a left or top cap, or with an empty image, the image is just scaled into rect.
    CapInsets caps = capsOf(img.get());
    Size is = img->size();
    if ((caps.left <= 0 && caps.top <= 0) || is.width <= 0 || is.height <= 0) {
        ctx.drawImageOriented(rect, img);
        return;
    }
    // Nine parts: the caps keep their size, the one-point middle stretches.
    double L = std::min(caps.left, is.width), T = std::min(caps.top, is.height);
    // The right cap is all that lies past the left cap and a one-point middle column: a 21-wide
    // image with left cap 10 has right cap 10 and stretches only column 10.
    double R = caps.left > 0 ? std::max(0.0, is.width - L - 1) : 0;
    double B = caps.top > 0 ? std::max(0.0, is.height - T - 1) : 0;
    double sxs[4] = {0, L, is.width - R, is.width};
    double sys[4] = {0, T, is.height - B, is.height};
    double dxs[4] = {rect.x(), rect.x() + L, rect.x() + rect.width() - R, rect.x() + rect.width()};
    double dys[4] = {rect.y(), rect.y() + T, rect.y() + rect.height() - B, rect.y() + rect.height()};
    // With no left cap the whole width becomes the middle column and the side columns are empty,
    // so the image stretches horizontally as one piece; the top cap works the same way for rows.
    if (caps.left <= 0) {
        sxs[1] = 0, sxs[2] = is.width;
        dxs[1] = rect.x(), dxs[2] = rect.x() + rect.width();
    }
    if (caps.top <= 0) {
        sys[1] = 0, sys[2] = is.height;
        dys[1] = rect.y(), dys[2] = rect.y() + rect.height();
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sw = sxs[i + 1] - sxs[i], sh = sys[j + 1] - sys[j];
            double dw = dxs[i + 1] - dxs[i], dh = dys[j + 1] - dys[j];
            // Empty pieces are skipped, which also covers caps larger than the destination.
            if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
            double kx = dw / sw, ky = dh / sh;
            ctx.saveGState();
            ctx.clipToRect(Rect(dxs[i], dys[j], dw, dh));
            // The whole image is drawn scaled so that this piece lands on its cell and the clip
            // cuts off the rest: rect 100 wide and image 21 wide give a middle kx of 80, so column
            // 10 lands at rect.x + 10 and spans 80 points.
            ctx.drawImageOriented(Rect(dxs[i] - sxs[i] * kx, dys[j] - sys[j] * ky, is.width * kx, is.height * ky), img);
            ctx.restoreGState();
        }
}

// Draws v and its subtree in this order: background, the view's own draw, subviews, then border,
// all under one saved graphics state.
void renderView(BitmapContext& ctx, View* v, double parentAlpha, bool isRoot) {
    if (!v || v->isHidden()) return;
    double alpha = parentAlpha * v->alpha();
    // A view at or below 1% combined alpha is skipped with its whole subtree.
    if (alpha <= 0.01) return;
    v->layoutIfNeeded();
    ctx.saveGState();
    Rect b = v->bounds();
    // The root is drawn in its own bounds space, ignoring its centre and transform; other views
    // are transformed about their centre inside the parent's space.
    if (isRoot) {
        ctx.translateCTM(-b.x(), -b.y());
    } else {
        Point c = v->center();
        ctx.translateCTM(c.x, c.y);
        ctx.concatCTM(v->transform());
        // After the transform, the bounds centre is moved to the origin so it lands on the view's
        // centre point.
        ctx.translateCTM(-(b.x() + b.width() / 2), -(b.y() + b.height() / 2));
    }
    ctx.setAlpha(alpha);
    const Layer& layer = v->layer();
    if (v->clipsToBounds()) {
        if (layer.cornerRadius > 0) {
            ctx.addPath(Path::roundedRect(b, layer.cornerRadius));
            ctx.clip();
        } else {
            ctx.clipToRect(b);
        }
    }
    // A shadow is drawn only when the view does not clip, and only under the background; it is
    // cleared before draw so content and subviews cast none.
    if (layer.shadowOpacity > 0 && !v->clipsToBounds())
        ctx.setShadow(layer.shadowOffset, layer.shadowRadius, layer.shadowColor.withAlpha(layer.shadowOpacity));
    if (auto bg = v->backgroundColor(); bg && (bg->a > 0 || bg->isPattern())) fillRounded(ctx, b, layer.cornerRadius, *bg);
    ctx.clearShadow();
    v->draw(ctx, b);
    v->markDrawn();
    // Iterates a copy of the subview list, so a draw that changes the tree cannot disturb the
    // loop.
    for (auto& s : std::vector<ViewPtr>(v->subviews())) renderView(ctx, s.get(), alpha);
    // The border goes on last so it lies over subviews.
    strokeRounded(ctx, b, layer.cornerRadius, layer.borderWidth, layer.borderColor);
    ctx.restoreGState();
}

ImagePtr snapshot(View* view, double scale) {
    if (!view || scale <= 0) return nullptr;
    Size s = view->bounds().size;
    // Pixel sizes round up: a width of 100.3 at scale 2 gives 201 pixels.
    const double pw = std::ceil(s.width * scale), ph = std::ceil(s.height * scale);
    // Sizes past what a bitmap may hold are refused before they become ints.
    if (!(pw >= 1 && ph >= 1) || pw > 1e8 || ph > 1e8) return nullptr;
    int w = int(pw), h = int(ph);
    auto ctx = BitmapContext::create(w, h);
    if (!ctx) return nullptr;
    // A y-down space in points, like a view's.
    ctx->translateCTM(0, h);
    ctx->scaleCTM(scale, -scale);
    ctx->setBaseCTM(ctx->getCTM());
    renderView(*ctx, view, 1.0, true);
    return ctx->makeImage(scale);
}

bool writeSnapshot(View* view, const std::string& path, double scale) {
    ImagePtr img = snapshot(view, scale);
    // False when there is no image or the PNG write fails.
    return img && writePngFile(img, path);
}

// --- views

void Label::draw(BitmapContext& ctx, const Rect&) {
    if (text_.empty()) return;
    Rect r = textRectForBounds(bounds(), lines_);
    // The shadow copy is drawn first so the text lies over it.
    if (shadowColor_) {
        Rect s = r.offsetBy(shadowOffset_.width, shadowOffset_.height);
        drawTextIn(ctx, text_, s, fittedFont(), *shadowColor_, alignment_, lineBreak_);
    }
    drawTextIn(ctx, text_, r, fittedFont(), currentTextColor(), alignment_, lineBreak_);
}

void ImageView::draw(BitmapContext& ctx, const Rect&) {
    ImagePtr img = displayedImage();
    if (!img) return;
    Rect r = contentRect(contentMode(), bounds(), img->size());
    // Images with caps are stretched in nine parts; others are scaled whole into the content rect.
    if (capsOf(img.get()).left > 0 || capsOf(img.get()).top > 0) drawStretchedImage(ctx, img, r);
    else ctx.drawImageOriented(r, img);
}

void Button::draw(BitmapContext& ctx, const Rect&) {
    if (ImagePtr bg = currentBackgroundImage()) drawStretchedImage(ctx, bg, bounds());
    // Without a picture of its own for the state, a pressed button darkens.
    if (isHighlighted() && adjustsImageWhenHighlighted() && !backgrounds_.count(ControlStates::Highlighted) &&
        !images_.count(ControlStates::Highlighted) && (currentBackgroundImage() || currentImage())) {
        ctx.setFillColor(Color::rgba(0, 0, 0, 0.3));
        ctx.fillRect(bounds());
    }
}

void Toolbar::draw(BitmapContext& ctx, const Rect&) {
    if (background_) drawStretchedImage(ctx, background_, bounds());
}

void NavigationBar::draw(BitmapContext& ctx, const Rect&) {
    if (ImagePtr bg = shownBackgroundImage()) drawStretchedImage(ctx, bg, bounds());
}

void TableViewCell::draw(BitmapContext& ctx, const Rect&) {
    Rect b = bounds();
    // The built-in selection fill is skipped when a selectedBackgroundView is set, or the style is
    // None.
    if ((selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None && !selectedBackgroundView_) {
        ctx.setFillColor(selectionStyle_ == TableViewCellSelectionStyle::Gray ? Color::gray(0.85) : Color::fromWords(4, 119, 240));
        ctx.fillRect(b);
    }
    TableView* tv = table();
    // A cell without a table still draws a one-point separator at its bottom edge, in a fixed
    // grey.
    if (!tv || tv->separatorStyle() != TableViewCellSeparatorStyle::None) {
        ctx.setFillColor(tv ? tv->separatorColor() : Color::gray(0.88));
        ctx.fillRect(Rect(0, b.height() - 1, b.width(), 1));
    }
    // The built-in accessory is drawn in madeAccessory_'s frame only when no custom accessory view
    // is set.
    if (!accessoryView_ && madeAccessory_) {
        Rect a = madeAccessory_->frame();
        ctx.setStrokeColor(Color::gray(0.5));
        ctx.setLineWidth(2);
        if (accessoryType_ == TableViewCellAccessoryType::DisclosureIndicator) {
            ctx.beginPath();
            ctx.moveTo(a.x() + 7, a.y() + 5);
            ctx.lineTo(a.x() + 13, a.y() + 10);
            ctx.lineTo(a.x() + 7, a.y() + 15);
            ctx.strokePath();
        } else if (accessoryType_ == TableViewCellAccessoryType::Checkmark) {
            ctx.setStrokeColor(Color::fromWords(50, 79, 133));
            ctx.beginPath();
            ctx.moveTo(a.x() + 3, a.y() + 10);
            ctx.lineTo(a.x() + 8, a.y() + 15);
            ctx.lineTo(a.x() + 17, a.y() + 4);
            ctx.strokePath();
        }
    }
}

void TableView::draw(BitmapContext&, const Rect&) {}

void Window::draw(BitmapContext& ctx, const Rect&) {
    auto& app = Application::shared();
    // A hidden status bar leaves the window drawing nothing of its own.
    if (app.isStatusBarHidden()) return;
    bool dark = app.statusBarStyle() != StatusBarStyle::Default;
    Rect bar(0, 0, bounds().width(), Screen::kStatusBarHeight);
    ctx.setFillColor(dark ? Color::black() : Color::gray(0.78));
    ctx.fillRect(bar);
    // The bar shows a fixed time string, light on the dark styles and dark on the default.
    drawLineCentred(ctx, "12:00", bar, Font::boldSystemFont(12), dark ? Color::white() : Color::black(),
                    TextAlignment::Center);
}

void TextField::draw(BitmapContext& ctx, const Rect&) {
    Rect b = bounds();
    if (background_) drawStretchedImage(ctx, background_, b);
    switch (borderStyle_) {
        case TextBorderStyle::RoundedRect:
            fillRounded(ctx, b, 6, Color::white());
            strokeRounded(ctx, b, 6, 1, Color::gray(0.6));
            break;
        case TextBorderStyle::Line:
        case TextBorderStyle::Bezel:
            strokeRounded(ctx, b, 0, 1, Color::gray(0.3));
            break;
        default:
            break;
    }
    // Bordered fields pad text 8 points on each side; a visible side view widens that side to its
    // own width.
    double left = borderStyle_ == TextBorderStyle::None ? 0 : 8;
    if (leftView_ && !leftView_->isHidden()) left = std::max(left, leftView_->frame().width());
    double right = borderStyle_ == TextBorderStyle::None ? 0 : 8;
    if (rightView_ && !rightView_->isHidden()) right = std::max(right, rightView_->frame().width());
    Rect r(left, 0, std::max(0.0, b.width() - left - right), b.height());
    // An empty text_ draws displayedText() in the placeholder grey instead of textColor_.
    bool placeholder = text_.empty();
    drawLineCentred(ctx, displayedText(), r, font_, placeholder ? Color::gray(0.7) : textColor_, alignment_);
    if (editing_) {
        // The caret after the text.
        Size s = textSize(displayedText(), font_);
        // The caret sits at the left edge when there is no text, else one point after it, but
        // never past the right edge.
        double x = placeholder ? r.x() : std::min(r.x() + s.width + 1, r.x() + r.width());
        ctx.setFillColor(Color::fromWords(66, 107, 242));
        ctx.fillRect(Rect(x, (b.height() - font_.lineHeight()) / 2, 2, font_.lineHeight()));
    }
}

void TextView::draw(BitmapContext& ctx, const Rect&) {
    Rect b = bounds();
    // Text wraps by word inside an 8-point margin.
    drawTextIn(ctx, text_, Rect(b.x() + 8, b.y() + 8, std::max(0.0, b.width() - 16), std::max(0.0, b.height() - 16)), font_,
               textColor_, alignment_, LineBreakMode::WordWrap);
}

void Switch::draw(BitmapContext& ctx, const Rect&) {
    Rect b = bounds();
    // The radius of half the height makes a pill; the on colour falls back to a fixed blue when no
    // tint is set.
    fillRounded(ctx, b, b.height() / 2, on_ ? onTint_.value_or(Color::fromWords(0, 127, 234)) : Color::gray(0.9));
    strokeRounded(ctx, b, b.height() / 2, 1, Color::gray(0.6));
    double d = b.height() - 2;
    // The knob is the height less 2 and sits 1 point from the edge, on the right when on: 79x27
    // gives a 25-point knob at x 53.
    Rect knob(on_ ? b.width() - d - 1 : 1, 1, d, d);
    ctx.setFillColor(Color::white());
    ctx.fillEllipseInRect(knob);
    ctx.setStrokeColor(Color::gray(0.6));
    ctx.setLineWidth(1);
    ctx.strokeEllipseInRect(knob);
    // A narrow track has no room beside the knob for the words.
    if (b.width() - d < 40) return;
    // The word goes on the side opposite the knob.
    drawLineCentred(ctx, on_ ? "ON" : "OFF", on_ ? Rect(4, 0, b.width() - d - 6, b.height()) : Rect(d + 2, 0, b.width() - d - 6, b.height()),
                    Font::boldSystemFont(13), on_ ? Color::white() : Color::gray(0.4), TextAlignment::Center);
}

void Slider::draw(BitmapContext& ctx, const Rect&) {
    Rect b = bounds();
    Rect track = trackRectForBounds(b);
    Rect thumb = thumbRectForBounds(b, track, value_);
    // The track splits at the thumb centre, so the minimum part fills up to the thumb.
    double split = thumb.x() + thumb.width() / 2;
    Rect lo(track.x(), track.y(), std::max(0.0, split - track.x()), track.height());
    Rect hi(split, track.y(), std::max(0.0, track.x() + track.width() - split), track.height());
    ControlState s = state();
    if (ImagePtr i = minimumTrackImageForState(s)) drawStretchedImage(ctx, i, lo);
    else fillRounded(ctx, lo, track.height() / 2, minTint_.value_or(Color::fromWords(40, 120, 230)));
    if (ImagePtr i = maximumTrackImageForState(s)) drawStretchedImage(ctx, i, hi);
    else fillRounded(ctx, hi, track.height() / 2, maxTint_.value_or(Color::gray(0.85)));
    if (ImagePtr t = currentThumbImage()) {
        ctx.drawImageOriented(thumb, t);
    } else {
        ctx.setFillColor(Color::white());
        ctx.fillEllipseInRect(thumb);
        ctx.setStrokeColor(Color::gray(0.6));
        ctx.setLineWidth(1);
        ctx.strokeEllipseInRect(thumb);
    }
}

void SegmentedControl::draw(BitmapContext& ctx, const Rect&) {
    // With no tint colour a fixed blue-grey is used for fills, borders and titles.
    Color tint = tintColor().value_or(Color::fromWords(80, 110, 160));
    for (int i = 0; i < numberOfSegments(); ++i) {
        Rect r = segmentRect(i);
        fillRounded(ctx, r, 0, i == selected_ ? tint : Color::white());
        strokeRounded(ctx, r, 0, 1, tint);
        auto& seg = segments_[size_t(i)];
        // An image segment draws its image at natural size, centred, and its title is not drawn.
        if (seg.image) {
            Size s = seg.image->size();
            ctx.drawImageOriented(Rect(r.midX() - s.width / 2, r.midY() - s.height / 2, s.width, s.height), seg.image);
        } else {
            drawLineCentred(ctx, seg.title, r, Font::boldSystemFont(13), i == selected_ ? Color::white() : tint,
                            TextAlignment::Center);
        }
    }
}

void PageControl::draw(BitmapContext& ctx, const Rect&) {
    if (pages_ <= 0 || (hidesForSingle_ && pages_ == 1)) return;
    Rect b = bounds();
    // Dots are 7 wide, one every 16 points, so the row spans pages*16 - 9 and is centred; three
    // pages span 39.
    double total = pages_ * 16.0 - 9;
    double x = (b.width() - total) / 2;
    for (int i = 0; i < pages_; ++i) {
        // Uses displayed_, so a deferred page change still shows the old dot.
        ctx.setFillColor(i == displayed_ ? Color::white() : Color::gray(0.5, 0.8));
        ctx.fillEllipseInRect(Rect(x + i * 16.0, (b.height() - 7) / 2, 7, 7));
    }
}

void ActivityIndicatorView::draw(BitmapContext& ctx, const Rect&) {
    if (!animating_) return;
    Rect b = bounds();
    // Twelve spokes, 30 degrees apart, run from half the radius to 0.95 of it, their alpha rising
    // from 0.25 to 1.
    double r = std::min(b.width(), b.height()) / 2;
    Color c = color_.value_or(style_ == ActivityIndicatorStyle::Gray ? Color::gray(0.4) : Color::white());
    ctx.setStrokeColor(c);
    // Thicker spokes on larger indicators, never below 1.5.
    ctx.setLineWidth(std::max(1.5, r / 6));
    ctx.setLineCap(LineCap::Round);
    for (int i = 0; i < 12; ++i) {
        double a = i * M_PI / 6;
        ctx.setAlpha(0.25 + 0.75 * i / 11.0);
        ctx.beginPath();
        ctx.moveTo(b.midX() + std::cos(a) * r * 0.5, b.midY() + std::sin(a) * r * 0.5);
        ctx.lineTo(b.midX() + std::cos(a) * r * 0.95, b.midY() + std::sin(a) * r * 0.95);
        ctx.strokePath();
    }
}

void ProgressView::draw(BitmapContext& ctx, const Rect&) {
    Rect b = bounds();
    fillRounded(ctx, b, b.height() / 2, trackTint_.value_or(Color::gray(0.85)));
    // The fill width scales with progress_: 0.25 on a 150-wide bar fills 37.5.
    fillRounded(ctx, Rect(b.x(), b.y(), b.width() * progress_, b.height()), b.height() / 2,
                progressTint_.value_or(Color::fromWords(40, 120, 230)));
}

void SearchBar::draw(BitmapContext& ctx, const Rect&) {
    if (background_) drawStretchedImage(ctx, background_, bounds());
}

void PickerView::draw(BitmapContext& ctx, const Rect&) {
    Rect b = bounds();
    auto d = delegate_.lock();
    double x = 10;
    for (int c = 0; c < numberOfComponents(); ++c) {
        // Without a delegate each component gets an equal share of the width less 20 points of
        // margin.
        double w = d ? d->pickerViewWidthForComponent(this, c) : (b.width() - 20) / std::max(1, numberOfComponents());
        double h = rowHeightForComponent(c);
        int sel = selectedRowInComponent(c);
        // Draws up to three rows either side of the selection; a component with no selected row
        // (sel < 0) draws none.
        for (int r = std::max(0, sel - 3); sel >= 0 && r < rows_[size_t(c)] && r <= sel + 3; ++r) {
            // Places the selected row's centre on the middle of the bounds: with height 216 and
            // rows 44 high, it starts at y 86.
            double y = b.height() / 2 + (r - sel) * h - h / 2;
            drawLineCentred(ctx, titleForRow(r, c), Rect(x, y, w, h), Font::boldSystemFont(20),
                            r == sel ? Color::black() : Color::gray(0.45), TextAlignment::Center);
        }
        x += w;
    }
    if (showsIndicator_) {
        ctx.setFillColor(Color::rgba(0.4, 0.5, 0.8, 0.25));
        // The 44-tall band marks the selection across the middle of all components.
        ctx.fillRect(Rect(0, b.height() / 2 - 22, b.width(), 44));
    }
}

}  // namespace kit
