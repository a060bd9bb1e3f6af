/*
 * Fetches a user's friend list from four networks and stores it in the friend database. Each
 * source class lives in its own static slot, sends its network's requests, collects the replies
 * (page by page where the network pages), turns them into FriendEntry rows and passes them to
 * FriendSource::importFriends. The shared base runs the import on a worker and ends the fetch
 * through finish or fail; both clear the progress flag and retry count, then call the listener. A
 * bad reply or a failed import goes through retryOrFail, which waits and then reruns a step the
 * source supplies. finish also empties the slot, so the next shareInstant builds a fresh instance.
 */
#include "Classes/posting/FriendSources.h"

#include <cctype>
#include <cmath>

#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/net/HttpRequest.h"
#include "kit/social/OAuth2Session.h"

namespace {

// Each source's one instance; main loop only.
template <typename T>
std::shared_ptr<T>& slot() {
    // There is one static per T, so each source class has its own slot. releaseInstance resets it,
    // and the next shareInstant builds a new object.
    static std::shared_ptr<T> instance;
    return instance;
}

// A JSON member as text: strings as they are, numbers in decimal.
std::string textOf(const kit::ValueDict& d, const char* key) {
    // A missing key, or a value that is neither a string nor an integer, gives empty text, which
    // callers treat as having no id.
    auto it = d.find(key);
    if (it == d.end()) return {};
    if (auto* s = it->second.asString()) return *s;
    if (auto i = it->second.asInt()) {
        // A double id keeps its integer value; anything else is not a usable id.
        if (auto dbl = it->second.asDouble(); dbl && *dbl != std::floor(*dbl)) return {};
        return std::to_string(*i);
    }
    return {};
}

const kit::ValueDict* dictAt(const kit::ValueDict& d, const char* key) {
    // Returns null when the key is missing or its value is not a dictionary.
    auto it = d.find(key);
    return it == d.end() ? nullptr : it->second.asDict();
}

}  // namespace

// ---- shared steps

FriendSource::~FriendSource() {
    // Invalidating the timer keeps a pending back-off from firing after the source is gone.
    if (retryTimer_) retryTimer_->invalidate();
}

void FriendSource::retryOrFail(std::function<void()> again) {
    // Tries are counted in retries_, which only finish and fail set back to zero. With kMaxRetries
    // at 3, the fourth bad outcome ends in fail.
    if (retries_ >= kMaxRetries) {
        kit::Log::warning("friend list of network " + std::to_string(network_) + ": giving up after " +
                          std::to_string(retries_) + " tries");
        fail();
        return;
    }
    // The wait doubles with each try. With kFirstRetrySeconds at 1, retries_ values 0, 1 and 2
    // give waits of 1, 2 and 4 seconds.
    const double wait = kFirstRetrySeconds * std::pow(2.0, retries_);
    ++retries_;
    // The timer holds only a weak reference, so a source released during the wait runs nothing.
    std::weak_ptr<FriendSource> weak = self();
    retryTimer_ = kit::Timer::scheduled(kit::seconds(wait), false, [weak, again](kit::Timer&) {
        if (weak.lock()) again();
    });
}

void FriendSource::importFriends(std::string partnerKey, std::vector<FriendEntry> friends, std::function<void()> again) {
    // keep is passed as the object the reply is handed to. The worker task captures the partner
    // key and the list by value.
    auto keep = self();
    kit::WorkerPool::shared().postTaskAndReply(
        keep, [partnerKey, friends] { return DBOper::import_friends(partnerKey, friends); },
        [again](FriendSource& source, int result) {
            // The import returns 0 on success. Any other value is handled like a bad reply, so
            // `again` reruns the source's fetch step after the back-off.
            if (result == 0)
                source.finish();
            else
                source.retryOrFail(again);
        });
}

void FriendSource::finish() {
    // This strong reference keeps the source alive, because releaseInstant empties the slot that
    // may be its last owner and the listener is still called after that.
    auto keep = self();
    in_progress_ = false;
    // Resetting the count lets the next fetch use all its tries.
    retries_ = 0;
    // A finished import lets the instance go: the next fetch starts afresh.
    releaseInstant();
    if (delegate_) delegate_->getFriendFinish(network_);
}

