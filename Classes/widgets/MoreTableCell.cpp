/*
 * Builds the cell's gray bold title and gray spinner into its content view. setLoadingMore sets
 * the text and starts or stops the spinner, and layoutSubviews then places both. Replacing the
 * spinner or title swaps the subview in the content view and asks for a new layout.
 */
#include "Classes/widgets/MoreTableCell.h"

using namespace kit;

MoreTableCell::MoreTableCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    title_ = std::make_shared<Label>(Rect());
    title_->setFont(Font::boldSystemFont(16));
    title_->setTextColor(Color::rgba(0.4, 0.4, 0.4, 1));
    title_->setBackgroundColor(Color::clear());
    contentView().addSubview(spinner_);
    contentView().addSubview(title_);
}

void MoreTableCell::setSpinner(std::shared_ptr<ActivityIndicatorView> s) {
    // Passing the current object again does nothing, so it is neither removed nor re-added.
    if (spinner_ == s) return;
    if (spinner_) spinner_->removeFromSuperview();
    spinner_ = std::move(s);
    if (spinner_) contentView().addSubview(spinner_);
    setNeedsLayout();
}

void MoreTableCell::setTitle(std::shared_ptr<Label> t) {
    if (title_ == t) return;
    if (title_) title_->removeFromSuperview();
    title_ = std::move(t);
    if (title_) contentView().addSubview(title_);
    setNeedsLayout();
}

void MoreTableCell::setLoadingMore(bool loading) {
    if (title_) title_->setText(loading ? "正在载入" : "查看更多");
    if (spinner_) {
        if (loading) spinner_->startAnimating();
        else spinner_->stopAnimating();
    }
    setNeedsLayout();
}

void MoreTableCell::layoutSubviews() {
    TableViewCell::layoutSubviews();
    // While editing or without a title, the base layout stands.
    if (isEditing() || !title_) return;
    Rect b = contentView().bounds();
    double x0 = b.x(), h = b.height();
    // Loading is read from the spinner, so a spinner started by hand counts too.
    if (!spinner_ || !spinner_->isAnimating()) {
        title_->setFrame(Rect(x0 + 20, 0, 280, h));
        title_->setTextAlignment(TextAlignment::Center);
        return;
    }
    Size s = spinner_->frame().size;
    // The spinner, a 10-point gap and a 100-wide title are centred as one group in the 280-wide
    // band: a 20-wide spinner with x0 0 starts at 20 + 75 = 95, and the title at 125.
    double left = x0 + 20 + (280 - (s.width + 10 + 100)) / 2;
    spinner_->setFrame(Rect(left, (h - s.height) / 2, s.width, s.height));
    title_->setFrame(Rect(left + s.width + 10, 0, 100, h));
    title_->setTextAlignment(TextAlignment::Left);
}
