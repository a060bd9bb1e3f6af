/*
 * Composes one post and sends it to up to five services, one after another, then reports the
 * combined result. initWithDate gathers the picture and the shared composing state, loads the
 * per-service share settings and creates the senders. sendBtnAction checks the text, writes the
 * picture to a temporary file and records in a SendBlogInfo which services were chosen and what
 * text each one gets. sendBlogOperation starts the first pending service in queue order. Each
 * sender's completion goes through report to sendResultMessage, which either starts the next
 * service or, once the count reaches zero, shows the success panel or a summary alert. A
 * generation counter, raised on each new send and on cancel, makes late replies from an abandoned
 * send drop out.
 */
#include "Classes/posting/SendViewController.h"

#include <cstdio>

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/base/AppState.h"
#include "Classes/base/ImageHelper.h"
#include "Classes/base/NetworkUnit.h"
#include "Classes/base/UserDatabase.h"
#include "Classes/base/VexaUtils.h"
#include "Classes/posting/SendStartScreen.h"
#include "Classes/posting/ZorazFriendViewCtl.h"
#include "Classes/posting/model/PostText.h"
#include "Classes/posting/model/ZorazShared.h"
#include "Classes/restaurant/model/Restaurant.h"
#include "Classes/widgets/Banner.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/data/Database.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DateText.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/HttpRequest.h"
#include "kit/social/OAuth2Session.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"

namespace {

// The order in which chosen services are sent, one at a time. The result summary lists them in a
// different order.
constexpr PostService kQueueOrder[] = {PostService::Tencent, PostService::Devo, PostService::Vexa,
                                       PostService::Renren, PostService::QZone};

// Uses the app's open user database when there is one; otherwise opens one.
std::shared_ptr<kit::Database> userDatabase() {
    if (auto app = AppState::shared(); app && app->userDb) return app->userDb;
    return UserDatabase::open();
}

// "%f" always gives six decimals; for example, 31.2 becomes "31.200000".
std::string fixed(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", v);
    return buf;
}

std::optional<std::string> readFile(const std::optional<std::string>& path) {
    // Gives nullopt when there is no path, the path is empty or the file does not exist; otherwise
    // gives whatever files::read returns.
    if (!path || path->empty() || !kit::files::exists(*path)) return std::nullopt;
    return kit::files::read(*path);
}

}  // namespace

std::shared_ptr<SendViewController> SendViewController::initWithDate(std::string title, kit::ImagePtr image,
                                                                     int sourceType, bool retakePhoto,
                                                                     bool photoModified, std::string beautyType,
                                                                     kit::ImagePtr tempImage, int proportion,
                                                                     int orient) {
    std::shared_ptr<SendViewController> vc(new SendViewController());
    vc->setTitle(std::move(title));
    vc->image_ = std::move(image);
    vc->sourceType_ = sourceType;
    vc->retakePhoto_ = retakePhoto;
    vc->photoModified_ = photoModified;
    vc->beautyType_ = std::move(beautyType);
    vc->tempImage_ = std::move(tempImage);
    vc->proportion_ = proportion;
    vc->orient_ = orient;
    auto& shared = ZorazShared::sharedData();
    // A fresh id at creation. sendBtnAction replaces it on every send, and it doubles as the own
    // community's client and post id.
    vc->cid_ = _createUUID();
    vc->topicId_ = shared.topicId.value_or("");
    vc->topicTitle_ = shared.topicTitle.value_or("");
    vc->topicKeyword_ = shared.keyword.value_or("");
    // The look-and-frame composition is never asked for; every picture is sent as it is.
    vc->pic_ = vc->image_;
    vc->loadShareInfo();
    // The engine gets the composer only as weak references, so it never keeps the composer alive.
    vc->zorAzEngine_ = DevoZorazEngine::create();
    vc->zorAzEngine_->setDelegate(std::weak_ptr<DevoZorazEngineDelegate>(vc));
    vc->zorAzEngine_->setRootViewController(std::weak_ptr<kit::ViewController>(vc));
    vc->_qqZoneSession = kit::QQSession::create();
    vc->renrenSession_ = kit::RenrenSession::create();
    vc->friendPicker_ = ZorazFriendViewCtl::initWithSelectedFriends(shared.atfriends);
    // The observer captures the composer weakly; a notification that arrives after the composer is
    // freed is ignored.
    std::weak_ptr<SendViewController> weak = vc;
    vc->sendResultObservation_ = kit::NotificationCenter::defaultCenter().addObserver(
        kSendResultNotification, [weak](const kit::Notification& n) {
            // The composer lives on the main thread; a post from elsewhere is handed over.
            if (kit::RunLoop::isMainThread()) {
                if (auto self = weak.lock()) self->zorazSendResult(n);
                return;
            }
            // The notification is copied into the posted closure, so it outlives the caller's
            // reference.
            kit::RunLoop::main().post([weak, n] {
                if (auto self = weak.lock()) self->zorazSendResult(n);
            });
        });
    return vc;
}

