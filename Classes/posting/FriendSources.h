#pragma once
// The four @-friend sources: the members the user follows in the own community, the Devo
// Zoraz friends, the Tencent Zoraz accounts the user listens to and the Renren friends. Each
// gathers its network's list, replaces the account's rows in the friend database on a worker
// and tells its listener. Every fetch ends in exactly one getFriendFinish or getFriendErr on
// the main loop; a bad reply or a failed import is tried again at most three times, waiting
// longer each time (by the clock). Each source is one instance made on first use and
// released after a finished import; the accessors and the listener calls are main-loop only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/posting/DBOper.h"
#include "Classes/posting/TencentZoraz.h"
#include "Classes/posting/model/DevoZorazEngine.h"

namespace kit {
class HttpRequest;
class RenrenSession;
class Timer;
}  // namespace kit

// The networks by index: 0 own community, 1 Devo Zoraz, 2 Tencent Zoraz, 3 Renren.
class GetFriendShip {
public:
    virtual ~GetFriendShip() = default;
    virtual void getFriendFinish(int network) = 0;
    virtual void getFriendErr(int network) = 0;
};

class FriendSource {
public:
    static constexpr int kMaxRetries = 3;
    static constexpr double kFirstRetrySeconds = 1;  // doubled for each further try

    virtual ~FriendSource();
    int network() const { return network_; }
    bool inProgress() const { return in_progress_; }
    int retries() const { return retries_; }

protected:
    FriendSource(int network, std::shared_ptr<GetFriendShip> listener)
        : network_(network), delegate_(std::move(listener)) {}
    // Runs `again` after the back-off, or ends the fetch in an error once the tries are used.
    void retryOrFail(std::function<void()> again);
    // Replaces the partner key's rows on a worker; a failed import counts as a bad reply.
    void importFriends(std::string partnerKey, std::vector<FriendEntry> friends, std::function<void()> again);
    void finish();
    void fail();
    // The instance slot of the concrete class is cleared here.
    virtual void releaseInstant() = 0;
    virtual std::shared_ptr<FriendSource> self() = 0;

    const int network_;
    std::shared_ptr<GetFriendShip> delegate_;  // held while the source lives
    bool in_progress_ = false;
    int retries_ = 0;
    std::shared_ptr<kit::Timer> retryTimer_;
};

class VexaFriendShip : public FriendSource, public std::enable_shared_from_this<VexaFriendShip> {
public:
    static constexpr const char* kPath = "DizeVude/get_user_follow.php";

    static std::shared_ptr<VexaFriendShip> shareInstant(std::shared_ptr<GetFriendShip> listener = nullptr);
    static void releaseInstance();
    ~VexaFriendShip() override;

    void getFriends(const std::string& uid);
    void reset();
    // The friends of a follow-list reply, at most "total" of them; nothing when it is not good.
    static std::optional<std::vector<FriendEntry>> parseFollowList(int status, const std::string& body);

private:
    explicit VexaFriendShip(std::shared_ptr<GetFriendShip> l) : FriendSource(0, std::move(l)) {}
    void send();
    void replied(int status, const std::string& body);
    void releaseInstant() override { releaseInstance(); }
    std::shared_ptr<FriendSource> self() override { return shared_from_this(); }

    std::string uid_;
    std::shared_ptr<kit::HttpRequest> vexa_request_;
};

class QQZorazFriendShip : public FriendSource,
                          public TencentConnectionDelegate,
                          public std::enable_shared_from_this<QQZorazFriendShip> {
public:
    static constexpr int kPageSize = 30;

    static std::shared_ptr<QQZorazFriendShip> shareInstant(std::shared_ptr<GetFriendShip> listener = nullptr,
                                                           const std::string& uid = {});
    static void releaseInstance();
    ~QQZorazFriendShip() override;

    // Later calls keep the first token and secret.
    void getFriends(const std::string& accessToken, const std::string& accessTokenSecret, int nReqNum, int nCursor);
    void getFriend_inter();
    void reset();
    int next_page() const { return next_page_; }

    void connectionDidReceiveResponse(kit::HttpRequest*, int status) override;
    void connectionDidReceiveData(kit::HttpRequest*, const std::string& data) override;
    void connectionDidFinishLoading(kit::HttpRequest*) override;
    void connectionDidFailWithError(kit::HttpRequest*, const std::string& error) override;

private:
    QQZorazFriendShip(std::shared_ptr<GetFriendShip> l, std::string uid)
        : FriendSource(2, std::move(l)), qqUid_(std::move(uid)) {}
    void request(int count, int cursor);
    void startImport();
    void releaseInstant() override { releaseInstance(); }
    std::shared_ptr<FriendSource> self() override { return shared_from_this(); }

    std::string qqUid_;
    std::optional<std::string> token_, token_sec_;
    std::shared_ptr<kit::HttpRequest> qq_connection_;
    int status_ = 0;
    std::string qq_responseData_;
    std::vector<kit::Value> qq_friends_;
    int next_page_ = 0;
};

class DevoZorazFriendShip : public FriendSource,
                            public DevoZorazEngineDelegate,
                            public std::enable_shared_from_this<DevoZorazFriendShip> {
public:
    static constexpr int kPageSize = 200;

    static std::shared_ptr<DevoZorazFriendShip> shareInstant(std::shared_ptr<GetFriendShip> listener = nullptr);
    static void releaseInstance();
    static std::string getZorazImgFolder() { return DBOper::getZorazImgFolder(); }
    ~DevoZorazFriendShip() override;

    void getDevoZorazFriends();
    void getNext_cursor(int cursor);
    void reset();

    void engineRequestDidSucceedWithResult(DevoZorazEngine*, const kit::Value& result) override;
    void engineRequestDidFailWithError(DevoZorazEngine*, const std::string& error) override;

private:
    explicit DevoZorazFriendShip(std::shared_ptr<GetFriendShip> l) : FriendSource(1, std::move(l)) {}
    void releaseInstant() override { releaseInstance(); }
    std::shared_ptr<FriendSource> self() override { return shared_from_this(); }

    std::shared_ptr<DevoZorazEngine> zorAzEngine_;
    int cur_cursor_ = 0;
    std::vector<kit::Value> devo_friends_;
};

class RenrenFriendShip : public FriendSource, public std::enable_shared_from_this<RenrenFriendShip> {
public:
    static std::shared_ptr<RenrenFriendShip> shareInstant(std::shared_ptr<GetFriendShip> listener = nullptr);
    static void releaseInstance();
    ~RenrenFriendShip() override;

    void getRenrenFriends(const std::string& page, const std::string& count);

private:
    explicit RenrenFriendShip(std::shared_ptr<GetFriendShip> l) : FriendSource(3, std::move(l)) {}
    void releaseInstant() override { releaseInstance(); }
    std::shared_ptr<FriendSource> self() override { return shared_from_this(); }

    std::shared_ptr<kit::RenrenSession> renren_;
    std::shared_ptr<kit::HttpRequest> call_;
    std::string page_, count_;
};
