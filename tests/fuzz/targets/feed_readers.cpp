// Feed replies from outside bytes: the restaurant reader and every catalogue reader give the
// same records and the same failure whether a reply comes whole or in any chunks.
#include <libxml/xmlerror.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/restaurant/CityXMLParser.h"
#include "Classes/restaurant/CurrentCityXMLParser.h"
#include "Classes/restaurant/DistrictXMLParser.h"
#include "Classes/restaurant/HotAreaXMLParser.h"
#include "Classes/restaurant/RestaurantAbstractXMLParser.h"
#include "kit/foundation/Value.h"
#include "tests/fuzz/FuzzTargets.h"

namespace razoz::fuzz {

namespace {

using Chunks = std::vector<std::string_view>;

// Whole; a byte at a time (a few bytes for long inputs); pieces of 1-64 bytes drawn from
// the input's length, so a failing input always splits the same way.
std::vector<Chunks> chunkings(std::string_view bytes) {
    std::vector<Chunks> out{{bytes}};
    Chunks small, uneven;
    const size_t step = bytes.size() <= 1024 ? 1 : 7;
    for (size_t at = 0; at < bytes.size(); at += step) small.push_back(bytes.substr(at, step));
    uint32_t state = uint32_t(bytes.size()) * 2654435761u + 1;
    for (size_t at = 0; at < bytes.size();) {
        state = state * 1664525u + 1013904223u;
        const size_t n = 1 + (state >> 16) % 64;
        uneven.push_back(bytes.substr(at, n));
        at += n;
    }
    out.push_back(std::move(small));
    out.push_back(std::move(uneven));
    return out;
}

struct RestaurantOutcome {
    std::vector<kit::Value> records;  // each record's archived form
    std::optional<std::string> total;
    bool failed = false;
    bool operator==(const RestaurantOutcome&) const = default;
};

RestaurantOutcome readRestaurants(const Chunks& chunks) {
    RestaurantOutcome out;
    RestaurantFeedStream stream({[&](RestaurantPtr r) { out.records.push_back(r->encodeWithCoder()); }, {}});
    for (auto chunk : chunks) stream.feed(chunk);
    stream.end();
    out.total = stream.total();
    out.failed = stream.failed();
    return out;
}

struct CatalogueOutcome {
    std::vector<std::optional<std::string>> fields;  // key, name, next of each entry in turn
    bool failed = false;
    bool operator==(const CatalogueOutcome&) const = default;
};

CatalogueOutcome readCatalogue(const CatalogueFeedFormat& format, const Chunks& chunks) {
    CatalogueOutcome out;
    CatalogueFeedStream stream(format, [&](LocationPtr entry) {
        out.fields.insert(out.fields.end(), {entry->key, entry->name, entry->next});
    });
    for (auto chunk : chunks) stream.feed(chunk);
    stream.end();
    out.failed = stream.failed();
    return out;
}

// The formats of the catalogue readers, from the readers themselves.
const std::vector<std::shared_ptr<CatalogueXMLParser>>& catalogueReaders() {
    static const std::vector<std::shared_ptr<CatalogueXMLParser>> readers{
        CityXMLParser::create(), DistrictXMLParser::create(), HotAreaXMLParser::create(),
        CurrentCityXMLParser::create()};
    return readers;
}

void ignoreXmlMessage(void*, const char*, ...) {}

}  // namespace

int feedReaders(const uint8_t* data, size_t size) {
    quietLog();
    // libxml2 prints encoding errors to stderr besides reporting them; the readers hear of them.
    static const bool quietXml = [] {
        xmlSetGenericErrorFunc(nullptr, &ignoreXmlMessage);
        return true;
    }();
    (void)quietXml;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto plans = chunkings(bytes);

    const RestaurantOutcome whole = readRestaurants(plans.front());
    for (size_t i = 1; i < plans.size(); ++i)
        check(readRestaurants(plans[i]) == whole, "the restaurant feed reads the same in chunks as whole");

    for (const auto& reader : catalogueReaders()) {
        const CatalogueOutcome entries = readCatalogue(reader->format(), plans.front());
        for (size_t i = 1; i < plans.size(); ++i)
            check(readCatalogue(reader->format(), plans[i]) == entries,
                  "a catalogue feed reads the same in chunks as whole");
    }
    return 0;
}

}  // namespace razoz::fuzz

#ifdef RAZOZ_FUZZ_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return razoz::fuzz::feedReaders(data, size); }
#endif
