/*
 * Stands in for an on-screen keyboard. It tracks whether the keyboard is up and posts will- and
 * did- show or hide notifications, each carrying the begin frame, the end frame and a fixed
 * duration. It also holds at most one accessory key with its action. All state is global and kept
 * to the main thread.
 */
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/Responder.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextInput.h"

namespace kit::keyboard {

namespace {
bool gVisible = false;  // main thread only
struct Key {
    AccessoryKey key;
    std::function<void()> action;
};
std::optional<Key> gKey;  // main thread only
constexpr double kDuration = 0.25;

Rect hiddenFrame() {
    Rect b = Screen::mainScreen().bounds();
    // The hidden frame sits just below the screen's bottom edge, at the same height as the shown
    // frame.
    return Rect(0, b.height(), b.width(), Screen::kKeyboardHeight);
}

void post(const char* name, const Rect& from, const Rect& to) {
    UserInfo info{{kKeyboardFrameBeginUserInfoKey, from},
                  {kKeyboardFrameEndUserInfoKey, to},
                  {kKeyboardAnimationDurationUserInfoKey, kDuration}};
    NotificationCenter::defaultCenter().post(name, {}, info);
}
}  // namespace

Rect shownFrame() {
    Rect b = Screen::mainScreen().bounds();
    return Rect(0, b.height() - Screen::kKeyboardHeight, b.width(), Screen::kKeyboardHeight);
}

bool isVisible() { return gVisible; }

void inputBegan() {
    // Starting input while the keyboard is already visible posts nothing.
    if (gVisible) return;
    gVisible = true;
    post(kKeyboardWillShowNotification, hiddenFrame(), shownFrame());
    // The "did" notice follows at once; there is no animation between the two.
    post(kKeyboardDidShowNotification, hiddenFrame(), shownFrame());
}

void inputEnded() {
    // While focus passes from one input to another, the keyboard stays up and nothing is posted.
    if (!gVisible || Responder::isSwitchingFirstResponder()) return;
    gVisible = false;
    post(kKeyboardWillHideNotification, shownFrame(), hiddenFrame());
    post(kKeyboardDidHideNotification, shownFrame(), hiddenFrame());
}

void reset() {
    // Clears the state without posting any hide notifications.
    gVisible = false;
    gKey.reset();
}

void addAccessoryKey(int tag, std::string title, std::function<void()> action) {
    // Replaces any key already set; only one is kept.
    gKey = Key{AccessoryKey{tag, std::move(title)}, std::move(action)};
}

bool removeAccessoryKey(int tag) {
    // Only the key with the matching tag is removed.
    if (!gKey || gKey->key.tag != tag) return false;
    gKey.reset();
    return true;
}

std::optional<AccessoryKey> accessoryKey() {
    if (!gKey) return std::nullopt;
    return gKey->key;
}

bool pressAccessoryKey() {
    if (!gKey) return false;
    // The action may remove or replace the key: run a copy.
    auto action = gKey->action;
    if (action) action();
    // This counts as a press even when the key has no action.
    return true;
}

}  // namespace kit::keyboard
