/*
 * Helpers for keyword suggestions and what happens after one is chosen. request builds and starts
 * the suggestion request. Pager keeps at most one such request, cancelling the previous one on
 * each start. merge folds a reply into the word list, moreCell supplies the paging row, and
 * openResultList pushes a shop list for the chosen word.
 */
#include "Classes/restaurant/SuggestionWords.h"

#include "Classes/base/NetworkUtils.h"
#include "Classes/restaurant/ShopListViewController.h"
#include "Classes/restaurant/model/SearchReplies.h"
#include "Classes/widgets/MoreTableCell.h"
#include "kit/foundation/Log.h"
#include "kit/ui/NavigationController.h"

namespace suggestion_words {

// Retries once on timeout. Only the completion callback is set, and the started request is
// returned so its owner can cancel it.
kit::HttpRequestPtr request(const std::string& city, const std::string& encodedKeyword, int from, int length,
                            double timeOutSeconds, std::function<void(kit::HttpRequest&)> done) {
    const std::string url =
        NetworkUtils::creatRequestUrl(SearchReplies::suggestionPath(city, encodedKeyword, from, length));
    kit::Log::debug("关键字搜索：" + url);
    auto req = kit::HttpRequest::create(url);
    req->setTimeOutSeconds(timeOutSeconds);
    req->setNumberOfTimesToRetryOnTimeout(1);
    req->setCompletionCallback(std::move(done));
    // A failed suggestion request changes nothing.
    req->startAsynchronous();
    return req;
}

void Pager::start(const std::string& city, const std::string& encodedKeyword, int from, int length,
                  double timeOutSeconds, std::function<void(kit::HttpRequest&)> done) {
    detach();
    // A start at a non-zero offset counts as paging, so the "more" cell can show its loading
    // state.
    loadingMore = from > 0;
    request_ = request(city, encodedKeyword, from, length, timeOutSeconds, std::move(done));
}

void Pager::detach() {
    // Cancels and forgets the outstanding request, leaving the pager idle.
    if (request_) request_->cancel();
    request_.reset();
    loadingMore = false;
}

// Returns false for an unusable reply or one with no restaurants, leaving words as they were.
// Titles replace the list unless appending, in which case they are added at the end. Any other
// result keeps the list and returns true.
bool merge(std::string_view reply, bool appending, std::vector<std::string>& words) {
    SuggestionReply read = SearchReplies::readSuggestions(reply);
    switch (read.status) {
        case SuggestionReply::Status::Unusable:
        case SuggestionReply::Status::NoRestaurants:
            return false;
        case SuggestionReply::Status::Titles:
            if (!appending) words.clear();
            words.insert(words.end(), read.titles.begin(), read.titles.end());
            break;
        case SuggestionReply::Status::OtherResult:
            break;
    }
    return true;
}

kit::TableViewCellPtr moreCell(kit::TableView& table, bool loadingMore) {
    auto more = std::dynamic_pointer_cast<MoreTableCell>(table.dequeueReusableCellWithIdentifier("more"));
    if (!more) more = std::make_shared<MoreTableCell>(kit::TableViewCellStyle::Default, "more");
    more->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    more->setLoadingMore(loadingMore);
    // While loading, the title is left as the cell sets it for its loading state.
    if (!loadingMore) more->title()->setText("显示更多");
    return more;
}

void openResultList(kit::NavigationController* nav, const std::string& city, const std::string& word,
                    int pageSize) {
    auto list = ShopListViewController::create();
    list->setComeFromSearchBar(true);
    list->setTitle(word);
    // The list is pushed before the search starts, and the search begins at offset 0 with one
    // page.
    if (nav) nav->pushViewController(list, true);
    list->search(city, word, "", "", "", "", 0, pageSize);
}

}  // namespace suggestion_words
