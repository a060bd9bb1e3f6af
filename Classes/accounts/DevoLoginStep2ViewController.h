/*
 * Declares the controller of the second step after a partner sign-in. Over a dimmed screen it
 * shows a welcome panel or a bind form, sends the bind request and reports the outcome as an Info
 * map to a weakly held DevoLoginStep2ViewDelegate. Profile texts and the picture arrive through
 * didLoadUserInfo, which may run before or after the view loads.
 */
#pragma once
// The panel after an entry with a Devo Zoraz account: a welcome with the Devo nickname, picture
// and sex, and a form that binds the Devo account to an existing own account (or skips).
#include <map>
#include <memory>
#include <string>

#include "Classes/accounts/DevoLoginStep2ViewDelegate.h"
#include "Classes/accounts/LoginTypeActionSheet.h"
#include "kit/graphics/Image.h"
#include "kit/net/OutsidePictures.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"

namespace kit {
class AlertView;
class HttpRequest;
}  // namespace kit
class LoginTypeButton;

class DevoLoginStep2ViewController : public kit::ViewController,
                                     public kit::TextFieldDelegate,
                                     public SwitchLoginTypeDelegate {
public:
    using Info = DevoLoginStep2ViewDelegate::Info;
    // didLoadUserInfo and the picture download use these tags to find the profile views again
    // after they are built. Tags 1000 and 1001 are already taken by the two text fields.
    static constexpr int kIconTag = 1002;
    static constexpr int kNickTag = 1003;
    static constexpr int kSexTag = 1004;

    DevoLoginStep2ViewController() = default;
    ~DevoLoginStep2ViewController() override;

    void loadView() override;
    void showWelcomeView();
    void showLoginView();
    void vexaLogin();
    void switchType();
    void DidSwitchLoginType(int row) override;
    bool textFieldShouldReturn(kit::TextField* field) override;
    void bind();
    void bindDevoDidFinish(kit::HttpRequest& request);
    void bindDevoDidFail(kit::HttpRequest& request);
    void ignore();
    // "nickName", "userIcon" (a URL), "sex" ("f" for female).
    void didLoadUserInfo(const std::map<std::string, std::string>& userInfo);
    void downloadImageFinish(kit::HttpRequest& request);
    void downloadImageFail(kit::HttpRequest&) {}
    void getUserInfo() {}
    void showProgressAlert();
    void dismissProgressionAlert();

    void setDelegate(std::weak_ptr<DevoLoginStep2ViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<DevoLoginStep2ViewDelegate> delegate() const { return delegate_.lock(); }
    const Info& info() const { return info_; }
    void setInfo(Info i) { info_ = std::move(i); }
    const std::string& nickName() const { return _nickName; }
    const kit::ImagePtr& userIcon() const { return _userIcon; }
    const std::string& sex() const { return _sex; }
    // Chooses which panel loadView builds. vexaLogin sets it after switching to the form, so a
    // repeated call does nothing.
    bool showLogin = false;
    // Holds the account kind picked in the sheet. With 1 the name is sent as "uid" and typed on a
    // number pad; any other value sends it as "name".
    int type = 0;
    kit::TextField* tempUserName() const { return tempUserName_.get(); }
    kit::TextField* tempPassword() const { return tempPassword_.get(); }

private:
    std::shared_ptr<kit::View> panel(const std::string& title);
    void addProfileViews();

    std::weak_ptr<DevoLoginStep2ViewDelegate> delegate_;
    std::shared_ptr<LoginTypeButton> tempLoginTypeButton_;
    std::shared_ptr<kit::TextField> tempUserName_, tempPassword_;
    std::string _nickName;
    kit::ImagePtr _userIcon;
    std::string _sex;
    // Kept so that a new request, or the destructor, can cancel the one in flight.
    std::shared_ptr<kit::HttpRequest> _request, iconRequest_;
    Info info_;
    // The waiting alert from showProgressAlert, which dismissProgressionAlert removes.
    std::shared_ptr<kit::AlertView> baseAlert;
    kit::PictureAsks icon_;
};