SendViewController::~SendViewController() {
    // Clears the request's delegates before cancelling, so that no callback reaches a controller
    // that is being destroyed.
    if (_request) {
        _request->clearDelegates();
        _request->cancel();
    }
    if (guide_ && guide_->isViewLoaded()) guide_->view()->removeFromSuperview();
    Banner::currentBanner().cancelShowBanner();
    if (_vexaSender) _vexaSender->cancel();
    if (qqConnection_) qqConnection_->cancel();
    if (outsideCall_) outsideCall_->cancel();
    // The sending and result panels were added to the key window, not to this controller's view,
    // so they must be removed from the window explicitly.
    if (processSendingView_) processSendingView_->removeFromSuperview();
    if (resultPanel_ && resultPanel_->isViewLoaded()) resultPanel_->view()->removeFromSuperview();
}

void SendViewController::loadShareInfo() {
    ShareInfoDao dao(userDatabase());
    shareInfo_.clear();
    // The order here fixes the indices used by shareInfoFor: devo 0, qq 1, vexa 2, renren 3, qzone
    // 4. A provider with nothing stored gets a default entry: xauth for devo, oauth for the
    // others, with sharing on only for vexa.
    for (const char* provider : {"devo", "qq", "vexa", "renren", "qzone"}) {
        const std::string p = provider;
        auto stored = dao.loadShareInfo(p);
        ShareInfo info = stored ? *stored : ShareInfo(p, "", "", p == "devo" ? "xauth" : "oauth", "", false, p == "vexa");
        // The own community starts on in every composer, whatever was stored.
        if (p == "vexa") info.sharing = true;
        shareInfo_.push_back(std::move(info));
    }
}

ShareInfo& SendViewController::shareInfoFor(PostService service) {
    // Depends on loadShareInfo having filled all five entries in its order. An enum value outside
    // the switch falls back to the vexa entry.
    switch (service) {
        case PostService::Devo: return shareInfo_[0];
        case PostService::Tencent: return shareInfo_[1];
        case PostService::Vexa: return shareInfo_[2];
        case PostService::Renren: return shareInfo_[3];
        case PostService::QZone: return shareInfo_[4];
    }
    return shareInfo_[2];
}

// Before the text view exists, the text is kept in pendingText_; each accessor works on whichever
// of the two is live.
const std::string& SendViewController::text() const { return textView_ ? textView_->text() : pendingText_; }

void SendViewController::setText(std::string text) {
    if (textView_)
        textView_->setText(std::move(text));
    else
        pendingText_ = std::move(text);
}

void SendViewController::viewDidLoad() { buildScreen(); }

void SendViewController::goBack() {
    // Keeps the composer alive while it is popped. Any send in progress is cancelled first so no
    // sender reports into a popped controller, and then the editor, if it still exists, shows its
    // beauty screen again.
    auto keep = selfController();
    cancelSend();
    if (auto* nav = navigationController()) nav->popViewController(false);
    if (auto editor = showBeauDelegate_.lock()) editor->showBeauty();
}

std::string SendViewController::_sendTime() {
    return kit::DateText::format(kit::Clock::nowSeconds(), kit::DateText::kServerPattern, kit::DateText::kServerZone);
}

std::string SendViewController::_createUUID() { return kit::Digest::uuid(); }

void SendViewController::alert(const std::string& title) {
    // A one-button alert with the title only and no delegate.
    kit::AlertView::create(title, "", {}, std::string("确定"))->show();
}

void SendViewController::showProcess() {
    // Any earlier panel is removed first, so only one sending overlay is ever on the window.
    removeProcessSendingView();
    _processSendingView = AlbumGuideViewController::initWithGuideType(
        AlbumGuideViewController::kSending, std::static_pointer_cast<SendViewController>(selfController()));
    processSendingView_ = _processSendingView->view();
    if (auto window = kit::Application::shared().keyWindow()) window->addSubview(processSendingView_);
}

