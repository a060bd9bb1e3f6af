/*
 * Two readers over the "food_iphone/" service. One lists a restaurant's coupons as Discount
 * records; the other asks for a coupon to be texted and reads back only the reply's "result". Both
 * take their feed shape at construction and hand StreamingFeedReader a fresh builder from
 * makeBuilder() for each reply.
 */
#include "Classes/restaurant/model/DiscountXMLParser.h"

#include "kit/net/UrlEncoding.h"

const FeedRecordFormat<Discount>& DiscountXMLParser::discountFormat() {
    using F = FeedRecordFormat<Discount>;
    // Built on first use and kept. Each field element is written into its Discount member, and
    // "total" is the element read as the feed's total.
    static const F format{"discount",
                          {{"discountid", F::assign(&Discount::discountID)},
                           {"restaurantid", F::assign(&Discount::restaurantID)},
                           {"restaurant", F::assign(&Discount::restaurant)},
                           {"title", F::assign(&Discount::title)},
                           {"content", F::assign(&Discount::content)},
                           {"usecard", F::assign(&Discount::usecard)},
                           {"usesms", F::assign(&Discount::usesms)},
                           {"pepsi", F::assign(&Discount::pepsi)}},
                          "total"};
    return format;
}

DiscountXMLParser::DiscountXMLParser(Token) : StreamingFeedReader(discountFormat().shape()) {}

std::shared_ptr<DiscountXMLParser> DiscountXMLParser::create() { return std::make_shared<DiscountXMLParser>(Token{}); }

std::unique_ptr<FeedEntryBuilder> DiscountXMLParser::makeBuilder() const {
    return std::make_unique<FeedRecordFormat<Discount>::Builder>(discountFormat());
}

std::string DiscountXMLParser::listUrl(const std::string& restaurantId) {
    return feedUrl("food_iphone/getDiscount.php?resid=" + kit::url::escapeValue(restaurantId));
}

// The page bounds are ignored; the URL carries only the restaurant id.
void DiscountXMLParser::getDiscounts(const std::string& restaurantId, unsigned, unsigned) {
    downloadAndParse(listUrl(restaurantId));
}

namespace {
// The send reply has no entries; its result is read as the feed's total.
class NoEntries : public FeedEntryBuilder {
public:
    void begin() override {}
    void field(size_t, std::string) override {}
    std::any finish() override { return {}; }
};
}  // namespace

// There is no entry element, so NoEntries never builds a record; "result" is read where a list
// reads its total.
GetDiscountXMLParser::GetDiscountXMLParser(Token) : StreamingFeedReader(FeedShape{"", {}, "result"}) {}

std::shared_ptr<GetDiscountXMLParser> GetDiscountXMLParser::create() {
    return std::make_shared<GetDiscountXMLParser>(Token{});
}

std::unique_ptr<FeedEntryBuilder> GetDiscountXMLParser::makeBuilder() const { return std::make_unique<NoEntries>(); }

std::string GetDiscountXMLParser::sendUrl(const std::string& phone, const std::string& discountId) {
    return feedUrl("food_iphone/sendDiscount.php?to=" + kit::url::escapeValue(phone) +
                   "&disid=" + kit::url::escapeValue(discountId));
}

void GetDiscountXMLParser::getDiscount(const std::string& phone, const std::string& discountId) {
    downloadAndParse(sendUrl(phone, discountId));
}

void GetDiscountXMLParser::parseEnded() {
    if (isCancelled()) return;
    // The reply holds no items, so any parsed items are dropped before reporting.
    parsedItems.clear();
    // The delegate is locked again for each call, so a delegate released after the result does not
    // hear the end.
    if (auto d = delegate.lock()) d->parserDidParseResult(this, endedTotal());
    if (auto d = delegate.lock()) d->parserDidEndParsingData(this);
}
