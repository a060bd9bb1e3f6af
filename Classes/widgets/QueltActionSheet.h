#pragma once
// A bottom panel built on an action sheet: a black toolbar with cancel, a title and done over
// a content view for the caller's picker or controls. Shown, the panel ends where the content
// put into it ends, so a wheel sits on the window's bottom edge whatever height was asked. And
// three platform classes that carry an information dictionary for shared handlers.
#include <memory>
#include <string>

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Bars.h"
#include "kit/ui/Button.h"

class queltActionSheetDelegate {
public:
    virtual ~queltActionSheetDelegate() = default;
    virtual void queltActionSheetDismiss() {}
    virtual void queltActionSheetCancel() {}
};

class QueltActionSheet : public kit::ActionSheet {
public:
    static constexpr double kToolbarHeight = 44;
    static constexpr double kWidth = 320;

    QueltActionSheet(double height, const std::string& sheetTitle);
    static std::shared_ptr<QueltActionSheet> create(double height, const std::string& sheetTitle);

    void done();
    void cancel();

    std::shared_ptr<queltActionSheetDelegate> queltDelegate() const { return queltDelegate_.lock(); }
    void setQueltDelegate(std::weak_ptr<queltActionSheetDelegate> d) { queltDelegate_ = std::move(d); }
    const std::shared_ptr<kit::View>& view() const { return view_; }
    void setView(std::shared_ptr<kit::View> v);
    const std::shared_ptr<kit::Toolbar>& toolBar() const { return toolBar_; }
    void setToolBar(std::shared_ptr<kit::Toolbar> t);

    // Number of blank buttons a height asks for.
    static int blankButtonCount(double height);

    // The toolbar over the content's extent (the lowest edge of the views put into the
    // content view); the asked height while the content view is empty.
    double preferredHeight() const override;
    void layoutSubviews() override;

private:
    void wireToolbar();
    std::weak_ptr<queltActionSheetDelegate> queltDelegate_;
    std::shared_ptr<kit::Toolbar> toolBar_;
    std::shared_ptr<kit::View> view_;
    kit::BarButtonItemPtr cancelItem_, doneItem_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

class ExActionSheet : public kit::ActionSheet {
public:
    using kit::ActionSheet::ActionSheet;
    const kit::UserInfo& info() const { return info_; }
    void setInfo(kit::UserInfo i) { info_ = std::move(i); }

private:
    kit::UserInfo info_;
};

class ExButton : public kit::Button {
public:
    explicit ExButton(const kit::Rect& frame = {}) : kit::Button(frame, kit::ButtonType::Custom) {}
    const kit::UserInfo& info() const { return info_; }
    void setInfo(kit::UserInfo i) { info_ = std::move(i); }

private:
    kit::UserInfo info_;
};

class ExAlertView : public kit::AlertView {
public:
    using kit::AlertView::AlertView;
    const kit::UserInfo& userInfo() const { return userInfo_; }
    void setUserInfo(kit::UserInfo i) { userInfo_ = std::move(i); }

private:
    kit::UserInfo userInfo_;
};
