#pragma once
// The ad bar: one per process. A screen asks it to show itself in a slot; it remembers the
// screen and slot until the screen goes. The ads themselves are not loaded yet, so the bar
// shows nothing for now.
#include <memory>
#include <mutex>
#include <string>

namespace kit {
class ViewController;
}

class Banner {
public:
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 50;

    // Made on first use under a lock on the class.
    static Banner& currentBanner();

    void showInViewcontroller(const std::shared_ptr<kit::ViewController>& screen, const std::string& aidKey);
    void cancelShowBanner();

    std::shared_ptr<kit::ViewController> screen() const;
    std::string aidKey() const;

private:
    Banner() = default;
    mutable std::mutex mutex_;  // guards screen_ and aidKey_
    std::weak_ptr<kit::ViewController> screen_;
    std::string aidKey_;
};
