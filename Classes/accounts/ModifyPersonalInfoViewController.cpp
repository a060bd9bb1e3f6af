/*
 * Edits a User record. loadView fills the form from userInfo_. save sends the nickname, sex,
 * location id and signature through UpdateUserInfoEngine, and only the OK callback copies them
 * back into the record and pops the screen. The picture takes a separate path: an action sheet
 * opens an image picker, the chosen image is shrunk and posted as JPEG, and the reply lands in a
 * temporary file and is checked for result "0000" and an icon. On success the new picture is shown
 * and put in the image cache under the user's icon URL; with no local picture held, the icon is
 * fetched again. Pending requests are cancelled, and a fetched file still decoding is removed,
 * when the controller is destroyed.
 */
#include "Classes/accounts/ModifyPersonalInfoViewController.h"

#include <random>

#include "Classes/accounts/CityDao.h"
#include "Classes/accounts/LocationButton.h"
#include "Classes/base/ImageCache.h"
#include "Classes/base/ImageScale.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/base/ShownPicture.h"
#include "Classes/widgets/QueltActionSheet.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"
#include "kit/net/DiskCache.h"
#include "kit/net/HttpRequest.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"

using namespace kit;

namespace {

// A file of its own in the temporary folder, for one reply or picture.
std::string uniqueTempPath(const char* what) {
    // Creates the folder on every call, so the later write does not fail for lack of it. The uuid
    // keeps two files from clashing.
    files::makeDirectories(Paths::tmp());
    return files::join(Paths::tmp(), std::string(what) + "-" + Digest::uuid());
}

// One engine, seeded once from random_device. The mask keeps results within 0 to 2^31-1, and they
// serve only to name the uploaded file.
unsigned randomNumber() {
    static std::mt19937 engine{std::random_device{}()};
    return engine() & 0x7fffffff;
}

bool isPictureReply(const HttpRequest& r) {
    // Only a JPEG or PNG Content-Type counts. Any other reply, or one with no type, is discarded
    // by the fetch.
    auto type = r.responseHeader("Content-Type");
    return type && (*type == "image/jpeg" || *type == "image/png");
}

}  // namespace

ModifyPersonalInfoViewController::ModifyPersonalInfoViewController(std::string nibName) : nibName_(std::move(nibName)) {
    setTitle(kTitle);
}

// Clears the engine's delegate so a late answer finds no target, then cancels both requests and
// drops a fetched file still waiting to decode.
ModifyPersonalInfoViewController::~ModifyPersonalInfoViewController() {
    if (updateEngine_) updateEngine_->setDelegate({});
    if (uploadRequest_) uploadRequest_->cancel();
    if (iconRequest_) iconRequest_->cancel();
    dropFetchedIcon();
}

void ModifyPersonalInfoViewController::dropFetchedIcon() {
    // A fetched file whose picture is still on its way goes with its ask.
    iconAsks_.cancel("fetched");
    if (!fetchedIcon_.empty()) files::remove(fetchedIcon_);
    fetchedIcon_.clear();
}