void FriendSource::fail() {
    // This is the same strong hold as in finish. fail leaves the instance in its slot, so a stored
    // uid, token or engine carries over to the next fetch.
    auto keep = self();
    in_progress_ = false;
    retries_ = 0;
    if (delegate_) delegate_->getFriendErr(network_);
}

// ---- own community

std::shared_ptr<VexaFriendShip> VexaFriendShip::shareInstant(std::shared_ptr<GetFriendShip> listener) {
    auto& s = slot<VexaFriendShip>();
    // The listener is used only on first creation; later calls return the existing instance with
    // its first listener.
    if (!s) s.reset(new VexaFriendShip(std::move(listener)));
    return s;
}

void VexaFriendShip::releaseInstance() { slot<VexaFriendShip>().reset(); }

VexaFriendShip::~VexaFriendShip() {
    // Cancelling keeps a reply from arriving after destruction.
    if (vexa_request_) vexa_request_->cancel();
}

void VexaFriendShip::reset() {
    // Clearing uid_ lets the next getFriends call take a new uid.
    in_progress_ = false;
    uid_.clear();
}

void VexaFriendShip::getFriends(const std::string& uid) {
    // A second call while a fetch runs is dropped, and the first uid given stays until reset.
    if (in_progress_) return;
    in_progress_ = true;
    if (uid_.empty()) uid_ = uid;
    send();
}

void VexaFriendShip::send() {
    // Delegates are cleared before cancelling so the old request's callbacks cannot reach this
    // source or overwrite vexa_request_.
    if (vexa_request_) {
        vexa_request_->clearDelegates();
        vexa_request_->cancel();
    }
    in_progress_ = true;
    auto request = kit::HttpRequest::create(
        NetworkUtils::creatRequestUrl(std::string(kPath) + "?uid=" + uid_ + "&s=0&l=10000"));
    request->setTimeOutSeconds(90);
    request->setShouldContinueWhenAppEntersBackground(true);
    // The callbacks hold a weak reference, so a request that outlives the source calls nothing.
    std::weak_ptr<VexaFriendShip> weak = shared_from_this();
    request->setCompletionCallback([weak](kit::HttpRequest& r) {
        if (auto self = weak.lock()) self->replied(r.responseStatusCode(), r.responseData());
    });
    request->setFailedCallback([weak](kit::HttpRequest& r) {
        auto self = weak.lock();
        if (!self) return;
        kit::Log::warning("follow list request failed: " + r.error().message);
        self->vexa_request_.reset();
        // A transport failure ends the fetch at once with no retry; only replies that fail to
        // parse are retried.
        self->fail();
    });
    vexa_request_ = request;
    request->startAsynchronous();
}

std::optional<std::vector<FriendEntry>> VexaFriendShip::parseFollowList(int status, const std::string& body) {
    // Any status other than 200, a body that is not XML, or a result whose first four characters
    // are not "0000" gives nullopt. A result of "0000" followed by more text still passes.
    if (status != 200) return std::nullopt;
    auto doc = ShellXml::parse(body);
    if (!doc) return std::nullopt;
    auto result = doc->firstText("//xml/result");
    if (!result || result->size() < 4) return std::nullopt;
    for (size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>((*result)[i])) != "0000"[i]) return std::nullopt;
    long long total = 0;
    // total caps the count. A missing or non-numeric total reads as 0 and yields an empty list; a
    // total of 2 with five user-id nodes yields two entries.
    if (auto t = doc->firstText("//xml/total")) total = std::atoll(t->c_str());
    auto ids = doc->select("//xml/user/user-id");
    auto names = doc->select("//xml/user/user-name");
    auto icons = doc->select("//xml/user/user-icon");
    std::vector<FriendEntry> friends;
    for (size_t i = 0; i < ids.size() && static_cast<long long>(i) < total; ++i) {
        // ids, names and icons are matched by position, so an id with no name or icon at the same
        // index is skipped.
        if (i >= names.size() || i >= icons.size()) continue;
        friends.push_back({ids[i].text, names[i].text, icons[i].text, std::nullopt});
    }
    return friends;
}

