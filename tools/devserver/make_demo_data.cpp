// Build step: makes DIR/demo.json and DIR/feed.json, the demo data of razoz-devserver.
//   razoz-devserver-data --sql resources/sql/food.sql --words resources/devserver/words.json --out DIR
#include <cstdio>
#include <string>

#include "kit/foundation/Files.h"
#include "tools/devserver/DemoGenerator.h"
#include "tools/devserver/FeedService.h"

// Arguments come in flag-value pairs; a pair with an unknown flag is skipped without complaint,
// and a repeated flag keeps its last value.
int main(int argc, char** argv) {
    std::string sql, words, out;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--sql") sql = argv[i + 1];
        else if (a == "--words") words = argv[i + 1];
        else if (a == "--out") out = argv[i + 1];
    }
    // An even argc means the last flag has no value (for example `--sql a --words b --out` gives
    // argc 6), so usage is printed even when every path was already set by earlier pairs.
    if (sql.empty() || words.empty() || out.empty() || argc % 2 == 0) {
        std::fprintf(stderr, "usage: razoz-devserver-data --sql FILE --words FILE --out DIR\n");
        return 64;
    }
    auto sqlText = kit::files::read(sql);
    auto wordsText = kit::files::read(words);
    if (!sqlText || !wordsText) {
        // Names the first file that could not be read; when both fail, only the SQL path is
        // reported.
        std::fprintf(stderr, "razoz-devserver-data: cannot read %s\n", (!sqlText ? sql : words).c_str());
        return 1;
    }
    std::string error;
    auto data = razoz::devserver::generateDemoData(*sqlText, *wordsText, &error);
    // Saving runs only once generation succeeded; either failure leaves its message in `error`.
    if (!data || !razoz::devserver::saveDemoData(*data, out, &error)) {
        std::fprintf(stderr, "razoz-devserver-data: %s\n", error.c_str());
        return 1;
    }
    // The community's demo posts about those restaurants: DIR/feed.json.
    const auto feed = razoz::devserver::generateDemoFeed(*data);
    // demo.json is already on disk here, so a failure to save the feed leaves that file in place
    // without a feed.json beside it.
    if (!razoz::devserver::saveDemoFeed(feed, out, &error)) {
        std::fprintf(stderr, "razoz-devserver-data: %s\n", error.c_str());
        return 1;
    }
    std::printf("razoz-devserver-data: %zu restaurants in %zu cities\n", data->restaurants.size(), data->cities.size());
    return 0;
}