void ModifyPersonalInfoViewController::loadView() {
    auto self = sharedAs<ModifyPersonalInfoViewController>();
    std::weak_ptr<ModifyPersonalInfoViewController> weak = self;
    // A fresh User is made when none was given, so *userInfo_ is never null below.
    if (!userInfo_) userInfo_ = std::make_shared<User>();
    const Rect app = Screen::mainScreen().applicationFrame();
    auto root = View::make(Rect(0, 0, app.size.width, app.size.height - 44));
    root->setBackgroundColor(Color::fromWords(254, 253, 248));
    setView(root);
    auto scroll = std::make_shared<ScrollView>(root->bounds());
    scroll->setTag(kScrollTag);
    scroll->setContentSize(Size(320, 430));
    root->addSubview(scroll);

    // Captures by reference: scroll lives only while loadView runs, and the lambda is called only
    // inside it.
    auto caption = [&](const char* text, double y) {
        auto l = std::make_shared<Label>(Rect(10, y, 70, 30));
        l->setText(text);
        l->setFont(Font::systemFont(14));
        l->setTextColor(Color::gray(0.4));
        l->setBackgroundColor(Color::clear());
        scroll->addSubview(l);
    };

    iconBtn_ = std::make_shared<ExButton>(Rect(10, 10, 60, 60));
    iconBtn_->addAction([weak] {
        if (auto s = weak.lock()) s->modifyUserIcon();
    }, ControlEvent::TouchUpInside);
    scroll->addSubview(iconBtn_);
    iconBtn2_ = std::make_shared<Button>(Rect(80, 25, 90, 30), ButtonType::Custom);
    iconBtn2_->setTitle(std::string("更换头像"));
    iconBtn2_->setTitleColor(Color::fromWords(199, 44, 48));
    iconBtn2_->addAction([weak] {
        if (auto s = weak.lock()) s->modifyUserIcon();
    }, ControlEvent::TouchUpInside);
    scroll->addSubview(iconBtn2_);
    loadingview_ = std::make_shared<ActivityIndicatorView>(Rect(25, 25, 30, 30), ActivityIndicatorStyle::Gray);
    scroll->addSubview(loadingview_);

    caption("账号", 80);
    userNameLabel_ = std::make_shared<Label>(Rect(85, 80, 220, 30));
    userNameLabel_->setFont(Font::systemFont(14));
    userNameLabel_->setBackgroundColor(Color::clear());
    scroll->addSubview(userNameLabel_);

    caption("昵称", 120);
    tempNickName_ = std::make_shared<TextField>(Rect(85, 120, 220, 30));
    tempNickName_->setTag(kNickTag);
    tempNickName_->setTextColor(Color::gray(0.4));
    tempNickName_->setFont(Font::systemFont(14));
    tempNickName_->setBackground(stretchableImage(Image::named("tab.png"), 5, 0));
    tempNickName_->setDelegate(std::weak_ptr<TextFieldDelegate>(self));
    scroll->addSubview(tempNickName_);

    caption("性别", 160);
    boyBtn_ = std::make_shared<Button>(Rect(85, 160, 70, 30), ButtonType::Custom);
    boyBtn_->setTitle(std::string("男"));
    boyBtn_->setTitleColor(Color::black());
    boyBtn_->addAction([weak] {
        if (auto s = weak.lock()) s->onClickBoy();
    }, ControlEvent::TouchUpInside);
    girlBtn_ = std::make_shared<Button>(Rect(165, 160, 70, 30), ButtonType::Custom);
    girlBtn_->setTitle(std::string("女"));
    girlBtn_->setTitleColor(Color::black());
    girlBtn_->addAction([weak] {
        if (auto s = weak.lock()) s->onClickGirl();
    }, ControlEvent::TouchUpInside);
    boyImg_ = std::make_shared<ImageView>(Rect(88, 165, 20, 20));
    girlImg_ = std::make_shared<ImageView>(Rect(168, 165, 20, 20));
    for (auto& v : {boyBtn_, girlBtn_}) scroll->addSubview(v);
    for (auto& v : {boyImg_, girlImg_}) {
        v->setUserInteractionEnabled(false);
        scroll->addSubview(v);
    }

    caption("地区", 200);
    const Rect regionFrame(85, 200, 220, 30);
    locationBtn_ = std::make_shared<LocationButton>(regionFrame, "请选择");
    // The hidden LocationButton's inner button, found by its tag, gets the same action.
    // locationBtn2_, on the same frame, is what the user actually sees.
    if (auto inner = dynamic_cast<Button*>(locationBtn_->viewWithTag(LocationButton::kButtonTag)))
        inner->addAction([weak] {
            if (auto s = weak.lock()) s->onClickLocation();
        }, ControlEvent::TouchUpInside);
    locationBtn_->setHidden(true);
    scroll->addSubview(locationBtn_);
    locationBtn2_ = std::make_shared<Button>(regionFrame, ButtonType::Custom);
    locationBtn2_->setBackgroundImage(stretchableImage(Image::named("tab.png"), 5, 0));
    auto regionLabel = std::make_shared<Label>(Rect(2, 4, 300, 25));
    // Tag 100 is how showLocation finds this label again.
    regionLabel->setTag(100);
    regionLabel->setTextAlignment(TextAlignment::Left);
    regionLabel->setTextColor(Color::gray());
    regionLabel->setFont(Font::systemFont(13));
    regionLabel->setBackgroundColor(Color::clear());
    regionLabel->setUserInteractionEnabled(false);
    locationBtn2_->addSubview(regionLabel);
    auto arrow = std::make_shared<ImageView>(Image::named("tab_sanjiao.png"));
    arrow->setFrame(Rect(205, 13, 10, 10));
    arrow->setUserInteractionEnabled(false);
    locationBtn2_->addSubview(arrow);
    locationBtn2_->addAction([weak] {
        if (auto s = weak.lock()) s->onClickLocation();
    }, ControlEvent::TouchUpInside);
    scroll->addSubview(locationBtn2_);

    caption("签名", 240);
    tempSignature_ = std::make_shared<TextView>(Rect(85, 240, 220, 80));
    tempSignature_->layer().cornerRadius = 5;
    tempSignature_->setFont(Font::systemFont(14));
    tempSignature_->setDelegate(std::weak_ptr<TextViewDelegate>(self));
    scroll->addSubview(tempSignature_);

    // From the record.
    const User& u = *userInfo_;
    tempLocationId_ = u.location;
    tempLocationStr_ = u.city;
    tempNickNameStr_ = u.name;
    tempSignatureStr_ = u.signature;
    isBoy = u.isMale();
    showSex();
    userNameLabel_->setText(u.login_name);
    tempNickName_->setText(u.name);
    tempSignature_->setText(u.signature);
    iconBtn_->setImage(Image::named("vexa.png"));
    // The button shows vexa.png at once and swaps in the cached picture when it arrives. This ask
    // is filed under "cached", apart from the "fetched" ask that dropFetchedIcon cancels.
    if (!u.icon.empty())
        ImageCache::getImageByCache(
            iconAsks_, u.icon, ShownPicture::wish(*iconBtn_, kOutsideIconPixels),
            [this](const ImagePtr& picture) {
                // The user's own new picture, once chosen, stays.
                if (picture && !iconToUpload_) iconBtn_->setImage(picture);
            },
            "cached");
    showLocation();
}

