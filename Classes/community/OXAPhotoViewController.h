/*
 * Declares the full-screen photo pager. Only the create template wires up the pages' notices: it
 * builds the object with make_shared and then calls the protected observeNotices, so a viewer made
 * with the public constructor alone does not get that call from create. The controller takes the
 * scroll, action-sheet, mail-compose and alert callbacks for its own views. Its three request
 * slots share one private helper, requestVoteCount, and the shop and small-photo record lists are
 * handed out as mutable references for callers to fill.
 */
#pragma once
// The zoomable photo viewer: a full-screen pager over a photo source, one page per photo
// (built lazily, kept once built), a caption strip, a bottom bar ("查看餐厅", "更多"), page
// arrows, the save / mail sheet, and the vote-count refresh of community photos. It listens to
// its pages' notices for any sender: a single tap toggles the bars, a finished load shows them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/community/model/OXAPhoto.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/MailComposer.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/ViewController.h"

namespace kit {
class Button;
struct Font;
class HttpRequest;
}  // namespace kit

class OXAPhotoImageView;
class OXAPhotoCaptionView;

class OXAPhotoViewController : public kit::ViewController,
                               public kit::ScrollViewDelegate,
                               public kit::ActionSheetDelegate,
                               public kit::MailComposeDelegate,
                               public kit::AlertViewDelegate {
public:
    // The texts shown in the bar, the save/mail sheet and its alerts; the mail subject and mail
    // failure text are in English, the rest in Chinese.
    static constexpr const char* kShopTitle = "查看餐厅";
    static constexpr const char* kMoreTitle = "更多";
    static constexpr const char* kCancel = "取消";
    static constexpr const char* kSavePhoto = "保存图片";
    static constexpr const char* kSendMail = "发邮件";
    static constexpr const char* kSaved = "图片保存成功！";
    static constexpr const char* kSaveFailed = "图片保存失败！";
    static constexpr const char* kConfirm = "确定";
    static constexpr const char* kMailSubject = "Shared Photo";
    static constexpr const char* kMailFailed = "Failed sending media, please try again...";
    static constexpr const char* kRemoteDataError = "远程数据错误！";
    static constexpr double kPageGap = 30;

    explicit OXAPhotoViewController(OXAPhotoSourcePtr source);
    ~OXAPhotoViewController() override;

    // Creation: make the viewer (or a subclass) and start listening to the pages' notices.
    template <typename T = OXAPhotoViewController, typename... Args>
    static std::shared_ptr<T> create(Args&&... args) {
        // T defaults to this class and the arguments are forwarded to T's constructor, so a
        // subclass gets the same wiring. The object is complete and shared-owned before
        // observeNotices runs.
        auto vc = std::make_shared<T>(std::forward<Args>(args)...);
        vc->observeNotices();
        return vc;
    }
    // Each entry point returns a shared viewer, from a whole source, a single photo, an in-memory
    // image or an image address.
    static std::shared_ptr<OXAPhotoViewController> initWithPhotoSource(OXAPhotoSourcePtr source);
    static std::shared_ptr<OXAPhotoViewController> initWithPhoto(OXAPhotoPtr photo);
    static std::shared_ptr<OXAPhotoViewController> initWithImage(kit::ImagePtr image);
    static std::shared_ptr<OXAPhotoViewController> initWithImageURL(std::string url);
    static OXAPhotoSourcePtr sourceWithImage(kit::ImagePtr image);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(kit::InterfaceOrientation o) override;
    void willRotateToInterfaceOrientation(kit::InterfaceOrientation to, double duration) override;
    void willAnimateRotationToInterfaceOrientation(kit::InterfaceOrientation to, double duration) override;
    void didRotateFromInterfaceOrientation(kit::InterfaceOrientation from) override;

    void moveToPhotoAtIndex(int index, bool animated);
    void moveForward();
    void moveBack();
    int centerPhotoIndex() const;
    void setViewState();
    void setupScrollViewContentSize();
    void loadScrollViewWithPage(int page);
    void layoutScrollViewSubviews();
    std::shared_ptr<OXAPhotoImageView> dequeuePhotoView();
    void enqueuePhotoViewAtIndex(int index);

    void scrollViewDidScroll(kit::ScrollView*) override;
    void scrollViewDidEndDecelerating(kit::ScrollView*) override;

    void setBarsHidden(bool hidden, bool animated);
    void setStatusBarHidden(bool hidden, bool animated);
    // Virtual, so a subclass can change what a page's tap does; it receives the notice itself, not
    // a page.
    virtual void toggleBarsNotification(const kit::Notification& n);
    void photoViewDidFinishLoading(const kit::Notification& n);
    // Replaced by the one-picture viewer; nothing here.
    virtual void reloadImageView() {}

    void actionButtonHit();
    void actionSheetClickedButtonAtIndex(kit::ActionSheet* sheet, int index) override;
    void savePhoto();
    void copyPhoto();
    void emailPhoto();
    void mailComposeControllerDidFinish(kit::MailComposeViewController* c, kit::MailComposeResult result,
                                        const std::string& error) override;
    void selectShopAction();
    void moreAction() {}
    void refreshionCntVote();
    void setupToolbar();
    void goBack();
    void done();
    // Only stores the index; this setter scrolls nothing and builds no page.
    void photoImagePage(int index) { pageIndex_ = index; }
    static double getTextHeight(const std::string& text, const kit::Font& font);

    // Records behind the restaurant tab and the vote refresh.
    struct ShopRecord {
        std::string resId;
    };
    const OXAPhotoSourcePtr& photoSource() const { return photoSource_; }
    const std::vector<std::shared_ptr<OXAPhotoImageView>>& photoViews() const { return photoViews_; }
    const std::shared_ptr<kit::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<OXAPhotoCaptionView>& captionView() const { return captionView_; }
    const std::shared_ptr<kit::View>& tabBarView() const { return tabBarView_; }
    const std::shared_ptr<kit::Button>& leftBut() const { return leftBut_; }
    const std::shared_ptr<kit::Button>& rightBut() const { return rightBut_; }
    int pageIndex() const { return pageIndex_; }
    bool barsHidden() const { return barsHidden_; }
    bool isRotating() const { return rotating_; }
    // These three return non-const references, so callers can append to or clear the records in
    // place.
    std::vector<ShopRecord>& blogArr() { return blogArr_; }
    std::vector<ShopRecord>& nBigImgArr() { return nBigImgArr_; }
    std::vector<NewSmallPhoto>& blogIdArr() { return blogIdArr_; }
    bool newStage() const { return newStage_; }
    void setNewStage(bool s) { newStage_ = s; }
    // The picture the current page shows.
    kit::ImagePtr currentImage() const;

protected:
    // Protected and called by create right after construction; calling it again is not guarded
    // here.
    void observeNotices();

private:
    // The slot is a non-const reference to one of the three request fields, so the helper can
    // store the request it makes there.
    void requestVoteCount(std::shared_ptr<kit::HttpRequest>& slot, const std::string& url, bool readReply);
    void reqFinish(const std::string& body);
    kit::Rect pageFrame(int page) const;
    std::shared_ptr<OXAPhotoImageView> viewAt(int index) const;

    OXAPhotoSourcePtr photoSource_;
    std::shared_ptr<OXAPhotoCaptionView> captionView_;
    std::vector<std::shared_ptr<OXAPhotoImageView>> photoViews_;
    std::shared_ptr<kit::ScrollView> scrollView_;
    int pageIndex_ = 0;
    bool rotating_ = false;
    bool barsHidden_ = false;
    // Paired with the old* fields below, which keep the bar styles of the screen underneath.
    bool storedOldStyles_ = false;
    int oldStatusBarStyle_ = 0;
    // The navigation bar as the screen below had it, put back when the viewer goes.
    int oldNavBarStyle_ = 0;
    // An optional, so "no tint recorded" stays distinct from every real color.
    std::optional<kit::Color> oldNavBarTintColor_;
    bool oldNavBarTranslucent_ = false;
    std::shared_ptr<kit::Button> leftBut_, rightBut_;
    std::shared_ptr<kit::View> tabBarView_;
    bool newStage_ = false;
    std::vector<ShopRecord> nBigImgArr_, blogArr_;
    std::vector<NewSmallPhoto> blogIdArr_;
    // The three request slots handed to requestVoteCount.
    std::shared_ptr<kit::HttpRequest> zuopinReq_, blogIdReq_, zanReq_;
    // These hold the two notice subscriptions that observeNotices sets up.
    kit::Observation toggleObservation_, finishObservation_;
};
