/*
 * Draws the pull-to-refresh header and moves it between its three states from the scroll calls its
 * owner forwards. A drag arms or disarms it, and a release past the trigger calls the delegate and
 * switches to loading. While loading, each scroll sets the top inset, and the loading-finished
 * call animates the inset back and returns to normal. The delegate is locked for each call, so
 * without one nothing counts as loading and no time is shown.
 */
#include "kit/ui/PullToRefreshHeader.h"

#include <algorithm>
#include <numbers>

#include "kit/foundation/DateText.h"
#include "kit/graphics/BitmapContext.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Controls.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"

namespace kit {

namespace {
const Color kTextColor = Color::fromWords(87, 108, 137);
const std::string kPullText = "下拉可以刷新";
const std::string kReleaseText = "松开即可刷新";
const std::string kLoadingText = "加载中...";
}  // namespace

// A downward arrow; turned half round while the header is armed.
class PullToRefreshHeader::Arrow : public View {
public:
    using View::View;
    // With the 20 x 40 frame, the shaft is 4 points wide (x 8 to 12) and runs to y 24, overlapping
    // the triangular head that spans y 22 to the bottom point at 40.
    void draw(BitmapContext& ctx, const Rect&) override {
        const double w = bounds().width(), h = bounds().height();
        ctx.setFillColor(kTextColor);
        ctx.fillRect(Rect(w * 0.4, 0, w * 0.2, h * 0.6));
        ctx.beginPath();
        ctx.moveTo(0, h * 0.55);
        ctx.lineTo(w, h * 0.55);
        ctx.lineTo(w / 2, h);
        ctx.closePath();
        ctx.fillPath();
    }
};

// Subviews are placed from the bottom edge, the part a pull reveals. With h = 65 the updated label
// sits at y 35, the status at 17, the arrow from 10 and the spinner at 27.
PullToRefreshHeader::PullToRefreshHeader(const Rect& frame) : View(frame) {
    const double w = frame.width(), h = frame.height();
    setBackgroundColor(Color::fromWords(226, 231, 237));
    setAutoresizingMask(Autoresizing::FlexibleWidth);

    updated_ = View::make<Label>(Rect(0, h - 30, w, 20));
    updated_->setFont(Font::systemFont(12));
    updated_->setTextColor(kTextColor);
    updated_->setTextAlignment(TextAlignment::Center);
    updated_->setBackgroundColor(Color::clear());
    addSubview(updated_);

    status_ = View::make<Label>(Rect(0, h - 48, w, 20));
    status_->setFont(Font::boldSystemFont(13));
    status_->setTextColor(kTextColor);
    status_->setTextAlignment(TextAlignment::Center);
    status_->setBackgroundColor(Color::clear());
    addSubview(status_);

    arrow_ = View::make<Arrow>(Rect(25, h - kTriggerDistance + 10, 20, 40));
    addSubview(arrow_);

    spinner_ = View::make<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    spinner_->setFrame(Rect(25, h - 38, 20, 20));
    addSubview(spinner_);

    // delegate_ is still empty here, so the updated label starts blank.
    setState(PullRefreshState::Normal);
}

PullToRefreshHeader::~PullToRefreshHeader() = default;

const std::string& PullToRefreshHeader::statusText() const { return status_->text(); }
const std::string& PullToRefreshHeader::lastUpdatedText() const { return updated_->text(); }

void PullToRefreshHeader::setState(PullRefreshState s) {
    switch (s) {
    case PullRefreshState::Pulling:
        status_->setText(kReleaseText);
        arrow_->setHidden(false);
        // A half turn makes the downward arrow point up. Loading leaves the turn in place, and the
        // next Pulling or Normal sets it again.
        arrow_->setTransform(AffineTransform::rotation(std::numbers::pi));
        spinner_->stopAnimating();
        break;
    case PullRefreshState::Normal:
        status_->setText(kPullText);
        arrow_->setHidden(false);
        arrow_->setTransform(AffineTransform::identity());
        spinner_->stopAnimating();
        refreshLastUpdatedDate();
        break;
    case PullRefreshState::Loading:
        status_->setText(kLoadingText);
        arrow_->setHidden(true);
        spinner_->startAnimating();
        break;
    }
    state_ = s;
}

void PullToRefreshHeader::refreshLastUpdatedDate() {
    auto d = delegate_.lock();
    // A missing delegate counts as no time. The default delegate method answers the current time.
    lastUpdated_ = d ? d->pullToRefreshHeaderLastUpdated(this) : std::nullopt;
    if (lastUpdated_)
        updated_->setText("最后更新: " + DateText::format(Clock::toSeconds(*lastUpdated_), "yyyy-MM-dd HH:mm"));
    else
        updated_->setText({});
}

bool PullToRefreshHeader::delegateIsLoading() {
    auto d = delegate_.lock();
    return d && d->pullToRefreshHeaderIsLoading(this);
}

void PullToRefreshHeader::scrollViewDidScroll(ScrollView* sv) {
    if (!sv) return;
    const double y = sv->contentOffset().y;
    if (state_ == PullRefreshState::Loading) {
        // Holds the header in view, but lets it go when the list is scrolled up over it.
        EdgeInsets in = sv->contentInset();
        // Pulled to y -40 the inset becomes 40, at -100 it stays 65, and once the list scrolls
        // past 0 it is 0.
        in.top = std::clamp(-y, 0.0, kTriggerDistance);
        sv->setContentInset(in);
        return;
    }
    if (!sv->isDragging()) return;
    const bool loading = delegateIsLoading();
    // At exactly -65 neither branch fires. An offset of 0 or more leaves pulling armed. While the
    // delegate reports loading, neither change happens.
    if (state_ == PullRefreshState::Pulling && y > -kTriggerDistance && y < 0 && !loading)
        setState(PullRefreshState::Normal);
    else if (state_ == PullRefreshState::Normal && y < -kTriggerDistance && !loading)
        setState(PullRefreshState::Pulling);
    if (sv->contentInset().top != 0) {
        EdgeInsets in = sv->contentInset();
        in.top = 0;
        sv->setContentInset(in);
    }
}

// A release at y -65 or lower triggers; one at -64 does nothing.
void PullToRefreshHeader::scrollViewDidEndDragging(ScrollView* sv) {
    if (!sv || state_ == PullRefreshState::Loading) return;
    if (sv->contentOffset().y > -kTriggerDistance || delegateIsLoading()) return;
    // keep holds a shared reference to the header through the delegate call and the state change.
    // The delegate runs while the state is still the pre-loading one.
    auto keep = self();
    if (auto d = delegate_.lock()) d->pullToRefreshHeaderDidTriggerRefresh(this);
    setState(PullRefreshState::Loading);
    ViewAnimation::animate(0.2, [sv] {
        EdgeInsets in = sv->contentInset();
        in.top = kTriggerDistance;
        sv->setContentInset(in);
    });
}

// The state returns to normal, and the last-update time is re-read, even when sv is null.
void PullToRefreshHeader::scrollViewDataSourceDidFinishedLoading(ScrollView* sv) {
    if (sv) {
        ViewAnimation::animate(0.3, [sv] {
            EdgeInsets in = sv->contentInset();
            in.top = 0;
            sv->setContentInset(in);
            // The inset held the list below its top; let it rise back unless a finger holds it.
            if (!sv->isDragging() && sv->contentOffset().y < 0) sv->setContentOffset(sv->clampedOffset(sv->contentOffset()));
        });
    }
    setState(PullRefreshState::Normal);
}

}  // namespace kit
