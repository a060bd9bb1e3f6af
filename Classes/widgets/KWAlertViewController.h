#pragma once
// The full-screen notice (its picture carries the message) with one close button.
#include <atomic>
#include <memory>

#include "kit/ui/ViewController.h"

namespace kit {
class Button;
}
class KWAlertViewController;

class KWAlertViewDelegate {
public:
    virtual ~KWAlertViewDelegate() = default;
    virtual void kwAlertViewClose(KWAlertViewController* notice) { (void)notice; }
};

class KWAlertViewController : public kit::ViewController {
public:
    explicit KWAlertViewController(int alertType) : mType(alertType) {}

    int alertType() const { return mType; }
    std::shared_ptr<KWAlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<KWAlertViewDelegate> d) { delegate_ = std::move(d); }

    void loadView() override;
    // The button's action: never again on newer systems, then the delegate closes it.
    void close();
    kit::Button* closeButton() const { return closeButton_.get(); }

private:
    int mType;
    std::weak_ptr<KWAlertViewDelegate> delegate_;
    std::shared_ptr<kit::Button> closeButton_;
};
