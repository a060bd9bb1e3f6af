#pragma once
// Told when the user leaves the editor or the collage screen, so the screen that opened
// it (the camera) can build itself again. Never owned by the screen that calls it.
class PintuViewCallBackDelegate {
public:
    virtual ~PintuViewCallBackDelegate() = default;
    virtual void pintuViewCallBack() {}
};
