/*
 * Declares the composer controller and the small delegate interfaces the screens around it
 * implement. Instances come only from initWithDate, because the default constructor is private.
 * The controller acts as the delegate of every sender, dialog, picker, locator and text view it
 * uses, so all their results come back as calls on this one object. Outside delegates and the
 * call-back screen are held weakly, so the composer never keeps them alive. Each service result
 * passes through report together with the generation it belongs to.
 */
#pragma once
// The post composer for a finished picture: the user's text, the services chosen in the share
// accounts, one JPEG in the private tmp/, then one service at a time in the order Tencent
// Zoraz, Devo Zoraz, the own community, Renren, QQ Zone; it ends in the success panel or one
// "发送结果" dialog. Each send has a generation: a cancelled send hears nothing more.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/base/LocationManager.h"
#include "Classes/base/LoginDelegate.h"
#include "Classes/posting/AlbumGuideViewController.h"
#include "Classes/posting/FriendWrapper.h"
#include "Classes/posting/RestaurantPick.h"
#include "Classes/posting/SendResultMessageViewController.h"
#include "Classes/posting/ShareAccountBinder.h"
#include "Classes/posting/TencentZoraz.h"
#include "Classes/posting/ThemeChooserViewController2.h"
#include "Classes/posting/ZorazFriendViewCtl.h"
#include "Classes/posting/model/DevoZorazEngine.h"
#include "Classes/posting/model/HotTopics.h"
#include "Classes/posting/model/SendBlogInfo.h"
#include "Classes/posting/model/SendStateEngine.h"
#include "Classes/posting/model/ShareInfo.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Value.h"
#include "kit/graphics/Image.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"

class Restaurant;
namespace kit {
class BadgeView;
class Button;
class HttpRequest;
class ImageView;
class Label;
class ScrollView;
class TextView;
class RenrenSession;
class QQSession;
class Timer;
}  // namespace kit

// Asked to show the editor again when the user goes back from the composer.
class ShowBeautyDelegate {
public:
    virtual ~ShowBeautyDelegate() = default;
    virtual void showBeauty() {}
};

// Told when the composer closes the whole flow.
class SendViewDelegate {
public:
    virtual ~SendViewDelegate() = default;
    virtual void popViewController() {}
};

// The camera flow behind the composer.
class SendViewCameraDelegate {
public:
    virtual ~SendViewCameraDelegate() = default;
};

// A screen (or the application delegate) told that a post was sent.
class BlogSendCallBack {
public:
    virtual ~BlogSendCallBack() = default;
    // Pure, so every receiver must implement it; callBackFunc is the caller shown here.
    virtual void blogSendCallBackFunc() = 0;
};