void VexaFriendShip::replied(int status, const std::string& body) {
    // in_progress_ is set back to true on both paths below. The back-off or import still belongs
    // to this fetch, so getFriends must keep ignoring calls until finish or fail.
    vexa_request_.reset();
    in_progress_ = false;
    // The retry step resends the same request with the stored uid_.
    auto again = [weak = std::weak_ptr<VexaFriendShip>(shared_from_this())] {
        if (auto self = weak.lock()) self->send();
    };
    auto friends = parseFollowList(status, body);
    if (!friends) {
        kit::Log::warning("follow list: a bad reply (status " + std::to_string(status) + ")");
        in_progress_ = true;
        retryOrFail(again);
        return;
    }
    in_progress_ = true;
    // Rows are stored under a partner key built from "VEXA" and the uid.
    importFriends(DBOper::partnerKey("VEXA", uid_), std::move(*friends), again);
}

// ---- Tencent Zoraz

std::shared_ptr<QQZorazFriendShip> QQZorazFriendShip::shareInstant(std::shared_ptr<GetFriendShip> listener,
                                                                   const std::string& uid) {
    auto& s = slot<QQZorazFriendShip>();
    if (!s) s.reset(new QQZorazFriendShip(std::move(listener), uid));
    return s;
}

void QQZorazFriendShip::releaseInstance() { slot<QQZorazFriendShip>().reset(); }

QQZorazFriendShip::~QQZorazFriendShip() {
    if (qq_connection_) qq_connection_->cancel();
}

void QQZorazFriendShip::reset() {
    // Paging restarts at cursor 0. Friends already collected are kept until getFriend_inter clears
    // them.
    next_page_ = 0;
    in_progress_ = false;
}

void QQZorazFriendShip::getFriends(const std::string& accessToken, const std::string& accessTokenSecret, int nReqNum,
                                   int nCursor) {
    kit::Log::info("qq get friend: " + std::to_string(nReqNum) + " " + std::to_string(nCursor));
    // The call is dropped while a fetch runs.
    if (in_progress_) return;
    // Only the first token and secret are stored. The fields are optionals, so an empty token
    // given first still counts as set.
    if (!token_) {
        token_ = accessToken;
        token_sec_ = accessTokenSecret;
    }
    request(nReqNum, nCursor);
}

void QQZorazFriendShip::getFriend_inter() {
    // Restarts from the first page with an empty list; the import retry uses this.
    qq_friends_.clear();
    request(kPageSize, 0);
}

void QQZorazFriendShip::request(int count, int cursor) {
    in_progress_ = true;
    // Only one connection is live. The delegate methods below ignore any other request by
    // comparing its pointer with qq_connection_.
    if (qq_connection_) qq_connection_->cancel();
    auto& s = kit::Settings::shared();
    status_ = 0;
    // The buffer and status start empty for each page.
    qq_responseData_.clear();
    qq_connection_ = TencentZorazAsyncApi::getFriendList(
        s.get(kit::Settings::kTencentConsumerKey), s.get(kit::Settings::kTencentConsumerSecret), token_.value_or(""),
        token_sec_.value_or(""), 1, count, cursor, std::weak_ptr<TencentConnectionDelegate>(shared_from_this()));
}

void QQZorazFriendShip::connectionDidReceiveResponse(kit::HttpRequest* r, int status) {
    if (r != qq_connection_.get()) return;
    status_ = status;
    // A new response starts the body over, so only data after the latest response is parsed.
    qq_responseData_.clear();
}

void QQZorazFriendShip::connectionDidReceiveData(kit::HttpRequest* r, const std::string& data) {
    if (r == qq_connection_.get()) qq_responseData_ += data;
}

void QQZorazFriendShip::connectionDidFailWithError(kit::HttpRequest* r, const std::string&) {
    if (r != qq_connection_.get()) return;
    qq_connection_.reset();
    kit::Log::warning("qq get friend ship fail");
    // A transport error ends the fetch without retry.
    fail();
}

