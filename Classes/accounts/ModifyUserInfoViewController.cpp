/*
 * Builds a screen that edits a User's nickname, sex and signature. initWithUser stores the record,
 * or a fresh empty one, plus an icon, and puts back and save items on the navigation bar. loadView
 * builds the widgets from that record. save checks the nickname and sends the update through a new
 * engine whose reply comes back to this controller. On success the values are written into the
 * shared record and the delegate is told. The root view slides up while a text field or text view
 * is being edited.
 */
#include "Classes/accounts/ModifyUserInfoViewController.h"

#include "Classes/accounts/AccountBarItem.h"
#include "Classes/accounts/CityDao.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

using namespace kit;

std::shared_ptr<ModifyUserInfoViewController> ModifyUserInfoViewController::initWithUser(std::shared_ptr<User> user,
                                                                                        ImagePtr icon) {
    std::shared_ptr<ModifyUserInfoViewController> vc(new ModifyUserInfoViewController());
    // A null user becomes an empty User, so every later user_-> access has a record to read.
    vc->user_ = user ? std::move(user) : std::make_shared<User>();
    vc->icon_ = std::move(icon);
    // The region stays the record's own: this screen never picks one.
    vc->tempLocationId_ = vc->user_->location;
    vc->setTitle("编辑资料");
    // The bar items get only a weak reference, so they never keep the controller alive.
    std::weak_ptr<NavigationBarDelegate> self = vc;
    vc->navigationItem().setTitleView(MyBarButtonItem::titleView(vc->title()));
    // The third argument is the item's button type: 0 here is the back item and 1 the save item,
    // matching the test in navigationBarBtnAction.
    vc->navigationItem().setLeftBarButtonItem(accountBarItem("btn-back.png", "返回", 0, self));
    vc->navigationItem().setRightBarButtonItem(accountBarItem("btn-list.png", "保存", 1, self));
    return vc;
}

ModifyUserInfoViewController::~ModifyUserInfoViewController() {
    // Clears the engine's delegate so a reply that arrives after this controller is gone is not
    // delivered to it.
    if (updateEngine_) updateEngine_->setDelegate({});
}

void ModifyUserInfoViewController::loadView() {
    auto self = sharedAs<ModifyUserInfoViewController>();
    // Button actions capture only this weak pointer and lock it on each tap, so a tap after
    // destruction does nothing and no button holds the controller.
    std::weak_ptr<ModifyUserInfoViewController> weak = self;
    const Rect app = Screen::mainScreen().applicationFrame();
    auto root = View::make(Rect(0, 0, app.size.width, app.size.height - 44));
    root->setBackgroundColor(Color::fromWords(254, 253, 248));
    setView(root);
    iconView_ = std::make_shared<ImageView>(Rect(10, 10, 60, 60));
    iconView_->setImage(icon_);
    root->addSubview(iconView_);
    usernameLabel_ = std::make_shared<Label>(Rect(80, 10, 220, 30));
    usernameLabel_->setText(user_->name);
    root->addSubview(usernameLabel_);
    nicknameTextField_ = std::make_shared<TextField>(Rect(80, 80, 220, 30));
    nicknameTextField_->setBorderStyle(TextBorderStyle::RoundedRect);
    nicknameTextField_->setText(user_->name);
    nicknameTextField_->setDelegate(std::weak_ptr<TextFieldDelegate>(self));
    root->addSubview(nicknameTextField_);
    boyRadioBtn_ = std::make_shared<Button>(Rect(80, 120, 30, 30), ButtonType::Custom);
    girlRadioBtn_ = std::make_shared<Button>(Rect(160, 120, 30, 30), ButtonType::Custom);
    // Both radio buttons run flipSex, so tapping either one toggles the value. Example: with isBoy
    // true, tapping the boy button makes it false.
    for (auto& b : {boyRadioBtn_, girlRadioBtn_}) {
        b->addAction([weak] { if (auto s = weak.lock()) s->flipSex(); }, ControlEvent::TouchUpInside);
        root->addSubview(b);
    }
    provincePickBtn_ = std::make_shared<Button>(Rect(80, 160, 220, 30), ButtonType::Custom);
    provincePickBtn_->setTitle(std::string("选择地区"));
    provincePickBtn_->setTitleColor(Color::black());
    provincePickBtn_->addAction([weak] { if (auto s = weak.lock()) s->changeCity(); }, ControlEvent::TouchUpInside);
    root->addSubview(provincePickBtn_);
    signatureTextView_ = std::make_shared<TextView>(Rect(80, 200, 220, 80));
    signatureTextView_->setText(user_->signature);
    signatureTextView_->setDelegate(std::weak_ptr<TextViewDelegate>(self));
    root->addSubview(signatureTextView_);
    // Set from the record before showSex so the first images drawn match the stored sex.
    isBoy = user_->isMale();
    showSex();
}