// All sender, dialog and picker delegate interfaces are implemented here, so the engines, alerts
// and pickers report straight back into this controller rather than through a separate object.
class SendViewController : public kit::ViewController,
                           public SendStateDelegate,
                           public DevoZorazEngineDelegate,
                           public TencentConnectionDelegate,
                           public SendResultMessageDelegate,
                           public AlbumGuideDelegate,
                           public ThemeDelegate,
                           public ZorazFriend,
                           public RestaurantPickDelegate,
                           public LoginDelegate,
                           public LocationManagerDelegate,
                           public kit::TextViewDelegate,
                           public kit::ActionSheetDelegate,
                           public kit::AlertViewDelegate {
public:
    // Views by tag.
    static constexpr int kCounterTag = 1002;
    static constexpr int kClearBackgroundTag = 245;
    static constexpr int kCheckTag = 2004;
    static constexpr int kBadgeTag = 1;
    static constexpr int kMoreTag = 100;
    static constexpr int kRestaurantLabelTag = 200;
    static constexpr int kDimTag = 200;
    static constexpr int kTipsTag = 201;
    static constexpr int kTipsLabelTag = 202;
    static constexpr int kTipsSpinnerTag = 203;
    static constexpr int kDiscardTag = 1002;
    static constexpr int kStripRowHeight = 24;
    // themeChosen treats a text equal to this one as empty, so the first inserted topic replaces
    // it instead of being appended to it.
    static constexpr const char* kDefaultText = "分享我吃过的美食#VEXAQuimbel#";
    // _saveImage does not use this; it writes its local copy at quality 1.0.
    static constexpr float kCompressionQuality = 0.7f;
    static constexpr int kSendButtonTag = 310;
    static constexpr int kThumbnailTag = 311;
    static constexpr int kTextBackgroundTag = 312;
    // showProcess_des tags its bar alert with this, and placeOlderSendingPanel moves only alerts
    // carrying it.
    static constexpr int kOlderSendingTag = 1004;
    // showLoading adds at most one overlay with this tag to the navigation controller's view, and
    // dismissLoading removes every subview that carries it.
    static constexpr int kLoadingTag = 555;
    // Set on the topic dialog each time showThemeDialog creates it.
    static constexpr int kThemeDialogTag = 2000;
    // zorazSendResult acts only when the notification's object is a SendResult; any other payload
    // is dropped.
    static constexpr const char* kSendResultNotification = "ZorazSendResultNotification";
    // ptLoging appends to a file of this name directly under Documents, preparing the folder and a
    // private file first.
    static constexpr const char* kDevoLogName = "DevoSDK-loging";

    // The editor and the crop step pass "分享", the picture, 0, true, true, "normal", the
    // picture, 0, 0.
    static std::shared_ptr<SendViewController> initWithDate(std::string title, kit::ImagePtr image, int sourceType,
                                                            bool retakePhoto, bool photoModified,
                                                            std::string beautyType, kit::ImagePtr tempImage,
                                                            int proportion, int orient);
    ~SendViewController() override;

    // None of the three delegates is owned.
    void setShowBeauDelegate(std::weak_ptr<ShowBeautyDelegate> d) { showBeauDelegate_ = std::move(d); }
    void setSendviewDelegate(std::weak_ptr<SendViewDelegate> d) { sendviewDelegate_ = std::move(d); }
    void setCvcDelegate(std::weak_ptr<SendViewCameraDelegate> d) { cvcDelegate_ = std::move(d); }
    void setMyInfo(kit::ValueDict info) { myInfo_ = std::move(info); }
    void setTopicId(std::string id) { topicId_ = std::move(id); }
    void setTopicTitle(std::string title) { topicTitle_ = std::move(title); }

    const kit::ImagePtr& image() const { return image_; }
    const kit::ImagePtr& tempImage() const { return tempImage_; }
    int sourceType() const { return sourceType_; }
    bool retakePhoto() const { return retakePhoto_; }
    bool photoModified() const { return photoModified_; }
    const std::string& beautyType() const { return beautyType_; }
    int proportion() const { return proportion_; }
    int orient() const { return orient_; }
    const kit::ValueDict& myInfo() const { return myInfo_; }
    const std::string& topicId() const { return topicId_; }
    const std::string& topicTitle() const { return topicTitle_; }

    // --- the post being written
    const std::string& text() const;
    // themeChosen builds the whole new text, sets it here, then reads it back through text() to
    // place the cursor.
    void setText(std::string text);
    const kit::ImagePtr& pic() const { return pic_; }
    // setSendImage clears pic_ and setUpEditedImage fills it, so a non-null pic_ marks a picture
    // to be sent as it is.
    void setPic(kit::ImagePtr pic) { pic_ = std::move(pic); }
    const std::string& gps() const { return gps_; }
    void setGps(std::string gps) { gps_ = std::move(gps); }
    const std::shared_ptr<Restaurant>& restaurant() const { return restaurant_; }
    void setRestaurant(std::shared_ptr<Restaurant> r) { restaurant_ = std::move(r); }
    void setVexaFriends(std::vector<FriendWrapper> f) { vexaFriends_ = std::move(f); }
    void setDevoFriends(std::vector<std::string> f) { devoFriends_ = std::move(f); }
    void setQqFriends(std::vector<std::string> f) { qqFriends_ = std::move(f); }
    void setRenrenFriends(std::vector<std::string> f) { renrenFriends_ = std::move(f); }
    const std::string& cid() const { return cid_; }
    const std::string& topicKeyword() const { return topicKeyword_; }
    // The five share accounts in the order devo, qq, vexa, renren, qzone.
    const std::vector<ShareInfo>& shareInfo() const { return shareInfo_; }
    ShareInfo& shareInfoFor(PostService service);
    const std::map<std::string, bool>& toSendItems() const { return toSendItems_; }
    const std::shared_ptr<SendBlogInfo>& sendBlogInfo() const { return sendBlogInfo_; }
    int sendCounts() const { return sendCounts_; }
    const std::shared_ptr<SendResultMessageViewController>& resultPanel() const { return resultPanel_; }
    // Looks only at processSendingView_; neither the older bar in sendingAlert_ nor
    // _processSendingView counts as sending.
    bool isSending() const { return processSendingView_ != nullptr; }

    void viewDidLoad() override;
    // Back: pops the composer, then asks the editor to show itself.
    void goBack();

    // --- the send
    void sendBtnAction();
    void sendBlogOperation();
    void sendResultMessage(const SendResult& result);
    void cancelSend();
    static std::string _sendTime();
    static std::string _tagTime() { return _sendTime(); }
    static std::string _createUUID();

    void sendToQq(const std::string& text, const std::optional<std::string>& file, const std::string& appKey,
                  const std::string& appSec, const std::string& token, const std::string& tokenSec,
                  const std::string& latitude, const std::string& longitude);
    void sendToDevo(const std::string& text, const std::optional<std::string>& file, const std::string& latitude,
                    const std::string& longitude);
    // The picture comes in as imageData, a string, while the other senders take an optional file
    // path.
    void sendToVexa(const std::string& clientId, const std::string& postId, const std::string& content,
                    const std::string& imageData, const std::string& sendTime, const std::string& tagTime,
                    const std::string& gps, const std::string& topicId, const std::string& eventId);
    void sendToRenren(const std::string& text, const std::optional<std::string>& file);
    void sendToQQZone(const std::string& text, const std::optional<std::string>& file, const std::string& latitude,
                      const std::string& longitude);

    // --- the senders' callbacks
    void sendStateOK(const std::string& clientId, const std::string& blogId) override;
    void sendStateFail(const std::string& clientId) override;
    void engineRequestDidSucceedWithResult(DevoZorazEngine*, const kit::Value& result) override;
    void engineRequestDidFailWithError(DevoZorazEngine*, const std::string& error) override;
    void engineNotAuthorized(DevoZorazEngine*) override;
    void engineAuthorizeExpired(DevoZorazEngine*) override;
    void connectionDidReceiveResponse(kit::HttpRequest*, int status) override;
    void connectionDidReceiveData(kit::HttpRequest*, const std::string& data) override;
    void connectionDidFinishLoading(kit::HttpRequest*) override;
    void connectionDidFailWithError(kit::HttpRequest*, const std::string& error) override;

    // A result record posted under kSendResultNotification (a SendResult as the object).
    void zorazSendResult(const kit::Notification& notification);
    // Tells the screen set as call-back object, or, with none set, the application delegate,
    // when it answers blogSendCallBackFunc.
    void setCallBackObj(std::weak_ptr<BlogSendCallBack> obj) {
        callBackObj_ = std::move(obj);
        // Once this flag is set, callBackFunc tells only this object. If the object has since
        // expired, nobody is told and the application delegate is not tried.
        callBackObjSet_ = true;
    }
    void callBackFunc();
    // A JPEG of quality 1.0 in Documents/image/ under a new UUID; the UUID, or "" when not written.
    static std::string _saveImage(const kit::ImagePtr& picture);
    // Keeps nothing.
    void saveToLocal(const std::string&, const std::string&, const std::string&, const std::string&,
                     const std::string&, const std::string&, const std::string&, const std::string&,
                     const std::string&, const std::string&) {}
    // "yyyy-MM-dd..." to "M月d日"; "" for a text that does not begin with such a date.
    static std::string _dayString(const std::string& date);
    // A Devo Zoraz status reply: logged to Documents/DevoSDK-loging, then reported ("id": sent).
    void devoStatusDidSend(DevoZorazEngine* sender, const kit::Value& reply);
    // Appends one line to Documents/DevoSDK-loging, credentials masked.
    static void ptLoging(const std::string& text);

    // --- the result panel and the way back
    void addSendResultMessageView();
    void removeSendResultMessageView();
    void sendResultMessageClose(int type) override;
    void sendResultMessageRecomment(int type) override;
    // The result panel's cancel runs the same cancelSend as the cancel button on the older sending
    // bar.
    void blogCancelSending() override { cancelSend(); }

    const std::shared_ptr<DevoZorazEngine>& zorAzEngine() const { return zorAzEngine_; }

    // --- the screen (text, tools, switches)
    void setTipLabel(const std::string& number);
    void updateCounter();
    void setEditViewFrame();
    void get_topic_list();
    void setupHotTagView();
    std::vector<std::shared_ptr<kit::Button>> layoutHotTagButtons();
    void addThemeTopic(int tag);
    void addTheme(const std::string& keyword) override;
    void cancelTopic();
    void setupLocateRestaurantView();
    void selectRes();
    void searNearFoodStoreWithRestaurant(const std::shared_ptr<Restaurant>& restaurant) override;
    void setNearFoodStorRestaurant(const std::shared_ptr<Restaurant>& restaurant);
    void selectLocation();
    void getGps();
    void cancelGps();
    void faceExpressionAction();
    void dishAction();
    void atFriendAction();
    void clearAllTextAction();
    void retakePhotoAction();
    void goBackBeauty();
    void cancel();
    void getFriends(const std::string& network, const std::string& uid);
    void setAtFriendsCount(size_t count);
    void returnFriends(const std::vector<FriendDict>& friends) override;
    // The picture as thumbnail and picture to send (composed again at the send); the edited
    // form also is the picture to send as it is.
    void setSendImage(kit::ImagePtr picture);
    // Unlike setSendImage, this does not recompute the edit view's frame.
    void setUpEditedImage(kit::ImagePtr picture);
    // The older sending panel: a bar at the bottom of the screen with a cancel button.
    void showProcess_des();
    // Both presentation callbacks run placeOlderSendingPanel, which ignores every alert except the
    // older sending bar.
    void willPresentAlertView(kit::AlertView* alert) override;
    void didPresentAlertView(kit::AlertView* alert) override;
    // A progress overlay over the navigation controller's view, one at a time.
    void showLoading();
    // Does nothing when no overlay is shown or there is no navigation controller.
    void dismissLoading();
    // The topic dialog "#插入话题": one button per topic of the reply.
    void requestThemeFinished(kit::HttpRequest& request);
    // A failed topic request still opens the dialog, with only the custom-input button.
    void requestThemeFailed(kit::HttpRequest& request);
    const std::shared_ptr<kit::AlertView>& themeDialog() const { return themeAlert_; }
    const std::vector<HotTopic>& hotThemeArray() const { return hotThemeArray_; }
    const std::shared_ptr<ZorazFriendViewCtl>& friendPicker() const { return friendPicker_; }
    kit::TextView* textView() const { return textView_.get(); }
    // hotTagStrip returns _selectResView, and restaurantLabelView below returns _locateResView.
    kit::View* hotTagStrip() const { return _selectResView.get(); }
    kit::View* restaurantLabelView() const { return _locateResView.get(); }
    const std::vector<FriendWrapper>& vexaFriends() const { return vexaFriends_; }
    const std::vector<std::string>& devoFriendNames() const { return devoFriends_; }

    // The five switches, by service.
    kit::Button* switchButton(PostService service) const;
    std::string switchImageName(PostService service) const;
    void layoutShareItems();
    void tapSwitch(PostService service);
    void longPressSwitch(PostService service);
    void LoginSuccess(const std::string& userId) override;
    void LoginFail() override;

    void removeGuideLayer(AlbumGuideViewController*) override;
    void removeGuideLayerFaceType(AlbumGuideViewController*, int faceType) override;
    void removeGuideLayerDish(AlbumGuideViewController*, const std::string& dish, const std::string& price) override;
    void locationManagerDidReceiveLocation(::LocationManager*, const kit::Location& location) override;
    void locationManagerDidFail(::LocationManager*) override;
    bool textViewShouldChangeTextInRange(kit::TextView*, kit::Range range, const std::string& replacement) override;
    void textViewDidChange(kit::TextView*) override;
    void textViewDidBeginEditing(kit::TextView*) override;
    void textViewDidEndEditing(kit::TextView*) override;
    void actionSheetClickedButtonAtIndex(kit::ActionSheet*, int index) override;
    void alertViewClickedButtonAtIndex(kit::AlertView*, int index) override;
    void viewWillAppear(bool animated) override;

private:
    void buildScreen();
    void setTextDark(bool dark);
    void appendToText(const std::string& addition, bool keyboard);
    void setCheck(kit::Button* button, bool on, kit::Point at);
    void showProgressAlert();
    void dismissProgressionAlert();
    void closeGuide();
    void shareAccountChanged(OutsideNetwork n);
    void setSwitchImage(PostService service);
    void addLongPress(PostService service);
    void unbindConfirmed(PostService service);
    // Private, so instances are made only by initWithDate.
    SendViewController() = default;
    void loadShareInfo();
    void alert(const std::string& title);
    void showProcess();
    void removeProcessSendingView();
    std::optional<std::string> writePicture();
    // Reports once per service for the current generation.
    void report(unsigned generation, PostService service, bool ok);
    void returnToStart(bool callBack);
    void setBarButtonsEnabled(bool on);
    void showThemeDialog(const std::vector<std::string>& topics);
    void themeChosen(const std::string& title);
    // Gives the older sending bar a height of 50 and places it across the bottom of the screen.
    void placeOlderSendingPanel(kit::AlertView* alert);

    kit::ImagePtr image_;
    kit::ImagePtr tempImage_;
    // Null until setUpEditedImage runs; setSendImage clears it again.
    kit::ImagePtr pic_;
    int sourceType_ = 0;
    bool retakePhoto_ = false;
    bool photoModified_ = false;
    std::string beautyType_;
    int proportion_ = 0;
    int orient_ = 0;
    std::weak_ptr<ShowBeautyDelegate> showBeauDelegate_;
    std::weak_ptr<SendViewDelegate> sendviewDelegate_;
    std::weak_ptr<SendViewCameraDelegate> cvcDelegate_;
    kit::ValueDict myInfo_;
    std::string topicId_;
    std::string topicTitle_;
    std::string topicKeyword_;
    std::string cid_;
    std::string gps_;
    std::string eventId_;
    std::string eventTitle_;
    std::string pendingText_;
    std::shared_ptr<Restaurant> restaurant_;
    std::vector<ShareInfo> shareInfo_;
    std::vector<FriendWrapper> vexaFriends_;
    std::vector<std::string> devoFriends_, qqFriends_, renrenFriends_;
    std::shared_ptr<SendBlogInfo> sendBlogInfo_;
    std::map<std::string, bool> toSendItems_;
    int sendCounts_ = 0;
    // devoStatusDidSend hands report the value current when the reply arrives, not the value from
    // when the request went out.
    unsigned generation_ = 0;

    std::shared_ptr<kit::TextView> textView_;
    std::shared_ptr<SendStateEngine> _vexaSender;
    std::shared_ptr<DevoZorazEngine> zorAzEngine_;
    std::shared_ptr<kit::HttpRequest> qqConnection_;
    int qqStatus_ = 0;
    std::string QQSendResponseData_;
    std::shared_ptr<kit::RenrenSession> renrenSession_;
    std::shared_ptr<kit::QQSession> _qqZoneSession;
    std::shared_ptr<kit::HttpRequest> outsideCall_;  // the Renren or QQ Zone call in flight
    std::shared_ptr<ZorazFriendViewCtl> friendPicker_;
    // Distinct from processSendingView_ below; only that one decides isSending.
    std::shared_ptr<AlbumGuideViewController> _processSendingView;
    std::shared_ptr<kit::View> processSendingView_;
    std::shared_ptr<SendResultMessageViewController> resultPanel_;

    std::vector<HotTopic> hotThemeArray_;
    std::shared_ptr<kit::View> _selectResView;
    std::shared_ptr<kit::View> _locateResView;
    std::shared_ptr<kit::HttpRequest> _request;
    std::shared_ptr<::LocationManager> locationManager_;
    std::shared_ptr<AlbumGuideViewController> guide_;
    std::shared_ptr<ShareAccountBinder> binder_;
    std::shared_ptr<kit::ImageView> leftImageView;
    std::shared_ptr<kit::Button> textNumBgBtn, sendBtn, selectTopicBtn, setGpsBtn, atBtn, retakePhotoBtn,
        faceExpressionBtn, dishBtn, themeBtn, photoGalleryBtn, shareConfigBtn, clearBtn;
    std::shared_ptr<kit::Label> shareLabel;
    std::shared_ptr<kit::ScrollView> shareScrollView;
    std::shared_ptr<kit::ImageView> sharePageControl;
    std::map<PostService, std::shared_ptr<kit::Button>> switches_;
    std::shared_ptr<kit::AlertView> pendingAlert_;
    PostService pendingUnbind_ = PostService::Vexa;
    std::shared_ptr<kit::Timer> tipsTimer_;
    std::shared_ptr<kit::ViewController> loginController_;
    bool dark_ = false;
    kit::Observation sendResultObservation_;
    std::weak_ptr<BlogSendCallBack> callBackObj_;
    // Tells a call-back object that was never set apart from one that was set and has since
    // expired.
    bool callBackObjSet_ = false;
    // Non-null once an older sending bar exists; showProcess_des opens no second bar while it is
    // set.
    std::shared_ptr<kit::AlertView> sendingAlert_;
    // Each showThemeDialog dismisses the previous dialog without animation before replacing this
    // one.
    std::shared_ptr<kit::AlertView> themeAlert_;
};