void ModifyPersonalInfoViewController::viewWillAppear(bool) {
    std::weak_ptr<ModifyPersonalInfoViewController> weak = sharedAs<ModifyPersonalInfoViewController>();
    navigationItem().setTitleView(MyBarButtonItem::titleView(std::string(kTitle)));
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto s = weak.lock()) s->back();
    }));
    navigationItem().setRightBarButtonItem(MyBarButtonItem::navRightBarButtonItemWithTitle(std::string("完成"), [weak] {
        if (auto s = weak.lock()) s->save();
    }));
}

void ModifyPersonalInfoViewController::navigationBarBtnAction(MyBarButtonItem* item) {
    if (item && item->buttonType() == 0)
        back();
    else
        save();
}

void ModifyPersonalInfoViewController::back() {
    // While the photo library is on screen, back steps back inside the picker instead of leaving
    // the form.
    if (imagepickerPresenting && imagePicker_) {
        imagePicker_->popViewController(true);
        return;
    }
    if (auto nav = navigationController()) nav->popViewController(true);
}

std::string ModifyPersonalInfoViewController::locationText() const {
    // A location is shown only when it has a non-empty name and an id longer than two characters.
    // For example, id "11" shows 请选择 even when a name is set.
    return !tempLocationStr_.empty() && tempLocationId_.size() > 2 ? tempLocationStr_ : "请选择";
}

void ModifyPersonalInfoViewController::showLocation() {
    const std::string text = locationText();
    if (locationBtn_) locationBtn_->setTitle(text);
    if (locationBtn2_)
        if (auto l = dynamic_cast<Label*>(locationBtn2_->viewWithTag(100))) l->setText(text);
}

void ModifyPersonalInfoViewController::showSex() {
    // Before loadView the images do not exist, so nothing is drawn.
    if (!boyImg_) return;
    boyImg_->setImage(Image::named(isBoy ? "sexSelectImg.png" : "sexNotSelectImg.png"));
    girlImg_->setImage(Image::named(isBoy ? "sexNotSelectImg.png" : "sexSelectImg.png"));
}

// Either button flips the choice, as the form always did.
void ModifyPersonalInfoViewController::onClickBoy() {
    isBoy = !isBoy;
    showSex();
}

void ModifyPersonalInfoViewController::onClickGirl() {
    isBoy = !isBoy;
    showSex();
}

