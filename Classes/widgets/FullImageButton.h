#pragma once
// A picture button that reports a clean single tap: the finger lifts within 9 points (each
// direction, cut toward zero) of where it went down. Double taps report nothing, and the
// button's own actions and highlight never fire.
#include <memory>

#include "kit/ui/Button.h"

class FullImageButton;

class FullImageButtonDelegate {
public:
    virtual ~FullImageButtonDelegate() = default;
    virtual void onClikFullImageButton(FullImageButton* button) = 0;
};

class FullImageButton : public kit::Button {
public:
    static constexpr int kMaxMove = 9;

    explicit FullImageButton(const kit::Rect& frame = {});

    void touchesBegan(const kit::Touches& touches, const kit::Event& event) override;
    void touchesMoved(const kit::Touches&, const kit::Event&) override {}
    void touchesEnded(const kit::Touches& touches, const kit::Event& event) override;
    void touchesCancelled(const kit::Touches&, const kit::Event&) override {}

    void setMyDeleagte(std::weak_ptr<FullImageButtonDelegate> d) { myDeleagte_ = std::move(d); }
    std::shared_ptr<FullImageButtonDelegate> myDeleagte() const { return myDeleagte_.lock(); }
    kit::Point beginPoint() const { return beginPoint_; }
    kit::Point endPoint() const { return endPoint_; }
    // The rule alone: both distances, each cut toward zero, at most kMaxMove.
    static bool isTap(kit::Point begin, kit::Point end);

private:
    kit::Point beginPoint_;
    kit::Point endPoint_;
    std::weak_ptr<FullImageButtonDelegate> myDeleagte_;
};
