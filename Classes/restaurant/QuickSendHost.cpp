/*
 * Handles the quick-send panel's callbacks. It removes the panel it holds, and starts the engine's
 * login when the panel asks. On login, it stores the expiry time in user defaults and an oauth
 * share-account record in the user database.
 */
#include "Classes/restaurant/QuickSendHost.h"

#include "Classes/base/AppState.h"
#include "Classes/posting/model/ShareInfo.h"
#include "kit/foundation/UserDefaults.h"

void QuickSendHost::removeBlogQuickSendView(BlogQuickSendViewController* panel) {
    // A call about another panel, or one already removed, is ignored, so repeated removals do
    // nothing.
    if (!panel_ || panel_.get() != panel) return;
    panel_->view()->removeFromSuperview();
    panel_.reset();
}

void QuickSendHost::devoOAuthSignInView(BlogQuickSendViewController* panel) {
    removeBlogQuickSendView(panel);
    if (zorAzEngine_) zorAzEngine_->logIn();
}

void QuickSendHost::engineDidLogIn(DevoZorazEngine* engine) {
    kit::UserDefaults::standard().setDouble("devo-zoraz-oauth-expireTime", engine->expireTime());
    kit::UserDefaults::standard().synchronize();
    auto app = AppState::shared();
    // The token goes to the share-account store only; it is never written to the log.
    ShareInfoDao dao(app ? app->userDb : nullptr);
    // A missing token or user ID is stored as an empty string.
    dao.insert(ShareInfo("devo", engine->accessToken().value_or(""), "", "oauth", engine->userID().value_or(""), true,
                         true));
}
