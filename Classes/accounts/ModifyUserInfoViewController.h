/*
 * A view controller for editing a member's record, built only through initWithUser because its
 * constructor is private. It serves as its own delegate for the text field, the text view, the
 * location picker, the navigation bar and the update engine. The nickname field and the signature
 * view are reachable through getters, and isBoy is a public flag that callers can read or set
 * directly. The caller's delegate is held weakly, so this controller never keeps it alive.
 */
#pragma once
// The older profile editor (nothing opens it): nickname, sex and signature of a member, saved
// through the same engine; the delegate hears of the changed record.
#include <memory>
#include <string>

#include "Classes/accounts/LocationQueltActionSheet.h"
#include "Classes/accounts/ModifyPersonalInfoViewController.h"
#include "Classes/accounts/model/UpdateUserInfoEngine.h"
#include "Classes/accounts/model/User.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/graphics/Image.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"

namespace kit {
class Button;
class ImageView;
class Label;
}  // namespace kit

class ModifyUserInfoViewController : public kit::ViewController,
                                     public kit::TextViewDelegate,
                                     public kit::TextFieldDelegate,
                                     public LocationPickerDelegate,
                                     public NavigationBarDelegate,
                                     public UpdateUserInfoDelegate {
public:
    // The only way to build the controller: it takes the member record and an icon image, which
    // are held in user_ and icon_.
    static std::shared_ptr<ModifyUserInfoViewController> initWithUser(std::shared_ptr<User> user, kit::ImagePtr icon);
    ~ModifyUserInfoViewController() override;

    void loadView() override;
    void navigationBarBtnAction(MyBarButtonItem* item) override;
    void save();
    void flipSex();
    void changeCity();
    // Both location picker callbacks have empty bodies, so picking or cancelling a location
    // changes no state in this class.
    void didPickLocation(LocationQueltActionSheet*, const PickItem&) override {}
    void cancelPickLocation(LocationQueltActionSheet*) override {}
    void updateUserInfoOK() override;
    void updateUserInfoFail() override;
    bool textFieldShouldBeginEditing(kit::TextField* field) override;
    bool textFieldShouldReturn(kit::TextField* field) override;
    bool textViewShouldBeginEditing(kit::TextView* tv) override;

    // The delegate is stored as a weak pointer, so it must be kept alive elsewhere for as long as
    // it should receive calls.
    void setDelegate(std::weak_ptr<ModifyInfoDelegate> d) { delegate_ = std::move(d); }
    bool isBoy = false;
    kit::TextField* nicknameTextField() const { return nicknameTextField_.get(); }
    kit::TextView* signatureTextView() const { return signatureTextView_.get(); }

private:
    // The constructor is private, so outside code has to go through initWithUser and gets a
    // shared_ptr back.
    ModifyUserInfoViewController() = default;
    void moveView(double y);
    void showSex();

    kit::ImagePtr icon_;
    std::shared_ptr<kit::ImageView> iconView_;
    std::shared_ptr<kit::Label> usernameLabel_;
    std::shared_ptr<kit::TextField> nicknameTextField_;
    std::shared_ptr<kit::Button> boyRadioBtn_, girlRadioBtn_, provincePickBtn_;
    std::shared_ptr<kit::TextView> signatureTextView_;
    std::shared_ptr<User> user_;
    std::shared_ptr<UpdateUserInfoEngine> updateEngine_;
    // These hold a location id and its display text apart from user_; the picker callbacks above
    // do not write them.
    std::string tempLocationId_, tempLocationStr_;
    std::weak_ptr<ModifyInfoDelegate> delegate_;
};