void QQZorazFriendShip::connectionDidFinishLoading(kit::HttpRequest* r) {
    if (r != qq_connection_.get()) return;
    qq_connection_.reset();
    auto json = kit::Value::fromJson(qq_responseData_);
    const kit::ValueDict* top = json ? json->asDict() : nullptr;
    auto ret = top ? top->find("ret") : kit::ValueDict::const_iterator();
    std::weak_ptr<QQZorazFriendShip> weak = shared_from_this();
    // A reply that is not JSON, has no ret, or has a ret other than 0 asks for the same page again
    // after the back-off.
    if (!top || ret == top->end() || ret->second.asInt() != 0LL) {
        retryOrFail([weak] {
            if (auto self = weak.lock()) self->request(kPageSize, self->next_page_);
        });
        return;
    }
    const kit::ValueDict* data = dictAt(*top, "data");
    // A reply with no data dictionary ends paging and imports what has been collected.
    if (!data) return startImport();
    if (auto info = data->find("info"); info != data->end() && info->second.asArray())
        for (auto& item : *info->second.asArray()) qq_friends_.push_back(item);
    auto hasnext = data->find("hasnext");
    // A hasnext of 1 ends paging and starts the import; any other or missing value moves on to the
    // next page.
    if (hasnext != data->end() && hasnext->second.asInt() == 1LL) return startImport();
    // The cursor grows by kPageSize: 0, 30, 60 and so on.
    next_page_ += kPageSize;
    request(kPageSize, next_page_);
}

void QQZorazFriendShip::startImport() {
    std::vector<FriendEntry> friends;
    for (auto& item : qq_friends_) {
        const kit::ValueDict* d = item.asDict();
        if (!d) continue;
        // Each entry's name is stored as the id and nick as the display name. A non-empty head
        // gets "/50" appended; an empty one stays empty.
        const std::string head = textOf(*d, "head");
        friends.push_back({textOf(*d, "name"), textOf(*d, "nick"), head.empty() ? "" : head + "/50", std::nullopt});
    }
    std::weak_ptr<QQZorazFriendShip> weak = shared_from_this();
    // A failed import restarts the whole list from the first page rather than importing the same
    // list again.
    importFriends(DBOper::partnerKey("qq", qqUid_), std::move(friends), [weak] {
        if (auto self = weak.lock()) {
            self->reset();
            self->getFriend_inter();
        }
    });
}

// ---- Devo Zoraz

std::shared_ptr<DevoZorazFriendShip> DevoZorazFriendShip::shareInstant(std::shared_ptr<GetFriendShip> listener) {
    auto& s = slot<DevoZorazFriendShip>();
    if (!s) s.reset(new DevoZorazFriendShip(std::move(listener)));
    return s;
}

void DevoZorazFriendShip::releaseInstance() { slot<DevoZorazFriendShip>().reset(); }

DevoZorazFriendShip::~DevoZorazFriendShip() {
    // The engine may still answer, so it is cancelled and its delegate cleared to keep it from
    // calling into a destroyed source.
    if (zorAzEngine_) {
        zorAzEngine_->cancelRequest();
        zorAzEngine_->setDelegate({});
    }
}

void DevoZorazFriendShip::reset() {
    cur_cursor_ = 0;
    devo_friends_.clear();
}

void DevoZorazFriendShip::getDevoZorazFriends() {
    // The engine is made once and holds this source only weakly as its delegate.
    if (!zorAzEngine_) {
        zorAzEngine_ = DevoZorazEngine::create();
        zorAzEngine_->setDelegate(std::weak_ptr<DevoZorazEngineDelegate>(shared_from_this()));
    }
    // Every call, the retry step included, starts again from cursor 0 with an empty list.
    reset();
    if (!zorAzEngine_->isLoggedIn() || zorAzEngine_->isAuthorizeExpired()) {
        // No account to ask with: the fetch ends here, and the picker stops waiting.
        kit::Log::info("devo friends: no signed-in account");
        fail();
        return;
    }
    in_progress_ = true;
    zorAzEngine_->getFriendWithSource(zorAzEngine_->appKey(), kPageSize, 0);
}

// Asks for the next kPageSize entries from the cursor the last page returned.
void DevoZorazFriendShip::getNext_cursor(int cursor) {
    zorAzEngine_->getFriendWithSource(zorAzEngine_->appKey(), kPageSize, cursor);
}