void ModifyPersonalInfoViewController::save() {
    // While the photo library is open, the Done button cancels the picker instead of saving.
    if (imagepickerPresenting && imagePicker_) {
        imagePicker_->cancel();
        return;
    }
    if (!isViewLoaded()) view();
    if (tempNickName_->text().empty()) {
        AlertView::create("昵称不能为空", "", {}, std::string("确定"))->show();
        return;
    }
    // The HUD goes on the navigation controller's view when there is one, so it covers the bar as
    // well.
    ViewPtr host = navigationController() ? navigationController()->view() : view();
    hud_ = ProgressHUD::showHUDAddedTo(host, true);
    hud_->setTag(kOverlayTag);
    hud_->setLabelText("正在保存...");
    updateEngine_ = UpdateUserInfoEngine::create();
    updateEngine_->setDelegate(std::weak_ptr<UpdateUserInfoDelegate>(sharedAs<ModifyPersonalInfoViewController>()));
    // The sex goes as the text 男 or 女. The nickname and signature are read from the boxes now, not
    // from the strings kept by textFieldShouldReturn.
    updateEngine_->updateUserInfo(userInfo_->userid, tempNickName_->text(), isBoy ? "男" : "女", tempLocationId_,
                                  tempSignature_->text());
}

void ModifyPersonalInfoViewController::updateUserInfoOK() {
    if (hud_) hud_->hide(false);
    hud_.reset();
    // The record changes only once the engine confirms; a failure leaves it untouched. The city
    // name is looked up again from the id.
    User& u = *userInfo_;
    u.name = tempNickName_->text();
    u.sex = isBoy ? "男" : "女";
    u.location = tempLocationId_;
    u.city = CityDao().getStrByLid(tempLocationId_);
    u.signature = tempSignature_->text();
    if (auto nav = navigationController()) nav->popViewController(true);
}

void ModifyPersonalInfoViewController::updateUserInfoFail() {
    if (hud_) hud_->hide(false);
    hud_.reset();
    AlertView::create("修改资料失败", "", {}, std::string("确定"))->show();
}

void ModifyPersonalInfoViewController::onClickLocation() {
    // The sheet opens on the location saved in the record, not on one picked earlier while this
    // form was open.
    auto sheet = LocationQueltActionSheet::initWithHeight(284, "选择地区", userInfo_->location);
    sheet->setLocationDelegate(std::weak_ptr<LocationPickerDelegate>(sharedAs<ModifyPersonalInfoViewController>()));
    sheet->showInView(view().get());
}

void ModifyPersonalInfoViewController::didPickLocation(LocationQueltActionSheet*, const PickItem& location) {
    // Picking changes only the form's state. The record follows only after a successful save.
    tempLocationId_ = location.itemId;
    tempLocationStr_ = CityDao().getStrByLid(location.itemId);
    showLocation();
}

// Cancelling keeps whatever was picked before.
void ModifyPersonalInfoViewController::cancelPickLocation(LocationQueltActionSheet*) {}

bool ModifyPersonalInfoViewController::textFieldShouldReturn(TextField* field) {
    tempNickNameStr_ = tempNickName_->text();
    tempSignatureStr_ = tempSignature_->text();
    field->resignFirstResponder();
    return true;
}

bool ModifyPersonalInfoViewController::textViewShouldChangeTextInRange(TextView* tv, Range, const std::string& text) {
    // A return in the signature ends editing and is not inserted. Any other text passes, including
    // a pasted block that contains newlines.
    if (text != "\n") return true;
    tv->resignFirstResponder();
    return false;
}

// --- picture

void ModifyPersonalInfoViewController::modifyUserIcon() {
    // Without a camera the sheet offers only the album. The handler below picks the source by the
    // tapped button's title, not its index.
    const bool camera = ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera);
    std::shared_ptr<ExActionSheet> sheet;
    auto self = std::weak_ptr<ActionSheetDelegate>(sharedAs<ModifyPersonalInfoViewController>());
    if (camera) {
        sheet = std::make_shared<ExActionSheet>("", self, std::string("取消"), std::nullopt,
                                                std::vector<std::string>{"拍照", "用户相册"});
        sheet->setInfo({{"identify", std::string("selectImage")}});
    } else {
        sheet = std::make_shared<ExActionSheet>("", self, std::string("取消"), std::nullopt,
                                                std::vector<std::string>{"用户相册"});
        sheet->setInfo({{"identify", std::string("selectImage2")}});
    }
    sheet->showInView(view().get());
}

void ModifyPersonalInfoViewController::actionSheetClickedButtonAtIndex(ActionSheet* sheet, int index) {
    // Matching on the title lets one handler serve both sheets. Cancel matches neither title and
    // does nothing.
    const std::string title = sheet->buttonTitleAtIndex(index);
    if (title == "拍照")
        openPicker(ImagePickerSourceType::Camera);
    else if (title == "用户相册")
        openPicker(ImagePickerSourceType::PhotoLibrary);
}

