#pragma once
// What the detail pages do as the host of the quick-send panel: take the finished panel off
// its window, sign in to Devo Zoraz when the panel asks, and keep a new Devo login in the
// share-account store.
#include <memory>

#include "Classes/posting/BlogQuickSendViewController.h"
#include "Classes/posting/model/DevoZorazEngine.h"

class QuickSendHost : public BlogQuickSendViewDelegate, public DevoZorazEngineDelegate {
public:
    const std::shared_ptr<BlogQuickSendViewController>& panel() const { return panel_; }
    const std::shared_ptr<DevoZorazEngine>& zorAzEngine() const { return zorAzEngine_; }

    void removeBlogQuickSendView(BlogQuickSendViewController* panel) override;
    void devoOAuthSignInView(BlogQuickSendViewController* panel) override;
    void engineDidLogIn(DevoZorazEngine* engine) override;

protected:
    std::shared_ptr<DevoZorazEngine> zorAzEngine_;
    std::shared_ptr<BlogQuickSendViewController> panel_;
};
