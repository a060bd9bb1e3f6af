/*
 * Declares a profile editing controller that is its own delegate for the navigation bar, text
 * field and text view, location picker, user update engine, alert, action sheet and image picker,
 * so each of those callbacks lands on this one object. Edited values sit in the temp strings, the
 * text widgets and the isBoy flag beside the shared userInfo_ record. The picture side keeps its
 * own state: the picker, the scaled image waiting to go out, an upload request, a separate request
 * for fetching an icon by URL, and the file and asks tied to that fetch. A ModifyInfoDelegate
 * hears of a finished edit.
 */
#pragma once
// The own profile editor: nickname, sex, region and signature saved in one request, and the
// picture taken or picked and uploaded on its own. After a save the member record holds the
// new values and the screen pops.
#include <memory>
#include <string>

#include "Classes/accounts/LocationQueltActionSheet.h"
#include "Classes/accounts/model/UpdateUserInfoEngine.h"
#include "Classes/accounts/model/User.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/graphics/Image.h"
#include "kit/media/picker/ImagePickerController.h"
#include "kit/net/OutsidePictures.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"

namespace kit {
class ActivityIndicatorView;
class Button;
class HttpRequest;
class ImageView;
class Label;
class ProgressHUD;
}  // namespace kit
class ExButton;
class LocationButton;

// Listener for a finished edit; DidModifyInfo is given the same shared User the screen edited, and
// its default body does nothing, so an implementer overrides it only if it cares.
class ModifyInfoDelegate {
public:
    virtual ~ModifyInfoDelegate() = default;
    virtual void DidModifyInfo(const std::shared_ptr<User>& user) { (void)user; }
};

class ModifyPersonalInfoViewController : public kit::ViewController,
                                         public NavigationBarDelegate,
                                         public kit::TextFieldDelegate,
                                         public kit::TextViewDelegate,
                                         public LocationPickerDelegate,
                                         public UpdateUserInfoDelegate,
                                         public kit::AlertViewDelegate,
                                         public kit::ActionSheetDelegate,
                                         public kit::ImagePickerControllerDelegate {
public:
    static constexpr const char* kTitle = "修改资料";
    static constexpr int kScrollTag = 886;
    static constexpr int kNickTag = 1000;
    static constexpr int kOverlayTag = 111;
    // Pictures wider than this many points are scaled down to it before the upload.
    static constexpr double kIconWidth = 200;

    // The default nib name is the class name; pass another only when the layout lives under a
    // different name.
    explicit ModifyPersonalInfoViewController(std::string nibName = "ModifyPersonalInfoViewController");
    ~ModifyPersonalInfoViewController() override;
    // Takes shared ownership rather than a copy of the record, so values written into it after a
    // save are seen by every other holder of the same User.
    void setUpUserInfo(std::shared_ptr<User> user) { userInfo_ = std::move(user); }
    const std::shared_ptr<User>& userInfo() const { return userInfo_; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void navigationBarBtnAction(MyBarButtonItem* item) override;
    void back();
    void save();

    void onClickBoy();
    void onClickGirl();
    void onClickLocation();
    void modifyUserIcon();
    void didPickLocation(LocationQueltActionSheet* sheet, const PickItem& location) override;
    void cancelPickLocation(LocationQueltActionSheet* sheet) override;
    void updateUserInfoOK() override;
    void updateUserInfoFail() override;
    void actionSheetClickedButtonAtIndex(kit::ActionSheet* sheet, int index) override;
    void alertViewClickedButtonAtIndex(kit::AlertView* alert, int index) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(kit::ImagePickerController* picker,
                                                            const kit::PickedMediaInfo& info) override;
    void imagePickerControllerDidCancel(kit::ImagePickerController* picker) override;
    bool textFieldShouldReturn(kit::TextField* field) override;
    bool textViewShouldChangeTextInRange(kit::TextView* tv, kit::Range range, const std::string& text) override;

    // The picture as uploaded: scaled to kIconWidth when wider, aspect kept.
    static kit::ImagePtr iconForUpload(const kit::ImagePtr& picked);
    void uploadIcon(const std::string& jpeg);
    void fetchIcon(const std::string& url);

    bool isBoy = false;
    bool imagepickerPresenting = false;
    // Each getter hands out a raw pointer or a reference into this object: it is null while the
    // matching member is empty, and stays valid only while this controller keeps its own
    // reference.
    const std::string& tempLocationId() const { return tempLocationId_; }
    const std::string& tempLocationStr() const { return tempLocationStr_; }
    kit::TextField* tempNickName() const { return tempNickName_.get(); }
    kit::TextView* tempSignature() const { return tempSignature_.get(); }
    kit::Button* boyBtn() const { return boyBtn_.get(); }
    kit::Button* girlBtn() const { return girlBtn_.get(); }
    kit::ImageView* boyImg() const { return boyImg_.get(); }
    kit::ImageView* girlImg() const { return girlImg_.get(); }
    kit::Button* locationBtn2() const { return locationBtn2_.get(); }
    std::string locationText() const;
    ExButton* iconBtn() const { return iconBtn_.get(); }
    const kit::ImagePtr& iconToUpload() const { return iconToUpload_; }
    kit::ActivityIndicatorView* loadingview() const { return loadingview_.get(); }
    const std::shared_ptr<kit::ImagePickerController>& imagePicker() const { return imagePicker_; }

private:
    void showSex();
    void showLocation();
    void iconUploadEnded(kit::HttpRequest& request, const std::string& replyPath);
    void iconUploadFailed();
    void openPicker(kit::ImagePickerSourceType source);
    void dropFetchedIcon();

    std::string nibName_;
    std::shared_ptr<UpdateUserInfoEngine> updateEngine_;
    std::shared_ptr<User> userInfo_;
    // Working copies of region, nickname and signature, held apart from userInfo_ so that the
    // record itself is not the editing buffer.
    std::string tempLocationStr_, tempLocationId_, tempNickNameStr_, tempSignatureStr_;
    std::shared_ptr<kit::TextField> tempNickName_;
    std::shared_ptr<kit::TextView> tempSignature_;
    // Shared handles to the built widgets; they stay empty until the views are made.
    std::shared_ptr<kit::Button> boyBtn_, girlBtn_, iconBtn2_, locationBtn2_;
    std::shared_ptr<kit::ImageView> boyImg_, girlImg_;
    std::shared_ptr<LocationButton> locationBtn_;
    std::shared_ptr<kit::Label> userNameLabel_;
    std::shared_ptr<ExButton> iconBtn_;
    std::shared_ptr<kit::ActivityIndicatorView> loadingview_;
    // Kept as a member so the picker stays alive while it is shown.
    std::shared_ptr<kit::ImagePickerController> imagePicker_;
    kit::ImagePtr iconToUpload_;
    std::shared_ptr<kit::ProgressHUD> hud_;
    // Two separate requests, so an upload and an icon fetch each have their own handle.
    std::shared_ptr<kit::HttpRequest> uploadRequest_, iconRequest_;
    std::string fetchedIcon_;    // the fetched icon's file while its picture is on its way
    kit::PictureAsks iconAsks_;  // "cached": the disk cache's copy; "fetched": a fetched file
};