// Clears the overlay view and its controller together; calling it when nothing is shown is
// harmless.
void SendViewController::removeProcessSendingView() {
    if (processSendingView_) processSendingView_->removeFromSuperview();
    processSendingView_.reset();
    _processSendingView.reset();
    // The older sending panel has no button of its own to close it.
    if (sendingAlert_) sendingAlert_->dismissWithClickedButtonIndex(0, false);
    sendingAlert_.reset();
}

std::optional<std::string> SendViewController::writePicture() {
    // Gives nullopt only when there is no picture. Otherwise the picture goes through
    // ImageHelper::scaleAndRotateImage with 640, is encoded as JPEG and written to a new
    // uuid-named file in the temp folder with owner-only permissions (0600).
    if (!pic_) return std::nullopt;
    auto upright = ImageHelper::scaleAndRotateImage(pic_, 640, true);
    const std::string path = kit::files::join(kit::Paths::tmp(), _createUUID());
    auto jpeg = upright ? upright->jpegData(kCompressionQuality) : std::nullopt;
    // A failed write keeps the path: the senders then find no file and send the text alone.
    if (!jpeg || !kit::files::writeAtomic(path, *jpeg, 0600)) kit::Log::warning("composer: picture not written");
    return path;
}

void SendViewController::sendBtnAction() {
    auto keep = selfController();
    // The checks run in this order: network, empty text, blanks only, then length. Length is
    // counted in UTF-16 units. The blanks check applies only within the limit, so an over-long
    // text made of blanks gets the length alert.
    if (NetworkUnit::sharedInstance()->isNetworkDisable()) return alert("您的网络好像出问题了!请检查网络!");
    toSendItems_.clear();
    const std::string typed = text();
    const size_t length = post_text::utf16Length(typed);
    if (typed.empty()) return alert("文字不能为空!");
    if (length <= post_text::kMaxLength && post_text::onlyBlanks(typed)) return alert("文字不能全为空格!");
    if (length > post_text::kMaxLength) return alert("发送文字不能多于140字!");
    // Each send gets a new id, which the own community receives as both client and post id.
    cid_ = _createUUID();
    std::string own = post_text::trimTrailingBlanks(typed);
    // There is nothing to share when the trimmed text is empty or still the default text and there
    // is neither a restaurant nor a picture.
    if ((own == kDefaultText || own.empty()) && !restaurant_ && !pic_) {
        removeProcessSendingView();
        return alert("您还没有分享点什么呢…");
    }
    // Untouched default text is still sent, with a blank suffix and "。" appended.
    if (own == kDefaultText) own += post_text::blankSuffix() + "。";
    showProcess();
    // A new send: reports of an earlier one are not heard any more.
    ++generation_;
    auto info = std::make_shared<SendBlogInfo>();
    sendCounts_ = 0;
    // A picture handed over again since creation is taken as it is ("normal" composes nothing).
    if (!pic_) pic_ = image_;
    // The picture is written once per send, and every service reads it from this path.
    info->imagePath = writePicture();
    double lat = 0, lon = 0;
    // gps_ must read "lat,lon"; for example, "31.2,121.5" gives latitude 31.2 and longitude 121.5.
    // If parsing fails, the coordinate is left at its default and no location is sent.
    if (!gps_.empty() && std::sscanf(gps_.c_str(), "%lf,%lf", &lat, &lon) == 2) info->coordinate = {lat, lon};

    const bool loggedIn = !VexaUtils::loginId().value_or("").empty();
    // A service is chosen when it is switched on and sharing and has its credentials: uid and
    // token for Devo; token and secret for Renren; uid, token and secret for Tencent. The own
    // community needs only sharing and a logged-in user, and QZone needs no stored credentials.
    auto chosen = [&](PostService s) {
        const ShareInfo& a = shareInfoFor(s);
        switch (s) {
            case PostService::Tencent:
                return a.on && a.sharing && !a.uid.empty() && !a.token.empty() && !a.tokenSec.empty();
            case PostService::Devo: return a.on && a.sharing && !a.uid.empty() && !a.token.empty();
            case PostService::Vexa: return a.sharing && loggedIn;
            case PostService::Renren: return a.on && a.sharing && !a.token.empty() && !a.tokenSec.empty();
            case PostService::QZone: return a.on && a.sharing;
        }
        return false;
    };
    bool outside = false;
    // Each chosen service raises the pending count, sets its flag and enters its key in the info's
    // items as not yet done. Any service other than the own community marks that the outside text
    // is needed.
    for (auto s : kQueueOrder) {
        if (!chosen(s)) continue;
        ++sendCounts_;
        info->flag(s) = true;
        info->toSendItems[serviceKey(s)] = false;
        if (s != PostService::Vexa) outside = true;
    }
    if (sendCounts_ == 0) {
        // With nothing chosen, the sending overlay just shown is taken down before the alert.
        removeProcessSendingView();
        return alert("未选定分享选项!");
    }
    std::string outsideText;
    if (outside) {
        // The outside text is built once from the typed text, not the trimmed one, together with
        // the restaurant's title, its shop id and the web host.
        outsideText = post_text::outsideText(typed, restaurant_ != nullptr,
                                             restaurant_ ? restaurant_->title.value_or("") : "",
                                             restaurant_ ? restaurant_->shopID.value_or("") : "",
                                             kit::Settings::shared().get(kit::Settings::kWebHost));
    }
    for (auto s : kQueueOrder) {
        if (!info->flag(s)) continue;
        std::string content;
        switch (s) {
            // Tencent, Devo and Renren get their own chosen friends added through withMentions.
            // QZone gets the plain outside text. The own community gets the trimmed text followed
            // by " @name" for each chosen friend.
            case PostService::Tencent: content = post_text::withMentions(outsideText, qqFriends_); break;
            case PostService::Devo: content = post_text::withMentions(outsideText, devoFriends_); break;
            case PostService::Renren: content = post_text::withMentions(outsideText, renrenFriends_); break;
            case PostService::QZone: content = outsideText; break;
            case PostService::Vexa:
                content = own;
                for (auto& f : vexaFriends_) content += " @" + f.friend_name;
                break;
        }
        info->contents[serviceKey(s)] = content;
    }
    info->uuid = cid_;
    sendBlogInfo_ = info;
    sendBlogOperation();
}