void ModifyUserInfoViewController::showSex() {
    // Returns early when showSex runs before loadView has made the buttons.
    if (!boyRadioBtn_) return;
    // The two buttons always show opposite images, and the images swap whenever isBoy changes.
    boyRadioBtn_->setImage(Image::named(isBoy ? "b9.png" : "b10.png"));
    girlRadioBtn_->setImage(Image::named(isBoy ? "b10.png" : "b9.png"));
}

void ModifyUserInfoViewController::flipSex() {
    isBoy = !isBoy;
    showSex();
}

void ModifyUserInfoViewController::changeCity() {
    auto sheet = LocationQueltActionSheet::initWithHeight(240, "选择地区", "101029001");
    sheet->setLocationDelegate(std::weak_ptr<LocationPickerDelegate>(sharedAs<ModifyUserInfoViewController>()));
    sheet->showInView(view().get());
}

void ModifyUserInfoViewController::navigationBarBtnAction(MyBarButtonItem* item) {
    // Only a non-null item of type 0 goes back; a null item or any other type saves.
    if (item && item->buttonType() == 0) {
        if (auto nav = navigationController()) nav->popViewController(true);
        return;
    }
    save();
}

void ModifyUserInfoViewController::save() {
    // Calling view() builds the screen first, so the text widgets exist even when save runs before
    // the screen was shown.
    if (!isViewLoaded()) view();
    // An empty nickname shows an alert and sends no request.
    if (nicknameTextField_->text().empty()) {
        AlertView::create("昵称不能为空", "", {}, std::string("确定"))->show();
        return;
    }
    // Each save makes a fresh engine and replaces the one held before.
    updateEngine_ = UpdateUserInfoEngine::create();
    updateEngine_->setDelegate(std::weak_ptr<UpdateUserInfoDelegate>(sharedAs<ModifyUserInfoViewController>()));
    // Sex is sent as a string chosen from isBoy, and the region sent is the record's own location.
    updateEngine_->updateUserInfo(user_->userid, nicknameTextField_->text(), isBoy ? "男" : "女", user_->location,
                                  signatureTextView_->text());
}

void ModifyUserInfoViewController::updateUserInfoOK() {
    // The values are read from the widgets again when the reply arrives, so the stored text is
    // whatever the fields hold at that moment.
    user_->name = nicknameTextField_->text();
    user_->sex = isBoy ? "男" : "女";
    user_->location = tempLocationId_;
    // The city name is looked up from the location id rather than taken from the button.
    user_->city = CityDao().getStrByLid(tempLocationId_);
    user_->signature = signatureTextView_->text();
    // delegate_ is weak; if no delegate is left, the record is still updated and no one is told.
    if (auto d = delegate_.lock()) d->DidModifyInfo(user_);
}

void ModifyUserInfoViewController::updateUserInfoFail() {
    AlertView::create("修改资料失败", "", {}, std::string("确定"))->show();
}

// Animates the root view's top edge to y over 0.3 seconds: -50 when the text field starts editing,
// -150 for the text view, and back to 0 when the field returns.
void ModifyUserInfoViewController::moveView(double y) {
    auto v = view();
    ViewAnimation::beginAnimations("ResizeForKeyboard");
    ViewAnimation::setAnimationDuration(0.3);
    Rect f = v->frame();
    f.origin.y = y;
    v->setFrame(f);
    ViewAnimation::commitAnimations();
}

bool ModifyUserInfoViewController::textFieldShouldBeginEditing(TextField*) {
    moveView(-50);
    return true;
}

bool ModifyUserInfoViewController::textViewShouldBeginEditing(TextView*) {
    moveView(-150);
    return true;
}

bool ModifyUserInfoViewController::textFieldShouldReturn(TextField* field) {
    field->resignFirstResponder();
    moveView(0);
    return true;
}
