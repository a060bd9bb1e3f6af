#pragma once
// The coupon list reader of the "food_iphone/" family and the reader of its send-by-SMS reply.
// Both stream their reply on a worker of their own and report on the main thread.
#include <memory>
#include <optional>
#include <string>

#include "Classes/restaurant/model/Restaurant.h"
#include "Classes/restaurant/model/StreamingFeedReader.h"

using DiscountPtr = std::shared_ptr<Discount>;

// A small coupon record some lists keep.
struct DiscountItem {
    std::string itemId, title, content, tImage;
};

// Hands the delegate DiscountPtr items in batches of six, then the total (absent when the
// reply had none) and the end. A failed download, a status other than 2xx or a reply that
// does not parse ends in parserDidFailWithError, after the coupons completed before it.
class DiscountXMLParser : public StreamingFeedReader {
public:
    struct Token {
        explicit Token() = default;
    };
    explicit DiscountXMLParser(Token);
    static std::shared_ptr<DiscountXMLParser> create();

    static const FeedRecordFormat<Discount>& discountFormat();
    static std::string listUrl(const std::string& restaurantId);

    // The page bounds are accepted for the callers' sake; the service sends the whole list.
    void getDiscounts(const std::string& restaurantId, unsigned pageFrom, unsigned pageTo);

protected:
    std::unique_ptr<FeedEntryBuilder> makeBuilder() const override;
    bool deliversEntriesBeforeFailure() const override { return true; }
};
using DiscountXMLParserPtr = std::shared_ptr<DiscountXMLParser>;

// Asks the service to text a coupon to a phone number. The delegate hears
// parserDidParseResult (the "result" text, absent when the reply had none) and then the end,
// or parserDidFailWithError for a failed download, a non-2xx status or a reply that does not
// parse.
class GetDiscountXMLParser : public StreamingFeedReader {
public:
    struct Token {
        explicit Token() = default;
    };
    explicit GetDiscountXMLParser(Token);
    static std::shared_ptr<GetDiscountXMLParser> create();

    // Each value escaped on its own, so neither can add to the query.
    static std::string sendUrl(const std::string& phone, const std::string& discountId);
    void getDiscount(const std::string& phone, const std::string& discountId);

    // The result of the last reply that ended.
    const std::optional<std::string>& result() const { return endedTotal(); }

    void parseEnded() override;

protected:
    std::unique_ptr<FeedEntryBuilder> makeBuilder() const override;
};
using GetDiscountXMLParserPtr = std::shared_ptr<GetDiscountXMLParser>;
