/*
 * Builds a fixed-layout table row: a rounded, clipped frame holding the icon image view, a name
 * label, a wrapped two-line info label and a bottom line in the frame colour. The constructor
 * creates and adds every subview once. layoutSubviews runs the base layout first, then puts the
 * info label back on its fixed frame and re-derives the bottom line from the content view's
 * current width and the screen's line thickness.
 */
#include "Classes/shell/FineTableCell.h"

#include "kit/ui/Screen.h"

namespace {

const kit::Color kFrameColour = kit::Color::fromWords(231, 225, 202);

// A hairline on a 640-pixel-wide screen mode, else one point.
double lineThickness() { return kit::Screen::mainScreen().currentModeSize().width == 640 ? 0.5 : 1; }

}  // namespace

FineTableCell::FineTableCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::Rect(0, 0, 320, kHeight), std::move(reuseIdentifier)) {
    setBackgroundColor(kit::Color::clear());
    auto selected = kit::View::make<kit::View>(kit::Rect(0, 0, 320, 44));
    selected->setBackgroundColor(kit::Color::fromWords(246, 243, 233));
    setSelectedBackgroundView(selected);

    auto frame = kit::View::make<kit::View>(kit::Rect(10, 8, 50, 50));
    frame->setBackgroundColor(kFrameColour);
    frame->layer().cornerRadius = 6;
    frame->setClipsToBounds(true);
    // The image view sits 6 points in from the frame's top-left corner; with a 38-point side
    // inside the 50-point frame, 6 points are left on the right and bottom too.
    imgView = kit::View::make<kit::ImageView>(kit::Rect(6, 6, kIconSide, kIconSide));
    frame->addSubview(imgView);
    contentView().addSubview(frame);

    nameLab = kit::View::make<kit::Label>(kit::Rect(70, 5, 200, 30));
    nameLab->setFont(kit::Font::systemFont(14));
    nameLab->setTextColor(kit::Color::fromWords(93, 93, 93));
    nameLab->setBackgroundColor(kit::Color::clear());
    contentView().addSubview(nameLab);

    infoLab = kit::View::make<kit::Label>(kit::Rect(70, 32, 212, 30));
    infoLab->setFont(kit::Font::systemFont(12));
    infoLab->setTextColor(kit::Color::fromWords(156, 156, 156));
    infoLab->setBackgroundColor(kit::Color::clear());
    infoLab->setLineBreakMode(kit::LineBreakMode::WordWrap);
    infoLab->setNumberOfLines(2);
    contentView().addSubview(infoLab);

    const double t = lineThickness();
    // The line hugs the cell's bottom edge: with t = 0.5 and kHeight 65 it starts at y = 64.5. The
    // width here is the content view's width at construction; layoutSubviews recomputes it.
    bottomLine_ = kit::View::make<kit::View>(kit::Rect(0, kHeight - t, contentView().bounds().width(), t));
    bottomLine_->setBackgroundColor(kFrameColour);
    contentView().addSubview(bottomLine_);
}

void FineTableCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    // Reapplied after the base layout, so the label keeps this frame whatever the base class did
    // to the content view.
    infoLab->setFrame(kit::Rect(70, 32, 212, 30));
    const double t = lineThickness();
    bottomLine_->setFrame(kit::Rect(0, kHeight - t, contentView().bounds().width(), t));
}