void SendViewController::sendBlogOperation() {
    // Starts exactly one service: the first in queue order that is flagged and not done. It
    // returns as soon as that service is started; the next one is started by sendResultMessage
    // when this one reports.
    auto info = sendBlogInfo_;
    if (!info) return;
    std::string lat, lon;
    // Coordinates are passed only when both are non-zero, so a point exactly on the equator or the
    // prime meridian is sent without a location.
    if (info->coordinate.latitude != 0 && info->coordinate.longitude != 0) {
        lat = fixed(info->coordinate.latitude);
        lon = fixed(info->coordinate.longitude);
    }
    for (auto s : kQueueOrder) {
        if (!info->flag(s) || info->toSendItems[serviceKey(s)]) continue;
        const std::string& content = info->contents[serviceKey(s)];
        auto& settings = kit::Settings::shared();
        switch (s) {
            case PostService::Tencent: {
                const ShareInfo& a = shareInfoFor(s);
                sendToQq(content, info->imagePath, settings.get(kit::Settings::kTencentConsumerKey),
                         settings.get(kit::Settings::kTencentConsumerSecret), a.token, a.tokenSec, lat, lon);
                break;
            }
            case PostService::Devo: sendToDevo(content, info->imagePath, lat, lon); break;
            case PostService::Vexa:
                // The own community receives the picture bytes read from the file and the location
                // joined as "lat, lon"; the other services receive the file path.
                sendToVexa(cid_, cid_, content, readFile(info->imagePath).value_or(""), _sendTime(), _tagTime(),
                           lat.empty() || lon.empty() ? "" : lat + ", " + lon, "", "");
                break;
            case PostService::Renren: sendToRenren(content, info->imagePath); break;
            case PostService::QZone: sendToQQZone(content, info->imagePath, lat, lon); break;
        }
        return;
    }
}

void SendViewController::report(unsigned generation, PostService service, bool ok) {
    // Drops a report whose generation is no longer current, such as a reply to a send that goBack
    // cancelled.
    if (generation != generation_) return;
    sendResultMessage({ok, serviceKey(service)});
}

