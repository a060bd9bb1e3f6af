#pragma once
// Signs a Devo Zoraz account in or out through the engine handed to it and keeps the "devo"
// share row in step: signed in means bound but not sending; signed out leaves an empty, unbound
// row. It has no controls: its presenter calls logIn or onLogOutButtonPressed.
#include <memory>
#include <string>

#include "Classes/posting/model/DevoZorazEngine.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/ViewController.h"

// It hears the sign-out alert but asks nothing of it.
class BQDevoOAuthSignInViewController : public kit::ViewController,
                                        public DevoZorazEngineDelegate,
                                        public kit::AlertViewDelegate {
public:
    ~BQDevoOAuthSignInViewController() override;

    void loadView() override;

    void logIn();
    void onLogOutButtonPressed();
    void dismissModal();

    const std::shared_ptr<DevoZorazEngine>& zorAzEngine() const { return zorAzEngine_; }
    void setZorAzEngine(std::shared_ptr<DevoZorazEngine> engine) { zorAzEngine_ = std::move(engine); }

    void engineAlreadyLoggedIn(DevoZorazEngine*) override;
    void engineDidLogIn(DevoZorazEngine*) override;
    void engineDidCancel() override;
    void engineDidFailToLogInWithError(DevoZorazEngine*, const std::string& error) override;
    void engineDidLogOut(DevoZorazEngine*) override;
    void engineNotAuthorized(DevoZorazEngine*) override;
    void engineAuthorizeExpired(DevoZorazEngine*) override;

private:
    std::shared_ptr<DevoZorazEngine> zorAzEngine_;
};