void ModifyPersonalInfoViewController::openPicker(ImagePickerSourceType source) {
    imagePicker_ = std::make_shared<ImagePickerController>();
    imagePicker_->setSourceType(source);
    imagePicker_->setAllowsEditing(true);
    imagePicker_->setPickerDelegate(
        std::weak_ptr<ImagePickerControllerDelegate>(sharedAs<ModifyPersonalInfoViewController>()));
    // Only the library sets the flag that back and save check; with the camera open, those buttons
    // act on the form.
    if (source == ImagePickerSourceType::PhotoLibrary) imagepickerPresenting = true;
    presentViewController(imagePicker_, true);
}

ImagePtr ModifyPersonalInfoViewController::iconForUpload(const ImagePtr& picked) {
    if (!picked) return nullptr;
    const Size s = picked->size();
    // A picture no wider than kIconWidth, or with no width, goes as it is. A wider one is scaled
    // keeping its aspect ratio: if kIconWidth were 160, 640 by 480 would become 160 by 120.
    if (s.width <= kIconWidth || s.width <= 0) return picked;
    return ImageScale::scaleToSize(picked, Size(kIconWidth, s.height * kIconWidth / s.width));
}

void ModifyPersonalInfoViewController::imagePickerControllerDidFinishPickingMediaWithInfo(
    ImagePickerController*, const PickedMediaInfo& info) {
    if (info.mediaType == ImagePickerController::kMediaTypeImage) {
        // The edited crop is preferred over the original. A JPEG that fails to encode becomes an
        // empty string, and uploadIcon then sends no file part.
        iconToUpload_ = iconForUpload(info.editedImage ? info.editedImage : info.originalImage);
        if (iconToUpload_) {
            uploadIcon(iconToUpload_->jpegData(0.8).value_or(""));
            // A placeholder image shows until the reply arrives; iconUploadEnded then sets the
            // real picture.
            iconBtn_->setImage(Image::named("icon_uploading.png"));
        }
    }
    imagepickerPresenting = false;
    // keep holds the picker alive through its dismissal, because imagePicker_ is reset right
    // after.
    auto keep = imagePicker_;
    dismissViewController(true);
    imagePicker_.reset();
    if (loadingview_) loadingview_->startAnimating();
}

void ModifyPersonalInfoViewController::imagePickerControllerDidCancel(ImagePickerController*) {
    imagepickerPresenting = false;
    auto keep = imagePicker_;
    dismissViewController(true);
    imagePicker_.reset();
}

void ModifyPersonalInfoViewController::uploadIcon(const std::string& jpeg) {
    // One upload at a time: a new picture cancels the previous post.
    if (uploadRequest_) uploadRequest_->cancel();
    uploadRequest_ = HttpRequest::create(NetworkUtils::creatRequestUrl("User/update_icon.php"));
    uploadRequest_->addPostValue("uid", userInfo_->userid);
    if (!jpeg.empty()) uploadRequest_->addData(jpeg, "icon", std::to_string(randomNumber()) + ".jpg", "image/jpeg");
    uploadRequest_->setRequestMethod("POST");
    const std::string replyPath = uniqueTempPath("icon-reply");
    // The reply is written to its own file rather than kept in memory. Each callback either hands
    // the path on or, when the screen is gone, deletes the file itself.
    uploadRequest_->setDownloadDestinationPath(replyPath);
    uploadRequest_->setTimeOutSeconds(120);
    std::weak_ptr<ModifyPersonalInfoViewController> weak = sharedAs<ModifyPersonalInfoViewController>();
    uploadRequest_->setCompletionCallback([weak, replyPath](HttpRequest& r) {
        if (auto s = weak.lock())
            s->iconUploadEnded(r, replyPath);
        else
            files::remove(replyPath);
    });
    uploadRequest_->setFailedCallback([weak, replyPath](HttpRequest& r) {
        if (auto s = weak.lock())
            s->iconUploadEnded(r, replyPath);
        else
            files::remove(replyPath);
    });
    uploadRequest_->startAsynchronous();
}

