// Feed replies from outside bytes: the restaurant reader and every catalogue reader give the
// same records and the same failure whether a reply comes whole or in any chunks.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/restaurant/model/CityXMLParser.h"
#include "Classes/restaurant/model/CurrentCityXMLParser.h"
#include "Classes/restaurant/model/DistrictXMLParser.h"
#include "Classes/restaurant/model/HotAreaXMLParser.h"
#include "Classes/restaurant/model/RestaurantAbstractXMLParser.h"
#include "kit/foundation/Value.h"
#include "tests/fuzz/FuzzTargets.h"

namespace razoz::fuzz {

namespace {

// Everything one read of the restaurant feed gives; the defaulted == compares all three fields, so
// a chunked read must match records, total and failure alike.
struct RestaurantOutcome {
    std::vector<kit::Value> records;  // each record's archived form
    std::optional<std::string> total;
    bool failed = false;
    bool operator==(const RestaurantOutcome&) const = default;
};

// Feeds each chunk in order, then ends the stream; total and failure are taken only after end().
RestaurantOutcome readRestaurants(const Chunks& chunks) {
    RestaurantOutcome out;
    RestaurantFeedStream stream({[&](RestaurantPtr r) { out.records.push_back(r->encodeWithCoder()); }, {}});
    for (auto chunk : chunks) stream.feed(chunk);
    stream.end();
    out.total = stream.total();
    out.failed = stream.failed();
    return out;
}

// Flattened three values an entry, so two entries give six optionals and a difference in count or
// order shows as inequality.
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
    // Built once per process and reused for every input.
    static const std::vector<std::shared_ptr<CatalogueXMLParser>> readers{
        CityXMLParser::create(), DistrictXMLParser::create(), HotAreaXMLParser::create(),
        CurrentCityXMLParser::create()};
    return readers;
}

}  // namespace

int feedReaders(const uint8_t* data, size_t size) {
    quietLog();
    quietXml();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first plan is the reference read; every other plan must give the same outcome as it.
    const auto plans = chunkings(bytes);

    const RestaurantOutcome whole = readRestaurants(plans.front());
    for (size_t i = 1; i < plans.size(); ++i)
        check(readRestaurants(plans[i]) == whole, "the restaurant feed reads the same in chunks as whole");

    // Every catalogue reader gets the same bytes, whatever they are, and only agreement between
    // chunkings is checked.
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
// Defined only when RAZOZ_FUZZ_ENTRY is set; otherwise feedReaders is reached only by name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return razoz::fuzz::feedReaders(data, size); }
#endif
