// The reply, topic and coupon feeds and their count and send-by-SMS replies from outside bytes:
// each stream gives the same records, total, result and failure whether a reply comes whole or
// in any chunks.
#include <any>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Classes/community/model/ReplyState.h"
#include "Classes/restaurant/model/DiscountXMLParser.h"
#include "Classes/restaurant/model/StreamingFeedReader.h"
#include "Classes/restaurant/model/Subject.h"
#include "tests/fuzz/FuzzTargets.h"

namespace razoz::fuzz {

namespace {

// Writes down what the stream asks of a builder: -1 begins an entry, -2 finishes one, any
// other number sets that field to the text beside it.
class RecordingBuilder : public FeedEntryBuilder {
public:
    std::vector<std::pair<long, std::string>> calls;
    void begin() override { calls.emplace_back(-1, std::string()); }
    void field(size_t index, std::string text) override { calls.emplace_back(long(index), std::move(text)); }
    std::any finish() override {
        calls.emplace_back(-2, std::string());
        return std::any(calls.size());
    }
};

struct Outcome {
    std::vector<std::pair<long, std::string>> calls;
    size_t entries = 0;
    std::optional<std::string> total, result;
    bool failed = false;
    bool operator==(const Outcome&) const = default;
};

Outcome read(const FeedShape& shape, const Chunks& chunks) {
    Outcome out;
    RecordingBuilder builder;
    FeedEntryStream stream(shape, builder, [&](std::any) { ++out.entries; });
    for (auto chunk : chunks) stream.feed(chunk);
    stream.end();
    out.calls = std::move(builder.calls);
    out.total = stream.total();
    out.result = stream.result();
    out.failed = stream.failed();
    return out;
}

// The shapes of the readers, from the readers themselves.
const std::vector<FeedShape>& shapes() {
    static const std::vector<FeedShape> all{
        ReplyListXMLParser::replyFormat().shape(), SubjectXMLParser::subjectFormat().shape(),
        DiscountXMLParser::discountFormat().shape(), ReplyNumXMLParser::create()->shape(),
        GetDiscountXMLParser::create()->shape()};
    return all;
}

}  // namespace

int recordFeeds(const uint8_t* data, size_t size) {
    quietLog();
    quietXml();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto plans = chunkings(bytes);
    for (const FeedShape& shape : shapes()) {
        const Outcome whole = read(shape, plans.front());
        size_t begun = 0, finished = 0;
        for (const auto& [kind, text] : whole.calls) {
            begun += kind == -1;
            finished += kind == -2;
            if (kind >= 0) check(size_t(kind) < shape.fieldElements.size(), "a field is one of the shape's");
        }
        check(finished == whole.entries && finished <= begun, "every finished entry reaches the listener once");
        for (size_t i = 1; i < plans.size(); ++i)
            check(read(shape, plans[i]) == whole, "a feed reads the same in chunks as whole");
    }
    return 0;
}

}  // namespace razoz::fuzz

#ifdef RAZOZ_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return razoz::fuzz::recordFeeds(data, size); }
#endif
