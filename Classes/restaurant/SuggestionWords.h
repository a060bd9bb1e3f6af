#pragma once
// What the two search screens share about the words offered while the user types: the
// request for a page of suggestions, folding its reply into the shown words, the "more"
// row under them and the result list a chosen word opens.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/net/HttpRequest.h"
#include "kit/ui/TableView.h"

namespace kit {
class NavigationController;
}

namespace suggestion_words {

// Starts the request for one page of suggestions of the city; the caller keeps it to cancel it.
kit::HttpRequestPtr request(const std::string& city, const std::string& encodedKeyword, int from, int length,
                            double timeOutSeconds, std::function<void(kit::HttpRequest&)> done);

// The suggestion request of one screen, and whether it fetches a further page.
class Pager {
public:
    // Cancels the request under way and starts the one for this page; only a further page
    // appends to the words.
    void start(const std::string& city, const std::string& encodedKeyword, int from, int length,
               double timeOutSeconds, std::function<void(kit::HttpRequest&)> done);
    // Cancels the request under way: a page that will never arrive is no longer loading.
    void detach();

    bool loadingMore = false;

private:
    kit::HttpRequestPtr request_;
};

// Folds a reply into the words: a further page appends, a reply to new text replaces them,
// any other result leaves them. False when the reply ends the search (nothing usable, or no
// restaurant), with the words untouched.
bool merge(std::string_view reply, bool appending, std::vector<std::string>& words);

// The "显示更多" row, or its spinner while the next page loads.
kit::TableViewCellPtr moreCell(kit::TableView& table, bool loadingMore);

// Pushes the list of the city's restaurants matching the word.
void openResultList(kit::NavigationController* nav, const std::string& city, const std::string& word,
                    int pageSize);

}  // namespace suggestion_words
