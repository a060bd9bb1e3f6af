#pragma once
// A feed reader's delegate for tests: writes every report down as a short line, in order, and
// keeps the delivered items of the listed record types as Entry.
#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/restaurant/model/LibXMLParser.h"
#include "kit/foundation/RunLoop.h"
#include "tests/support/TimeScale.h"

template <typename Entry, typename... Records>
struct FeedRecorder : LibXMLParserDelegate {
    std::vector<std::string> events;
    std::vector<Entry> entries;
    bool ended = false;
    // Runs after each batch is written down.
    std::function<void(LibXMLParser*)> onBatch;

    void parserDidParseItems(LibXMLParser* p, const std::vector<std::any>& items) override {
        const size_t before = entries.size();
        for (const auto& item : items) (keep<Records>(item), ...);
        events.push_back("items:" + std::to_string(entries.size() - before));
        if (onBatch) onBatch(p);
    }
    void parserDidParseTotal(LibXMLParser*, const std::optional<std::string>& total) override {
        events.push_back("total:" + total.value_or("-"));
    }
    void parserDidEndParsingData(LibXMLParser*) override {
        events.push_back("end");
        ended = true;
    }
    void parserDidFailWithError(LibXMLParser*, const LibXMLParserError& e) override {
        events.push_back(e.isDownload() ? "fail:download" : "fail:parse");
        ended = true;
    }

    // Turns the main loop until the end or a failure is heard.
    bool waitForEnd() {
        return kit::RunLoop::main().runUntil([&] { return ended; }, razoz::test::scaled(20));
    }

private:
    template <typename R>
    void keep(const std::any& item) {
        if (auto r = std::any_cast<std::shared_ptr<R>>(&item)) entries.push_back(*r);
    }
};
