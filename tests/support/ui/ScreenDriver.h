#pragma once
// Drives screens as a user would: show a controller in a fresh key window, find views by
// text, tag or type, tap, type, drag, press alert and sheet buttons, and pump the run
// loop. Each driver resets the application when it starts and when it goes.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/AlertView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

namespace razoz::test {

class ScreenDriver {
public:
    ScreenDriver();
    ~ScreenDriver();
    ScreenDriver(const ScreenDriver&) = delete;
    ScreenDriver& operator=(const ScreenDriver&) = delete;

    kit::Window& window() { return *window_; }
    const std::shared_ptr<kit::Window>& windowPtr() const { return window_; }

    // Makes the controller the window's root and shows it (appearance callbacks run).
    void show(const kit::ViewControllerPtr& root);
    // Shows the controller inside a new navigation controller, which it returns.
    std::shared_ptr<kit::NavigationController> showInNavigation(const kit::ViewControllerPtr& root);

    // Finding: only views that show (not hidden, alpha above zero, all the way up).
    kit::View* findByText(const std::string& text) const;
    std::vector<kit::View*> findAllByText(const std::string& text) const;
    // Views whose text contains the fragment.
    kit::View* findByTextContaining(const std::string& fragment) const;
    kit::View* findByTag(int tag) const;
    template <typename T>
    std::vector<T*> findAll() const {
        std::vector<T*> out;
        walkShown([&](kit::View* v) {
            if (auto t = dynamic_cast<T*>(v)) out.push_back(t);
        });
        return out;
    }
    template <typename T>
    T* find(size_t index = 0) const {
        auto all = findAll<T>();
        return index < all.size() ? all[index] : nullptr;
    }
    // Every text that shows, in tree order.
    std::vector<std::string> shownTexts() const;
    static bool isShown(const kit::View* v);

    // Acting. A tap goes through hit-testing at the centre of the view's visible part;
    // false when the view is not there or something else is on top of it.
    bool tap(const kit::View* v, int tapCount = 1);
    bool tapText(const std::string& text);
    bool tapTag(int tag);
    void tapAt(kit::Point windowPoint, int tapCount = 1);
    // Typing into the first responder; false when it takes no text.
    bool type(const std::string& text);
    bool backspace(int times = 1);
    bool pressReturn();
    // The keyboard's extra key, when a screen added one.
    bool pressAccessoryKey();
    // A finger drag of the scroll view's content by (dx, dy); `flick` lifts while moving.
    void drag(kit::ScrollView* sv, double dx, double dy, bool flick = false);

    // Alerts and sheets on screen.
    std::shared_ptr<kit::AlertView> alert() const;
    std::shared_ptr<kit::ActionSheet> sheet() const;
    bool pressAlertButton(const std::string& title);
    bool pressAlertButton(int index);
    bool pressSheetButton(const std::string& title);
    bool pressSheetButton(int index);

    // Pumps the main loop (and lays the window out) until the condition holds; the time-out is
    // test time (TimeScale.h).
    bool pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // A few loop turns: pending transitions and posted work run.
    void pump();
    void layout();

private:
    void walkShown(const std::function<void(kit::View*)>& fn) const;
    std::shared_ptr<kit::Window> window_;
};

}  // namespace razoz::test
