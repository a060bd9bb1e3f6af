#pragma once
// The header above a list that reloads it when pulled down far enough. It sits inside the
// scroll view above the content (frame y = -its height); it neither observes nor owns the
// scroll view: the owner passes on its scrolls and drag ends and says when loading finished.
// States: normal, pulling (dragged past the trigger distance, release to reload) and loading
// (the top inset holds the header in view). The delegate is not owned.
#include <memory>
#include <optional>
#include <string>

#include "kit/foundation/Clock.h"
#include "kit/ui/View.h"

namespace kit {

class ActivityIndicatorView;
class Label;
class ScrollView;
class PullToRefreshHeader;

enum class PullRefreshState { Normal, Pulling, Loading };

class PullToRefreshHeaderDelegate {
public:
    virtual ~PullToRefreshHeaderDelegate() = default;
    // Released past the trigger distance while not loading: start the reload.
    virtual void pullToRefreshHeaderDidTriggerRefresh(PullToRefreshHeader*) {}
    // A pull while this answers true neither arms nor triggers the header.
    virtual bool pullToRefreshHeaderIsLoading(PullToRefreshHeader*) { return false; }
    // When the list was last filled; none shows no time.
    virtual std::optional<Clock::TimePoint> pullToRefreshHeaderLastUpdated(PullToRefreshHeader*) {
        return Clock::now();
    }
};

class PullToRefreshHeader : public View {
public:
    // Points the content must be pulled down (offset -65) to arm the header; also the top
    // inset that holds it in view while loading.
    static constexpr double kTriggerDistance = 65;

    explicit PullToRefreshHeader(const Rect& frame);
    ~PullToRefreshHeader() override;

    void setDelegate(std::weak_ptr<PullToRefreshHeaderDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<PullToRefreshHeaderDelegate> delegate() const { return delegate_.lock(); }

    PullRefreshState state() const { return state_; }
    // Sets the look of a state; entering normal also refreshes the last-updated text.
    void setState(PullRefreshState s);

    // The owner's scroll view calls, passed on as they come.
    void scrollViewDidScroll(ScrollView* sv);
    void scrollViewDidEndDragging(ScrollView* sv);
    // Loading is over: the inset goes back to 0 (0.3 s) and the header to normal.
    void scrollViewDataSourceDidFinishedLoading(ScrollView* sv);

    // Asks the delegate for the last update and shows it ("最后更新: yyyy-MM-dd HH:mm").
    void refreshLastUpdatedDate();
    std::optional<Clock::TimePoint> lastUpdated() const { return lastUpdated_; }

    const std::string& statusText() const;
    const std::string& lastUpdatedText() const;

private:
    class Arrow;
    bool delegateIsLoading();
    std::weak_ptr<PullToRefreshHeaderDelegate> delegate_;
    PullRefreshState state_ = PullRefreshState::Normal;
    std::optional<Clock::TimePoint> lastUpdated_;
    std::shared_ptr<Label> status_;
    std::shared_ptr<Label> updated_;
    std::shared_ptr<ActivityIndicatorView> spinner_;
    std::shared_ptr<Arrow> arrow_;
};

}  // namespace kit
