#pragma once
// The base of the small catalogue feed readers (cities, districts, hot areas, the city of a
// position): streaming readers (StreamingFeedReader) whose entries are Location records; the
// delegate gets them in batches of six and then the end.
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/restaurant/model/Location.h"
#include "Classes/restaurant/model/StreamingFeedReader.h"

// What one feed looks like: the entry element, its field elements and the record fields they
// fill. Element names are compared exactly and only without a namespace prefix.
struct CatalogueFeedFormat {
    using Field = std::optional<std::string> Location::*;
    std::string entryElement;
    std::vector<std::pair<std::string, Field>> fields;
    std::function<LocationPtr()> makeEntry;
};

// The parsing half: bytes of a catalogue feed in, in any chunks, entries out in document
// order. Entries do not depend on where the chunks break.
class CatalogueFeedStream {
public:
    CatalogueFeedStream(const CatalogueFeedFormat& format, std::function<void(LocationPtr)> onEntry);
    ~CatalogueFeedStream();
    CatalogueFeedStream(const CatalogueFeedStream&) = delete;
    CatalogueFeedStream& operator=(const CatalogueFeedStream&) = delete;

    void feed(std::string_view bytes);
    // The reply gets no more bytes (its download failed): the entries in what arrived are
    // handed out now.
    void flush();
    // The document ends; a reply that failed anywhere (not well formed, bytes that do not
    // decode) has failed by now.
    void end();
    bool failed() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class CatalogueXMLParser : public StreamingFeedReader {
public:
    ~CatalogueXMLParser() override;

    const CatalogueFeedFormat& format() const { return format_; }

protected:
    explicit CatalogueXMLParser(CatalogueFeedFormat format);
    // The entry as the delegate receives it: a shared pointer of the reader's record type.
    virtual std::any deliverable(const LocationPtr& entry) const = 0;

private:
    std::unique_ptr<FeedEntryBuilder> makeBuilder() const override;

    const CatalogueFeedFormat format_;
};
using CatalogueXMLParserPtr = std::shared_ptr<CatalogueXMLParser>;

// A reader whose entries are records of type T (a kind of Location).
template <typename T>
class CatalogueReader : public CatalogueXMLParser {
protected:
    using CatalogueXMLParser::CatalogueXMLParser;
    std::any deliverable(const LocationPtr& entry) const override { return std::static_pointer_cast<T>(entry); }
    static LocationPtr makeRecord() { return std::make_shared<T>(); }
};
