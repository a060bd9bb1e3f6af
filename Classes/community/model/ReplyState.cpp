/*
 * Builds the reply-list and reply-count requests and the record mapping they parse with. Each
 * reader logs its URL and hands it to downloadAndParse; parsing goes through the builder that
 * makeBuilder returns. ReplyListXMLParser maps each reply element's children onto ReplyState
 * through replyFormat. ReplyNumXMLParser reads only the total and result, with a builder that
 * keeps nothing.
 */
#include "Classes/community/model/ReplyState.h"

#include "Classes/base/NetworkUtils.h"
#include "kit/foundation/Log.h"
#include "kit/net/UrlEncoding.h"

namespace {
// Escapes one query value; the paging numbers bypass it because std::to_string gives only digits
// and a sign.
std::string esc(const std::string& v) { return kit::url::escapeValue(v); }

// The count reply has no entries: nothing is ever begun.
class NoEntries : public FeedEntryBuilder {
public:
    // All three methods do nothing, and finish returns an empty std::any.
    void begin() override {}
    void field(size_t, std::string) override {}
    std::any finish() override { return {}; }
};
}  // namespace

// The function-local static is built once and shared by the constructor's shape and every builder.
// Because of that, the element names they use cannot drift apart.
const FeedRecordFormat<ReplyState>& ReplyListXMLParser::replyFormat() {
    using F = FeedRecordFormat<ReplyState>;
    static const F format{"reply",
                          {{"reply-id", F::assign(&ReplyState::replyId)},
                           {"user-id", F::assign(&ReplyState::userId)},
                           {"user-icon", F::assign(&ReplyState::userIcon)},
                           {"user-name", F::assign(&ReplyState::nickName)},
                           {"comment", F::assign(&ReplyState::comment)},
                           {"date", F::assign(&ReplyState::date)}},
                          "total",
                          "result"};
    return format;
}

ReplyListXMLParser::ReplyListXMLParser(Token) : StreamingFeedReader(replyFormat().shape()) {}

// This is the only place the Token-taking constructor is reached through make_shared.
std::shared_ptr<ReplyListXMLParser> ReplyListXMLParser::create() {
    return std::make_shared<ReplyListXMLParser>(Token{});
}

// Each parse gets a fresh builder over the same shared format.
std::unique_ptr<FeedEntryBuilder> ReplyListXMLParser::makeBuilder() const {
    return std::make_unique<FeedRecordFormat<ReplyState>::Builder>(replyFormat());
}

// For example, from 20 and count 10 give "s=20&l=10" ahead of the escaped uid and bid.
std::string ReplyListXMLParser::replyListUrl(const std::string& uid, const std::string& bid, unsigned from,
                                             unsigned count) {
    return NetworkUtils::creatRequestUrl("DizeVude/reply_list.php?s=" + std::to_string(from) +
                                         "&l=" + std::to_string(count) + "&uid=" + esc(uid) + "&bid=" + esc(bid));
}

// Unlike the reply list, the paging values come last, after uid, btype, bid and imgid.
std::string ReplyListXMLParser::hotImageReplyListUrl(const std::string& uid, const std::string& bid,
                                                     const std::string& type, const std::string& imageId,
                                                     unsigned from, unsigned count) {
    return NetworkUtils::creatRequestUrl("DizeVude/get_hot_image_cmt.php?uid=" + esc(uid) + "&btype=" + esc(type) +
                                         "&bid=" + esc(bid) + "&imgid=" + esc(imageId) +
                                         "&s=" + std::to_string(from) + "&l=" + std::to_string(count));
}

void ReplyListXMLParser::getReplyList(const std::string& uid, const std::string& bid, unsigned from,
                                      unsigned count) {
    const std::string url = replyListUrl(uid, bid, from, count);
    kit::Log::debug(url);
    downloadAndParse(url);
}

void ReplyListXMLParser::getHotImageReplyList(const std::string& uid, const std::string& bid,
                                              const std::string& type, const std::string& imageId, unsigned from,
                                              unsigned count) {
    const std::string url = hotImageReplyListUrl(uid, bid, type, imageId, from, count);
    kit::Log::debug(url);
    downloadAndParse(url);
}

// There is no entry name and no fields, only the total and result names, the same pair the reply
// format uses.
ReplyNumXMLParser::ReplyNumXMLParser(Token) : StreamingFeedReader(FeedShape{"", {}, "total", "result"}) {}

std::shared_ptr<ReplyNumXMLParser> ReplyNumXMLParser::create() { return std::make_shared<ReplyNumXMLParser>(Token{}); }

std::unique_ptr<FeedEntryBuilder> ReplyNumXMLParser::makeBuilder() const { return std::make_unique<NoEntries>(); }

// This request is built with feedUrl, while the two reply-list URLs use
// NetworkUtils::creatRequestUrl.
std::string ReplyNumXMLParser::replyNumUrl(const std::string& uid, const std::string& bid) {
    return feedUrl("food_iphone/dizevude/get_reply_num.php?uid=" + esc(uid) + "&bid=" + esc(bid));
}

void ReplyNumXMLParser::getReplyNum(const std::string& uid, const std::string& bid) {
    const std::string url = replyNumUrl(uid, bid);
    kit::Log::debug(url);
    downloadAndParse(url);
}
