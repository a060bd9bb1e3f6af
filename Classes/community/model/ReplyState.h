#pragma once
// One reply to a post, as the reply list reads it and the local reply tables keep it, and the
// two streaming readers of the reply service: the reply list of a post and its reply count.
#include <memory>
#include <string>

#include "Classes/restaurant/model/StreamingFeedReader.h"

struct ReplyState {
    std::string replyId;   // "reply-id"
    std::string userId;    // "user-id"
    std::string nickName;  // "user-name"
    std::string comment;
    std::string date;      // "yyyy-MM-dd HH:mm:ss"
    std::string userIcon;  // "user-icon"; not kept in the tables
};
using ReplyStatePtr = std::shared_ptr<ReplyState>;

// Hands the delegate ReplyStatePtr items in batches of six, then the result, the total and the
// end. A failed download, a status other than 2xx or a reply that does not parse ends in
// parserDidFailWithError, after the replies completed before it.
class ReplyListXMLParser : public StreamingFeedReader {
public:
    static std::shared_ptr<ReplyListXMLParser> create();
    static const FeedRecordFormat<ReplyState>& replyFormat();

    // On the current network's API host. Values are escaped one by one.
    void getReplyList(const std::string& uid, const std::string& bid, unsigned from, unsigned count);
    void getHotImageReplyList(const std::string& uid, const std::string& bid, const std::string& type,
                              const std::string& imageId, unsigned from, unsigned count);

    static std::string replyListUrl(const std::string& uid, const std::string& bid, unsigned from, unsigned count);
    static std::string hotImageReplyListUrl(const std::string& uid, const std::string& bid, const std::string& type,
                                            const std::string& imageId, unsigned from, unsigned count);

    struct Token {
        explicit Token() = default;
    };
    explicit ReplyListXMLParser(Token);

protected:
    std::unique_ptr<FeedEntryBuilder> makeBuilder() const override;
    bool deliversEntriesBeforeFailure() const override { return true; }
};
using ReplyListXMLParserPtr = std::shared_ptr<ReplyListXMLParser>;

// The reply count of one post: the result, the total and the end; no items. It leaves the
// network activity indicator alone.
class ReplyNumXMLParser : public StreamingFeedReader {
public:
    static std::shared_ptr<ReplyNumXMLParser> create();

    // Always on the cellular API host.
    void getReplyNum(const std::string& uid, const std::string& bid);
    static std::string replyNumUrl(const std::string& uid, const std::string& bid);

    void downloadStarted() override {}
    void downloadEnded() override {}

    struct Token {
        explicit Token() = default;
    };
    explicit ReplyNumXMLParser(Token);

protected:
    std::unique_ptr<FeedEntryBuilder> makeBuilder() const override;
};
using ReplyNumXMLParserPtr = std::shared_ptr<ReplyNumXMLParser>;
