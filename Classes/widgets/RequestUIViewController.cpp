/*
 * Base screen that keeps every request and queue it creates in requestArray_ and queueArray_. The
 * destructor runs clearQueueAndRequest on both lists. Listed requests end through ending, which
 * first takes the request off the list and then runs the screen's handler, and only while the
 * screen still exists. Queue requests are not listed: their queue owns them, and the queue's
 * callbacks are guarded the same way. Two flags limit each network alert to one showing. The login
 * sheet delegates to this screen, which presents login or registration.
 */
#include "Classes/widgets/RequestUIViewController.h"

#include <algorithm>

#include "Classes/base/ScreenOpener.h"
#include "Classes/base/VexaUtils.h"
#include "kit/ui/NavigationController.h"

RequestUIViewController::RequestUIViewController() = default;

RequestUIViewController::~RequestUIViewController() {
    // The screen is going away, so nothing may still call into it.
    clearQueueAndRequest();
}

kit::HttpRequest::Callback RequestUIViewController::ending(RequestCallback then) {
    // Only a weak reference is captured: a pending request does not keep the screen alive, and an
    // ended request finds no screen once it is gone.
    std::weak_ptr<kit::Responder> weak = weak_from_this();
    return [weak, then = std::move(then)](kit::HttpRequest& request) {
        auto self = std::dynamic_pointer_cast<RequestUIViewController>(weak.lock());
        if (!self) return;
        // The request leaves the list before the handler runs, so the handler already sees
        // requestArray_ without it.
        self->dropRequest(&request);
        if (then) then(request);
    };
}

void RequestUIViewController::dropRequest(const kit::HttpRequest* request) {
    std::erase_if(requestArray_, [request](const kit::HttpRequestPtr& r) { return r.get() == request; });
}

kit::HttpRequestPtr RequestUIViewController::makeListed(const std::string& url, bool form) {
    auto request = kit::HttpRequest::create(url);
    if (form) request->setRequestMethod("POST");
    std::weak_ptr<kit::Responder> weak = weak_from_this();
    // Both ends go through ending to the virtual requestFinished or requestFailed, which
    // subclasses override.
    request->setCompletionCallback(ending([weak](kit::HttpRequest& r) {
        if (auto self = std::dynamic_pointer_cast<RequestUIViewController>(weak.lock())) self->requestFinished(r);
    }));
    request->setFailedCallback(ending([weak](kit::HttpRequest& r) {
        if (auto self = std::dynamic_pointer_cast<RequestUIViewController>(weak.lock())) self->requestFailed(r);
    }));
    if (requestArray_.capacity() == 0) requestArray_.reserve(1);
    // Listed, so that clearQueueAndRequest can cancel it.
    requestArray_.push_back(request);
    return request;
}

kit::HttpRequestPtr RequestUIViewController::createRequest(const std::string& url) {
    return makeListed(url, false);
}

kit::HttpRequestPtr RequestUIViewController::createFormRequest(const std::string& url) {
    return makeListed(url, true);
}

kit::HttpRequestPtr RequestUIViewController::createRequestForQueue(const std::string& url) {
    // Not listed and given no callbacks: this screen never cancels it directly, only through its
    // queue.
    return kit::HttpRequest::create(url);
}

RequestUIViewController::QueuePtr RequestUIViewController::createRequestQueue() {
    auto queue = kit::RequestQueue::create();
    if (queueArray_.capacity() == 0) queueArray_.reserve(1);
    // Queues stay listed until the screen goes. Their requests are cancelled through
    // queue->operations().
    queueArray_.push_back(queue);
    return queue;
}