void ModifyPersonalInfoViewController::iconUploadEnded(HttpRequest& r, const std::string& replyPath) {
    Log::info("icon upload: status " + std::to_string(r.responseStatusCode()) + ", " +
              std::to_string(r.totalBytesRead()) + " bytes");
    if (loadingview_) loadingview_->stopAnimating();
    // The reply file is read and removed at once, whatever the outcome.
    const std::string text = files::read(replyPath).value_or("");
    files::remove(replyPath);
    bool ok = false;
    // Success needs no error, status 200, a non-empty body, result "0000" and a non-empty icon
    // element. For example, a 200 reply with result "0001" logs the body and counts as a failure.
    if (!r.error() && r.responseStatusCode() == 200 && !text.empty()) {
        if (auto doc = ShellXml::parse(text)) {
            auto root = doc->root();
            auto result = root.childText("result");
            auto icon = root.childText("icon");
            ok = result && icon && *result == "0000" && !icon->empty();
        }
        if (!ok) Log::warning("upload icon response fail:" + text);
    }
    if (!ok) {
        iconUploadFailed();
        return;
    }
    // The old picture is evicted from the cache before the new one is put in.
    ImageCache::clearCacheImage(userInfo_->icon);
    if (iconToUpload_) {
        iconBtn_->setImage(iconToUpload_);
        const std::string path = uniqueTempPath("icon");
        if (files::writeAtomic(path, iconToUpload_->jpegData(1.0).value_or(""))) {
            // The full-quality JPEG is stored under the URL built from the icon host, the user id
            // and "_64.jpg". If the cache does not take the file, the file is deleted.
            const std::string url = "http://" + Settings::shared().get(Settings::kIconHost) + "/0/" +
                                    userInfo_->userid + "_64.jpg";
            if (!ImageCache::cacheImageSourcePath(url, path)) files::remove(path);
        }
    } else {
        fetchIcon(userInfo_->icon);
    }
}

void ModifyPersonalInfoViewController::iconUploadFailed() {
    // Clearing the pending picture lets a cached picture that arrives later be shown again.
    iconToUpload_.reset();
    AlertView::create("上传头像失败", "", std::weak_ptr<AlertViewDelegate>(sharedAs<ModifyPersonalInfoViewController>()),
                      std::string("确定"))
        ->show();
}

void ModifyPersonalInfoViewController::alertViewClickedButtonAtIndex(AlertView* alert, int) {
    // Only the upload-failure alert reacts, and it returns to the root, leaving this form.
    if (alert->title() != "上传头像失败") return;
    if (auto nav = navigationController()) nav->popToRootViewController(true);
}

void ModifyPersonalInfoViewController::fetchIcon(const std::string& url) {
    if (url.empty()) return;
    // One fetch at a time: a new fetch cancels the one still pending.
    if (iconRequest_) iconRequest_->cancel();
    const std::string path = uniqueTempPath("icon-fetch");
    iconRequest_ = HttpRequest::create(url);
    iconRequest_->setTimeOutSeconds(120);
    iconRequest_->setDownloadDestinationPath(path);
    std::weak_ptr<ModifyPersonalInfoViewController> weak = sharedAs<ModifyPersonalInfoViewController>();
    iconRequest_->setCompletionCallback([weak, path, url](HttpRequest& r) {
        auto s = weak.lock();
        if (!s || !isPictureReply(r)) {
            files::remove(path);
            return;
        }
        // The downloaded file decodes within its budget and is cut off the main thread; one
        // that decodes enters the cache (moved, not copied).
        PictureWish wish;
        wish.maxPixels = kOutsideIconPixels;
        wish.shape = [](const ImagePtr& image) {
            return ImageScale::createRoundedRectImage(ImageScale::cropCenterAndScaleImageToSize(image, Size(50, 50)),
                                                      Size(50, 50));
        };
        wish.shapeName = "rounded 50";
        // An earlier fetched file still waiting to decode is cancelled and removed before this one
        // is recorded.
        s->dropFetchedIcon();
        s->fetchedIcon_ = path;
        // The inner callback keeps a raw pointer. Its ask is filed under "fetched" in iconAsks_,
        // which the destructor cancels through dropFetchedIcon.
        ModifyPersonalInfoViewController* page = s.get();
        s->iconAsks_.ask(
            PictureSource::fromFile(path), wish,
            [page, path, url](const ImagePtr& shown) {
                page->fetchedIcon_.clear();
                // When the picture decodes, the file moves into the disk cache under the URL's
                // key. Otherwise, or if storing fails, the file is deleted.
                if (!shown || !DiskCache::shared().storeFile(ImageCache::keyFor(url), path, DiskCache::kPictureTimeOut))
                    files::remove(path);
                if (shown) page->iconBtn_->setImage(shown);
            },
            "fetched");
    });
    // On failure the partly written file is deleted.
    iconRequest_->setFailedCallback([path](HttpRequest&) { files::remove(path); });
    iconRequest_->startAsynchronous();
}
