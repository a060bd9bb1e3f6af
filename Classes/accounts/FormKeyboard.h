#pragma once
// How the account forms make room for the keyboard: the form's view rises from where the
// navigation placed it (below its bar), by what the keyboard covers past the form's room, and
// comes back there when the keyboard goes. Also which touches the form's tap-to-close
// recognizer takes.
namespace kit {
class View;
class Touch;
}  // namespace kit

class FormKeyboard {
public:
    // `room`: how tall a keyboard the form takes without moving.
    explicit FormKeyboard(double room) : room_(room) {}

    void raise(kit::View& view, double keyboardHeight);
    void lower(kit::View& view);

    // Buttons keep their taps; so do the boxes, which take the focus at the end of a touch
    // that a recognizer would otherwise cancel.
    static bool recognizerTakes(const kit::Touch& touch);

private:
    double room_;
    double restingY_ = 0;
    bool raised_ = false;
};
