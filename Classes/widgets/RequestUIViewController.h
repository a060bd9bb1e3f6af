#pragma once
// Base screen of the list and profile screens that fetch from the community service. It owns
// the requests and queues it makes and cancels them, delegates cleared, when it goes; shows
// the no-network and request-failed alerts at most once each; and offers login or
// registration to a member who is not logged in.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/net/HttpRequest.h"
#include "kit/net/RequestQueue.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/ViewController.h"

class RequestUIViewController : public kit::ViewController, public kit::ActionSheetDelegate {
public:
    using RequestCallback = std::function<void(kit::HttpRequest&)>;
    using QueuePtr = std::shared_ptr<kit::RequestQueue>;

    static constexpr const char* kNoNetworkTitle = "您的网络好像出问题了!请检查网络!";
    static constexpr const char* kRequestFailedTitle = "网络请求失败!";
    static constexpr const char* kLoginSheetTitle = "请登录或注册";
    static constexpr int kLoginSheetTag = 1234;

    RequestUIViewController();
    ~RequestUIViewController() override;

    // A listed GET (or form POST) request, not started. Its end goes to requestFinished /
    // requestFailed of this screen while it lives and takes it off the list (a caller that
    // replaces the callbacks keeps it listed until the screen goes).
    kit::HttpRequestPtr createRequest(const std::string& url);
    kit::HttpRequestPtr createFormRequest(const std::string& url);
    // Unlisted and without callbacks: the queue it is added to owns it.
    kit::HttpRequestPtr createRequestForQueue(const std::string& url);
    // A listed queue, not started.
    QueuePtr createRequestQueue();

    // createRequest, then its callbacks (reaching this screen only while it lives), time-out
    // and user information.
    kit::HttpRequestPtr createRequest(const std::string& url, RequestCallback finish, RequestCallback fail,
                                      double timesOutSecond, kit::HttpRequest::UserInfo userInfo);
    kit::HttpRequestPtr createRequestForQueue(const std::string& url, double timesOutSecond,
                                              kit::HttpRequest::UserInfo userInfo);
    QueuePtr createRequestQueueWithMaxConcurrentOperationCount(int count, kit::HttpRequest::UserInfo userInfo,
                                                                RequestCallback requestFinish,
                                                                RequestCallback requestFail);

    // Clears the delegates of and cancels every listed request, and every operation of every
    // listed queue, then clears each queue's callbacks.
    void clearQueueAndRequest();

    // Only with no argument, and once per screen.
    void showAlertWithNoNetwork(const void* sender = nullptr);
    // Once per screen.
    void showAlertWhenFail();
    // True when the sheet was shown (nobody logged in).
    bool showActionSheetWhenNotLogin();
    // 0 presents the login screen, 1 the registration screen, modally in a new navigation
    // controller; anything else does nothing. Subclasses with sheets of their own override it.
    void actionSheetClickedButtonAtIndex(kit::ActionSheet* sheet, int index) override;

    // Ends of requests made by the one-argument creators.
    virtual void requestFinished(kit::HttpRequest& request) { (void)request; }
    virtual void requestFailed(kit::HttpRequest& request) { (void)request; }

    const std::vector<kit::HttpRequestPtr>& requestArray() const { return requestArray_; }
    void setRequestArray(std::vector<kit::HttpRequestPtr> requests) { requestArray_ = std::move(requests); }
    const std::vector<QueuePtr>& queueArray() const { return queueArray_; }
    void setQueueArray(std::vector<QueuePtr> queues) { queueArray_ = std::move(queues); }

protected:
    bool _showDone = false;      // the no-network alert was shown
    bool _failshowDone = false;  // the request-failed alert was shown

private:
    kit::HttpRequestPtr makeListed(const std::string& url, bool form);
    // Wraps a callback so that the request leaves the list and the callback runs only while
    // this screen lives.
    kit::HttpRequest::Callback ending(RequestCallback then);
    void dropRequest(const kit::HttpRequest* request);

    std::vector<kit::HttpRequestPtr> requestArray_;
    std::vector<QueuePtr> queueArray_;
};
