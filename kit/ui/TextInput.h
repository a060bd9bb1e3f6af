#pragma once
// What the keyboard talks to: the first responder, when it takes text.
#include <functional>
#include <optional>
#include <string>

#include "kit/graphics/Geometry.h"

namespace kit {

class TextInput {
public:
    virtual ~TextInput() = default;
    // Typed text at the insertion point (asks the delegate first).
    virtual void insertText(const std::string& text) = 0;
    virtual void deleteBackward() = 0;
    // The return key.
    virtual void pressReturn() = 0;
};

// Keyboard notifications, posted when a text input becomes or stops being the first
// responder. userInfo: the frames (kit::Rect, screen coordinates) and the duration (double).
inline constexpr const char* kKeyboardWillShowNotification = "KeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "KeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "KeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "KeyboardDidHideNotification";
inline constexpr const char* kKeyboardFrameBeginUserInfoKey = "KeyboardFrameBeginUserInfoKey";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "KeyboardFrameEndUserInfoKey";
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey = "KeyboardAnimationDurationUserInfoKey";

namespace keyboard {
// The keyboard's frame on screen when shown (fixed height 216 at the bottom).
Rect shownFrame();
bool isVisible();
// A text input became first responder / resigned (switching keeps the keyboard up).
void inputBegan();
void inputEnded();
// Tests: hide without notifications (the accessory key goes too).
void reset();

// One extra key a screen may put on the keyboard (a "next" key on the number pad, say). A
// screen adds it while the input that needs it is focused and removes it after; adding
// another replaces it. The window host shows it and the tab key presses it; drivers press it
// with pressAccessoryKey.
struct AccessoryKey {
    int tag = 0;
    std::string title;
};
void addAccessoryKey(int tag, std::string title, std::function<void()> action);
// Only the key of that tag; false when it was not there.
bool removeAccessoryKey(int tag);
std::optional<AccessoryKey> accessoryKey();
// Runs the key's action; false when there is no key.
bool pressAccessoryKey();
}  // namespace keyboard

}  // namespace kit
