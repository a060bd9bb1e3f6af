#pragma once
// Labels that report a touch to their delegate; one of them underlines its text.
#include <memory>

#include "Classes/widgets/QueltActionSheet.h"
#include "kit/ui/Label.h"

class NickNameLabelDelegate {
public:
    virtual ~NickNameLabelDelegate() = default;
    // The button's info names the member.
    virtual void showUser(ExButton* btn) = 0;
};

class NickNameLabel : public kit::Label {
public:
    explicit NickNameLabel(const kit::Rect& frame = {});
    void touchesBegan(const kit::Touches& touches, const kit::Event& event) override;

    const std::shared_ptr<ExButton>& btn() const { return btn_; }
    void setBtn(std::shared_ptr<ExButton> b) { btn_ = std::move(b); }
    std::shared_ptr<NickNameLabelDelegate> myDelegate() const { return myDelegate_.lock(); }
    void setMyDelegate(std::weak_ptr<NickNameLabelDelegate> d) { myDelegate_ = std::move(d); }

private:
    std::shared_ptr<ExButton> btn_;
    std::weak_ptr<NickNameLabelDelegate> myDelegate_;
};

class LabelWithUnderLineDelegate {
public:
    virtual ~LabelWithUnderLineDelegate() = default;
    virtual void showUserToFollow() {}
};

class LabelWithUnderLine : public kit::Label {
public:
    explicit LabelWithUnderLine(const kit::Rect& frame = {});
    void touchesBegan(const kit::Touches& touches, const kit::Event& event) override;
    // The text, a grey line under it centred in the label, then the text again.
    void draw(kit::BitmapContext& ctx, const kit::Rect& rect) override;
    // Where the underline goes: from and to, in bounds coordinates.
    std::pair<kit::Point, kit::Point> underline() const;

    std::shared_ptr<LabelWithUnderLineDelegate> myDelegate() const { return myDelegate_.lock(); }
    void setMyDelegate(std::weak_ptr<LabelWithUnderLineDelegate> d) { myDelegate_ = std::move(d); }

private:
    std::weak_ptr<LabelWithUnderLineDelegate> myDelegate_;
};