void SendViewController::sendResultMessage(const SendResult& result) {
    auto keep = selfController();
    auto service = serviceForKey(result.item);
    // Only a service of the send in progress, once.
    if (!service || !sendBlogInfo_ || sendCounts_ <= 0 || !sendBlogInfo_->toSendItems.count(result.item) ||
        toSendItems_.count(result.item))
        return;
    --sendCounts_;
    toSendItems_[result.item] = result.result;
    if (sendCounts_ != 0) {
        // Clearing this service's flag makes sendBlogOperation skip it and start the next pending
        // one.
        sendBlogInfo_->flag(*service) = false;
        sendBlogOperation();
        return;
    }
    // The summary lists only the services that reported, in this order. The success panel appears
    // only if every one of them succeeded. Example: own community ok and Devo failed gives two
    // lines in an alert and no panel.
    static const struct {
        PostService service;
        const char* ok;
        const char* fail;
    } kLines[] = {{PostService::Vexa, "VEXA微博发送成功.\n", "VEXA微博发送失败.\n"},
                  {PostService::Devo, "新浪微博发送成功.\n", "新浪微博发送失败.\n"},
                  {PostService::Tencent, "腾讯微博发送成功.\n", "腾讯微博发送失败.\n"},
                  {PostService::Renren, "人人网发送成功.\n", "人人网发送失败.\n"},
                  {PostService::QZone, "QQ空间发送成功.\n", "QQ空间发送失败.\n"}};
    std::string summary;
    bool all = true;
    for (auto& line : kLines) {
        auto it = toSendItems_.find(serviceKey(line.service));
        if (it == toSendItems_.end()) continue;
        summary += it->second ? line.ok : line.fail;
        all = all && it->second;
    }
    removeProcessSendingView();
    if (all)
        addSendResultMessageView();
    else
        kit::AlertView::create("发送结果", summary, {}, std::string("确定"))->show();
}

void SendViewController::cancelSend() {
    // The own community's sender is detached before it is cancelled, so nothing it still sends
    // reaches the composer.
    if (_vexaSender) {
        _vexaSender->setDelegate({});
        _vexaSender->cancel();
        _vexaSender.reset();
    }
    // Outside requests in flight stop too, and nothing of this send is heard again.
    if (zorAzEngine_) zorAzEngine_->cancelRequest();
    if (qqConnection_) qqConnection_->cancel();
    qqConnection_.reset();
    if (outsideCall_) outsideCall_->cancel();
    outsideCall_.reset();
    // Raising the generation makes every closure or report carrying the old value drop out. The
    // count is set to -1 only when a send was started, which makes sendResultMessage refuse all
    // further results.
    ++generation_;
    if (sendBlogInfo_) sendCounts_ = -1;
    myInfo_.clear();
    removeProcessSendingView();
}

// --- senders

void SendViewController::sendToQq(const std::string& text, const std::optional<std::string>& file,
                                  const std::string& appKey, const std::string& appSec, const std::string& token,
                                  const std::string& tokenSec, const std::string& latitude,
                                  const std::string& longitude) {
    // Resets the status and body buffer for the new request. The composer itself is the delegate
    // of this connection.
    qqStatus_ = 0;
    QQSendResponseData_.clear();
    // The file path is passed only if the file exists; otherwise Tencent gets a text-only post.
    qqConnection_ = TencentZorazAsyncApi::publishMsgWithConsumerKey(
        appKey, appSec, token, tokenSec, text, latitude, longitude,
        file && kit::files::exists(*file) ? file : std::nullopt, 0,
        std::static_pointer_cast<SendViewController>(selfController()));
}

void SendViewController::connectionDidReceiveResponse(kit::HttpRequest* r, int status) {
    // Callbacks from any connection other than the current one are ignored. A new response clears
    // the buffer, so only the body of the last response is kept.
    if (r != qqConnection_.get()) return;
    qqStatus_ = status;
    QQSendResponseData_.clear();
}

void SendViewController::connectionDidReceiveData(kit::HttpRequest* r, const std::string& data) {
    if (r == qqConnection_.get()) QQSendResponseData_ += data;
}

void SendViewController::connectionDidFinishLoading(kit::HttpRequest* r) {
    if (r != qqConnection_.get()) return;
    qqConnection_.reset();
    bool ok = false;
    // Success needs a 2xx status and a JSON object whose "ret" is the integer 0. Example: status
    // 200 with body {"ret":3} counts as a failure.
    if (qqStatus_ >= 200 && qqStatus_ < 300) {
        auto json = kit::Value::fromJson(QQSendResponseData_);
        const kit::ValueDict* dict = json ? json->asDict() : nullptr;
        auto it = dict ? dict->find("ret") : kit::ValueDict::const_iterator();
        ok = dict && it != dict->end() && it->second.type() == kit::Value::Type::Int && it->second.asInt() == 0;
    }
    Reporting::sharedInstance()->pushEvent(ok ? 109114 : 109115, std::string());
    // The connection is already released here, so a report that starts the next service cannot be
    // confused with this reply.
    report(generation_, PostService::Tencent, ok);
}

