/*
 * Turns the sign-in engine's callbacks into share-row updates and alerts. A successful sign-in
 * stores the engine's token and user id in the "devo" row and then dismisses this controller.
 * Sign-out shows an alert that this controller listens to and stores an empty, unbound row.
 * Failure, expiry, and an already-signed-in engine that is user-exclusive only raise alerts. The
 * destructor clears the engine's delegate.
 */
#include "Classes/posting/BQDevoOAuthSignInViewController.h"

#include "Classes/base/AppState.h"
#include "Classes/base/UserDatabase.h"
#include "Classes/posting/model/ShareInfo.h"
#include "kit/foundation/Log.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Screen.h"

namespace {

void storeDevo(const ShareInfo& info) {
    // The shared user database is used when the app state has one; otherwise a database is opened
    // just for this write. A failed insert is logged and not retried.
    auto db = AppState::shared() && AppState::shared()->userDb ? AppState::shared()->userDb
                                                                                : UserDatabase::open();
    if (!ShareInfoDao(db).insert(info)) kit::Log::warning("devo sign-in: the share row was not stored");
}

// Every alert has an empty title and a single confirm button. Its delegate is empty unless one is
// passed in.
void plainAlert(const std::string& message, std::weak_ptr<kit::AlertViewDelegate> delegate = {}) {
    kit::AlertView::create("", message, std::move(delegate), std::string("确定"))->show();
}

}  // namespace

BQDevoOAuthSignInViewController::~BQDevoOAuthSignInViewController() {
    if (zorAzEngine_) zorAzEngine_->setDelegate({});
}

void BQDevoOAuthSignInViewController::loadView() {
    const kit::Rect app = kit::Screen::mainScreen().applicationFrame();
    auto root = std::make_shared<kit::View>(kit::Rect(0, 0, app.size.width, app.size.height));
    root->setBackgroundColor(kit::Color::clear());
    setView(root);
}

void BQDevoOAuthSignInViewController::logIn() {
    if (zorAzEngine_) zorAzEngine_->logIn();
}

void BQDevoOAuthSignInViewController::onLogOutButtonPressed() {
    if (zorAzEngine_) zorAzEngine_->logOut();
}

void BQDevoOAuthSignInViewController::dismissModal() { dismissViewController(false); }

void BQDevoOAuthSignInViewController::engineAlreadyLoggedIn(DevoZorazEngine* engine) {
    kit::Log::info("engineAlreadyLoggedIn");
    // The alert appears only when the engine is marked user-exclusive; in every other case the
    // callback is just logged.
    if (engine && engine->isUserExclusive()) plainAlert("请先登出！");
}

void BQDevoOAuthSignInViewController::engineDidLogIn(DevoZorazEngine* engine) {
    kit::Log::info("engineDidLogIn");
    if (engine)
        storeDevo(ShareInfo("devo", engine->accessToken().value_or(""), "", "", engine->userID().value_or(""), true, false));
    dismissModal();
}

void BQDevoOAuthSignInViewController::engineDidCancel() {
    kit::Log::info("engineDidCancel");
    dismissModal();
}

void BQDevoOAuthSignInViewController::engineDidFailToLogInWithError(DevoZorazEngine*, const std::string& error) {
    kit::Log::info("engine:didFailToLogInWithError: " + error);
    plainAlert("登录失败！");
}

void BQDevoOAuthSignInViewController::engineDidLogOut(DevoZorazEngine*) {
    kit::Log::info("engineDidLogOut");
    plainAlert("登出成功！", std::static_pointer_cast<kit::AlertViewDelegate>(sharedAs<BQDevoOAuthSignInViewController>()));
    // The sign-out row keeps the "devo" provider but has every credential empty and both flags
    // false.
    storeDevo(ShareInfo("devo", "", "", "", "", false, false));
}

void BQDevoOAuthSignInViewController::engineNotAuthorized(DevoZorazEngine*) { kit::Log::info("engineNotAuthorized"); }

void BQDevoOAuthSignInViewController::engineAuthorizeExpired(DevoZorazEngine*) {
    kit::Log::info("engineAuthorizeExpired");
    plainAlert("请重新登录！");
}