kit::HttpRequestPtr RequestUIViewController::createRequest(const std::string& url, RequestCallback finish,
                                                           RequestCallback fail, double timesOutSecond,
                                                           kit::HttpRequest::UserInfo userInfo) {
    auto request = createRequest(url);
    // These replace the callbacks that makeListed set, yet still pass through ending, so the
    // request still leaves the list when it ends. A null finish or fail only drops the request.
    request->setCompletionCallback(ending(std::move(finish)));
    request->setFailedCallback(ending(std::move(fail)));
    request->setTimeOutSeconds(timesOutSecond);
    request->setUserInfo(std::move(userInfo));
    return request;
}

kit::HttpRequestPtr RequestUIViewController::createRequestForQueue(const std::string& url, double timesOutSecond,
                                                                   kit::HttpRequest::UserInfo userInfo) {
    auto request = createRequestForQueue(url);
    request->setTimeOutSeconds(timesOutSecond);
    request->setUserInfo(std::move(userInfo));
    return request;
}

RequestUIViewController::QueuePtr RequestUIViewController::createRequestQueueWithMaxConcurrentOperationCount(
    int count, kit::HttpRequest::UserInfo userInfo, RequestCallback requestFinish, RequestCallback requestFail) {
    auto queue = createRequestQueue();
    queue->setMaxConcurrentOperationCount(count);
    queue->setUserInfo(std::move(userInfo));
    // The queue holds these; they reach the screen only while it lives.
    std::weak_ptr<kit::Responder> weak = weak_from_this();
    auto guarded = [weak](RequestCallback cb) -> RequestCallback {
        // A null callback stays empty instead of becoming a wrapper that calls nothing.
        if (!cb) return {};
        return [weak, cb = std::move(cb)](kit::HttpRequest& r) {
            if (weak.lock()) cb(r);
        };
    };
    queue->setRequestDidFinishCallback(guarded(std::move(requestFinish)));
    queue->setRequestDidFailCallback(guarded(std::move(requestFail)));
    return queue;
}

void RequestUIViewController::clearQueueAndRequest() {
    for (const auto& request : requestArray_) {
        // Delegates are cleared before the cancel, so that a cancel reporting failure does not run
        // ending's list removal while this loop walks requestArray_. Neither list is emptied here.
        request->clearDelegates();
        request->cancel();
    }
    for (const auto& queue : queueArray_) {
        for (const auto& op : queue->operations()) {
            op->clearDelegates();
            op->cancel();
        }
        queue->clearDelegates();
    }
}

void RequestUIViewController::showAlertWithNoNetwork(const void* sender) {
    // Any non-null sender suppresses the alert. The flag is set only after the first showing.
    if (sender || _showDone) return;
    kit::AlertView::create(kNoNetworkTitle, "", {}, "确定")->show();
    _showDone = true;
}

void RequestUIViewController::showAlertWhenFail() {
    if (_failshowDone) return;
    kit::AlertView::create(kRequestFailedTitle, "", {}, "确定")->show();
    _failshowDone = true;
}

bool RequestUIViewController::showActionSheetWhenNotLogin() {
    if (VexaUtils::isLogin()) return false;
    // The sheet holds this screen only weakly as its delegate.
    std::weak_ptr<kit::ActionSheetDelegate> delegate =
        std::dynamic_pointer_cast<RequestUIViewController>(weak_from_this().lock());
    auto sheet = std::make_shared<kit::ActionSheet>(kLoginSheetTitle, delegate, "取消", std::nullopt,
                                                    std::vector<std::string>{"登录", "注册"});
    // The tag tells this sheet apart from a subclass's own sheets in an overriding click handler.
    sheet->setTag(kLoginSheetTag);
    sheet->showInView(view().get());
    return true;
}

void RequestUIViewController::actionSheetClickedButtonAtIndex(kit::ActionSheet* sheet, int index) {
    (void)sheet;
    kit::ViewControllerPtr screen;
    if (index == 0) screen = ScreenOpener::login();
    else if (index == 1) screen = ScreenOpener::registration();
    else return;
    auto* nav = navigationController();
    // Without a navigation controller nothing is presented.
    if (!nav) return;
    nav->presentViewController(kit::NavigationController::create(screen), true);
}