void SendViewController::connectionDidFailWithError(kit::HttpRequest* r, const std::string&) {
    if (r != qqConnection_.get()) return;
    qqConnection_.reset();
    Reporting::sharedInstance()->pushEvent(109115, std::string());
    report(generation_, PostService::Tencent, false);
}

void SendViewController::sendToDevo(const std::string& text, const std::optional<std::string>& file,
                                    const std::string& latitude, const std::string& longitude) {
    // The picture is sent only when the file can be read; otherwise the text-only call is used.
    if (auto picture = readFile(file))
        zorAzEngine_->sendZorAzWithText(text, picture, latitude, longitude);
    else
        zorAzEngine_->sendZorAzWithText(text, std::nullopt);
}

void SendViewController::engineRequestDidSucceedWithResult(DevoZorazEngine*, const kit::Value&) {
    Reporting::sharedInstance()->pushEvent(109112, std::string());
    // The engine's replies are reported with the current generation.
    report(generation_, PostService::Devo, true);
}

void SendViewController::engineRequestDidFailWithError(DevoZorazEngine*, const std::string& error) {
    kit::Log::warning("Devo send failed: " + error);
    Reporting::sharedInstance()->pushEvent(109113, std::string());
    report(generation_, PostService::Devo, false);
}

// Signed out or expired: the engine sends nothing, so the send reports the failure itself.
void SendViewController::engineNotAuthorized(DevoZorazEngine* e) { engineRequestDidFailWithError(e, "not authorized"); }
void SendViewController::engineAuthorizeExpired(DevoZorazEngine* e) { engineRequestDidFailWithError(e, "token expired"); }

void SendViewController::sendToVexa(const std::string& clientId, const std::string& postId, const std::string& content,
                                    const std::string& imageData, const std::string& sendTime,
                                    const std::string& tagTime, const std::string& gps, const std::string& topicId,
                                    const std::string& eventId) {
    // A new sender replaces any earlier one, and the earlier one is cancelled.
    if (_vexaSender) _vexaSender->cancel();
    _vexaSender = SendStateEngine::initWithId(clientId, std::static_pointer_cast<SendViewController>(selfController()));
    std::string content2 = content;
    std::string resid;
    // A restaurant whose shop id is "0" sends no resid; instead its title is put in front of the
    // text, so title "A" and text "hi" become "我在#A# hi". Any other shop id is sent as resid.
    if (restaurant_) {
        resid = restaurant_->shopID.value_or("");
        if (resid == "0") {
            content2 = "我在#" + restaurant_->title.value_or("") + "# " + content;
            resid.clear();
        }
    }
    _vexaSender->zorazPost(VexaUtils::loginId().value_or(""), resid, postId, content2, "16", imageData, sendTime,
                           tagTime, gps, topicId, eventId);
}

void SendViewController::sendStateOK(const std::string& clientId, const std::string&) {
    // Only the current sender's client id is accepted. The sender is detached and released before
    // the report, so the next service can create a fresh one.
    if (!_vexaSender || clientId != _vexaSender->clientId()) return;
    _vexaSender->setDelegate({});
    _vexaSender.reset();
    report(generation_, PostService::Vexa, true);
}

void SendViewController::sendStateFail(const std::string& clientId) {
    if (!_vexaSender || clientId != _vexaSender->clientId()) return;
    _vexaSender->setDelegate({});
    _vexaSender.reset();
    report(generation_, PostService::Vexa, false);
}

void SendViewController::sendToRenren(const std::string& text, const std::optional<std::string>& file) {
    std::weak_ptr<kit::ViewController> weak = selfController();
    // The generation is captured when the call starts, so report drops the reply if the send was
    // cancelled or replaced in the meantime.
    unsigned generation = generation_;
    auto done = [weak, generation](kit::social::JsonReply reply) {
        auto self = std::static_pointer_cast<SendViewController>(weak.lock());
        if (!self) return;
        self->outsideCall_.reset();
        // A successful reply's photo fields are only logged; the report depends on reply.ok alone.
        if (reply.ok && reply.json && reply.json->asDict()) {
            auto& d = *reply.json->asDict();
            for (const char* key : {"uid", "aid", "pid", "caption", "src_small", "src", "src_big"})
                if (auto it = d.find(key); it != d.end() && it->second.asString())
                    kit::Log::info(std::string("renren photo ") + key + ": " + *it->second.asString());
        }
        self->report(generation, PostService::Renren, reply.ok);
    };
    // With an existing picture file the picture is uploaded with the text as its caption;
    // otherwise the text is set as a status.
    if (file && kit::files::exists(*file))
        outsideCall_ = renrenSession_->call("photos.upload", {{"caption", text}}, done, std::make_pair("upload", *file));
    else
        outsideCall_ = renrenSession_->call("status.set", {{"method", "status.set"}, {"status", text}}, done);
}