void DevoZorazFriendShip::engineRequestDidSucceedWithResult(DevoZorazEngine*, const kit::Value& result) {
    std::weak_ptr<DevoZorazFriendShip> weak = shared_from_this();
    auto again = [weak] {
        if (auto self = weak.lock()) self->getDevoZorazFriends();
    };
    const kit::ValueDict* d = result.asDict();
    auto next = d ? d->find("next_cursor") : kit::ValueDict::const_iterator();
    // A page must carry an integer next_cursor. A page without one is retried from the start
    // through getDevoZorazFriends.
    if (!d || next == d->end() || !next->second.asInt()) {
        kit::Log::warning("devo friends: a page without next_cursor");
        retryOrFail(again);
        return;
    }
    cur_cursor_ = static_cast<int>(*next->second.asInt());
    if (auto users = d->find("users"); users != d->end() && users->second.asArray())
        for (auto& u : *users->second.asArray()) devo_friends_.push_back(u);
    // A positive cursor asks for the next page; 0 or a negative cursor ends paging and starts the
    // import. For example, cursors 200, 400 and then 0 fetch three pages.
    if (cur_cursor_ > 0) return getNext_cursor(cur_cursor_);
    std::vector<FriendEntry> friends;
    for (auto& u : devo_friends_) {
        const kit::ValueDict* user = u.asDict();
        if (!user) continue;
        // Users without an id are dropped.
        std::string id = textOf(*user, "id");
        if (id.empty()) continue;
        friends.push_back({id, textOf(*user, "screen_name"), textOf(*user, "profile_image_url"), std::nullopt});
    }
    // The partner key uses the engine's user id, or empty text when there is none.
    importFriends(DBOper::partnerKey("devo", zorAzEngine_->userID().value_or("")), std::move(friends), again);
}

// An engine error ends the fetch without retry.
void DevoZorazFriendShip::engineRequestDidFailWithError(DevoZorazEngine*, const std::string& error) {
    kit::Log::warning("devo friends requestDidFailWithError " + error);
    fail();
}

// ---- Renren

std::shared_ptr<RenrenFriendShip> RenrenFriendShip::shareInstant(std::shared_ptr<GetFriendShip> listener) {
    auto& s = slot<RenrenFriendShip>();
    if (!s) {
        s.reset(new RenrenFriendShip(std::move(listener)));
        // The session is created once, together with the instance, and every call reuses it.
        s->renren_ = kit::RenrenSession::create();
    }
    return s;
}

void RenrenFriendShip::releaseInstance() { slot<RenrenFriendShip>().reset(); }

RenrenFriendShip::~RenrenFriendShip() {
    if (call_) call_->cancel();
}

void RenrenFriendShip::getRenrenFriends(const std::string& page, const std::string& count) {
    // Page and count are stored so a failed import can repeat this same call.
    page_ = page;
    count_ = count;
    in_progress_ = true;
    std::weak_ptr<RenrenFriendShip> weak = shared_from_this();
    call_ = renren_->call("friends.getFriends", {{"page", page}, {"count", count}, {"fields", "name"}},
                          [weak](kit::social::JsonReply reply) {
                              auto self = weak.lock();
                              if (!self) return;
                              self->call_.reset();
                              const kit::ValueDict* d = reply.ok && reply.json ? reply.json->asDict() : nullptr;
                              auto list = d ? d->find("friends") : kit::ValueDict::const_iterator();
                              // A failed call, a reply that is not a dictionary, or a reply
                              // without a friends array ends the fetch without retry.
                              if (!d || list == d->end() || !list->second.asArray()) {
                                  self->fail();
                                  return;
                              }
                              std::vector<FriendEntry> friends;
                              for (auto& item : *list->second.asArray()) {
                                  const kit::ValueDict* f = item.asDict();
                                  // Entries without an id are skipped, and tinyurl becomes the
                                  // avatar.
                                  if (!f || textOf(*f, "id").empty()) continue;
                                  friends.push_back(
                                      {textOf(*f, "id"), textOf(*f, "name"), textOf(*f, "tinyurl"), std::nullopt});
                              }
                              // The owner id comes from user defaults, or empty text when unset,
                              // and forms the partner key.
                              const std::string owner = kit::UserDefaults::standard()
                                                            .stringForKey(kit::RenrenSession::kUserIdDefault)
                                                            .value_or("");
                              self->importFriends(DBOper::partnerKey("renren", owner), std::move(friends), [weak] {
                                  if (auto s = weak.lock()) s->getRenrenFriends(s->page_, s->count_);
                              });
                          });
}
