#pragma once
// Styled-text labels of the post cells and lists: a link split over lines is highlighted as a
// whole, and a tapped link goes to the delegate instead of being opened.
#include <memory>
#include <string>

#include "kit/ui/StyledText.h"

// A styled-text label whose style and highlight cover every piece of a run.
class RunStyledTextLabel : public kit::StyledTextLabel {
public:
    using kit::StyledTextLabel::StyledTextLabel;
    void setStyleForFrame(const std::optional<kit::TextStyle>& style, int frame) override;
    void touchesEnded(const kit::Touches& touches, const kit::Event& event) override;

protected:
    // The tapped link's URL.
    virtual void clickedLink(const std::string& url) = 0;
};

class StyledContentLabelDelegate {
public:
    virtual ~StyledContentLabelDelegate() = default;
    virtual void clickContentLabel(const std::string& url) { (void)url; }
};

class StyledContentLabel : public RunStyledTextLabel {
public:
    using RunStyledTextLabel::RunStyledTextLabel;
    std::shared_ptr<StyledContentLabelDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<StyledContentLabelDelegate> d) { delegate_ = std::move(d); }
    bool selected() const { return selected_; }
    void setSelected(bool s) { selected_ = s; }

protected:
    void clickedLink(const std::string& url) override;

private:
    std::weak_ptr<StyledContentLabelDelegate> delegate_;
    bool selected_ = false;
};

class MyStyledTextDelegate {
public:
    virtual ~MyStyledTextDelegate() = default;
    virtual void onClickText(const std::string& url) = 0;
};

class MyStyledTextLabel : public RunStyledTextLabel {
public:
    using RunStyledTextLabel::RunStyledTextLabel;
    std::shared_ptr<MyStyledTextDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MyStyledTextDelegate> d) { delegate_ = std::move(d); }

protected:
    void clickedLink(const std::string& url) override;

private:
    std::weak_ptr<MyStyledTextDelegate> delegate_;
};