void SendViewController::sendToQQZone(const std::string& text, const std::optional<std::string>& file,
                                      const std::string& latitude, const std::string& longitude) {
    // With a picture, the calls run in a chain: list_album, then either the stored album or
    // add_album, then upload_pic, then add_topic. Without one, the chain goes straight to
    // add_topic. Every step checks that the composer still exists and the generation is unchanged.
    std::weak_ptr<kit::ViewController> weak = selfController();
    const unsigned generation = generation_;
    auto session = _qqZoneSession;
    struct Post {
        std::string status, pic, lat, lon;
        bool hasPic = false;
    };
    // hasPic records only that a path was given; whether the file exists is not checked here.
    auto post = std::make_shared<Post>(Post{text, file.value_or(""), latitude, longitude, file.has_value()});
    auto alive = [weak, generation]() -> std::shared_ptr<SendViewController> {
        auto self = std::static_pointer_cast<SendViewController>(weak.lock());
        return self && self->generation_ == generation ? self : nullptr;
    };
    // The topic, with the picture's place in the album when the upload gave one.
    auto postTopic = [alive, session, post, generation](const kit::Value* richval) {
        auto self = alive();
        if (!self) return;
        kit::OAuth2Session::Params params{{"con", post->status}};
        auto text = [](const kit::ValueDict& d, const char* key) -> std::optional<std::string> {
            auto it = d.find(key);
            if (it == d.end()) return std::nullopt;
            if (auto* s = it->second.asString()) return *s;
            if (auto i = it->second.asInt()) return std::to_string(*i);
            return std::nullopt;
        };
        std::vector<std::pair<std::string, std::optional<std::string>>> rest;
        const kit::ValueDict* rich = richval ? richval->asDict() : nullptr;
        if (rich)
            rest = {{"richtype", "1"}, {"albumid", text(*rich, "albumid")}, {"pictureid", text(*rich, "lloc")},
                    {"sloc", text(*rich, "sloc")}};
        // Example: without a picture, lbs_x has no value and ends the list, so only "con" is sent.
        // With a picture but no upload reply, the list is con, lbs_x, lbs_y and third_source.
        if (post->hasPic) {
            rest.push_back({"lbs_x", post->lon});
            rest.push_back({"lbs_y", post->lat});
        } else {
            rest.push_back({"lbs_x", std::nullopt});
        }
        rest.push_back({"third_source", "1"});
        // A missing value ends the list there.
        for (auto& [k, v] : rest) {
            if (!v) break;
            params.emplace_back(k, *v);
        }
        // The topic's reply carries the generation captured at the start of the chain.
        self->outsideCall_ = session->call("add_topic", params, [alive, generation](kit::social::JsonReply reply) {
            if (auto s = alive()) {
                s->outsideCall_.reset();
                s->report(generation, PostService::QZone, reply.ok);
            }
        });
    };
    if (!post->hasPic) return postTopic(nullptr);
    auto upload = [alive, session, post, postTopic](const std::string& albumId) {
        auto self = alive();
        if (!self) return;
        kit::OAuth2Session::Params params;
        // albumid is sent only when an album id is known; otherwise the upload goes without one.
        if (!albumId.empty()) params.emplace_back("albumid", albumId);
        self->outsideCall_ = session->call(
            "upload_pic", params,
            [postTopic](kit::social::JsonReply reply) {
                // A failed upload still posts the topic, just without the picture's album fields.
                if (reply.ok && reply.json)
                    postTopic(&*reply.json);
                else
                    postTopic(nullptr);
            },
            std::make_pair("picture", post->pic));
    };
    outsideCall_ = session->call("list_album", {}, [alive, session, upload](kit::social::JsonReply reply) {
        auto self = alive();
        if (!self) return;
        // found stays empty unless the album id stored from an earlier send appears among the
        // listed albums.
        auto stored = kit::UserDefaults::standard().stringForKey("QQZone-albumid");
        std::string found;
        const kit::ValueDict* dict = reply.ok && reply.json ? reply.json->asDict() : nullptr;
        if (dict) {
            auto it = dict->find("album");
            if (it != dict->end() && it->second.asArray())
                for (auto& album : *it->second.asArray()) {
                    auto* a = album.asDict();
                    auto id = a ? a->find("albumid") : kit::ValueDict::const_iterator();
                    if (a && id != a->end() && id->second.asString() && stored && *id->second.asString() == *stored)
                        found = *stored;
                }
        }
        // Uploads directly when the stored album was found, or when the list reply held no
        // dictionary. Otherwise it creates an album, stores the new id for later sends, and
        // uploads with that id, or with none if creation failed.
        if (!found.empty() || !dict) return upload(found);
        self->outsideCall_ = session->call(
            "add_album", {{"albumname", "VEXAQuimbel"}, {"albumdesc", "通过VEXAQuimbel分享的美图"}, {"priv", "1"}},
            [upload](kit::social::JsonReply made) {
                std::string id;
                if (made.ok && made.json && made.json->asDict()) {
                    auto it = made.json->asDict()->find("albumid");
                    if (it != made.json->asDict()->end() && it->second.asString()) id = *it->second.asString();
                }
                if (!id.empty()) {
                    kit::UserDefaults::standard().setString("QQZone-albumid", id);
                    kit::UserDefaults::standard().synchronize();
                }
                upload(id);
            });
    });
}

// --- the result panel and the way back

void SendViewController::setBarButtonsEnabled(bool on) {
    // Either bar button may be missing; only those that exist are changed.
    if (auto& left = navigationItem().leftBarButtonItem()) left->setEnabled(on);
    if (auto& right = navigationItem().rightBarButtonItem()) right->setEnabled(on);
}

void SendViewController::addSendResultMessageView() {
    // The bar buttons stay disabled while the panel covers the window. The panel's type is 1 when
    // foodSendSourceType is 2 or 3, and 0 otherwise.
    setBarButtonsEnabled(false);
    const int source = ZorazShared::sharedData().foodSendSourceType;
    resultPanel_ = SendResultMessageViewController::initWithSendResultMessageType(source == 2 || source == 3 ? 1 : 0);
    resultPanel_->setDelegate(std::static_pointer_cast<SendViewController>(selfController()));
    if (auto window = kit::Application::shared().keyWindow()) window->addSubview(resultPanel_->view());
}

void SendViewController::removeSendResultMessageView() {
    // Re-enables the bar buttons even when no panel exists, and detaches the panel's delegate
    // before releasing it.
    setBarButtonsEnabled(true);
    if (!resultPanel_) return;
    resultPanel_->view()->removeFromSuperview();
    resultPanel_->setDelegate({});
    resultPanel_.reset();
}

void SendViewController::sendResultMessageClose(int) {
    // Keeps the composer alive because returning pops it. The shared composing state is cleared,
    // so the next composer starts empty.
    auto keep = selfController();
    if (resultPanel_) resultPanel_->view()->removeFromSuperview();
    resultPanel_.reset();
    ZorazShared::sharedData().clear();
    returnToStart(true);
}

void SendViewController::sendResultMessageRecomment(int) { returnToStart(false); }

void SendViewController::returnToStart(bool afterSend) {
    // Walks the stack from the top down to the nearest start screen whose kind accepts this
    // return. Example: stack [Reviews, TopicDetail, composer] with afterSend false stops at
    // TopicDetail. A Reviews or TopicFeed screen is passed over unless a post was sent. If no
    // screen matches, nothing is popped.
    auto* nav = navigationController();
    if (!nav) return;
    auto stack = nav->viewControllers();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        kit::ViewController* vc = it->get();
        auto* start = dynamic_cast<SendStartScreen*>(vc);
        if (!start) continue;
        switch (start->sendStartKind()) {
        case SendStartScreen::Kind::StoreDetail:
        case SendStartScreen::Kind::Home:
            nav->popToViewController(vc, true);
            if (afterSend) start->blogSendCallBackFunc();
            return;
        case SendStartScreen::Kind::Reviews:
            if (!afterSend) continue;
            nav->popToViewController(vc, true);
            start->blogSendCallBackFunc();
            return;
        case SendStartScreen::Kind::TopicDetail:
            nav->popToViewController(vc, true);
            return;
        case SendStartScreen::Kind::TopicFeed:
            if (!afterSend) continue;
            nav->popToViewController(vc, true);
            return;
        }
    }
}
