/*
 * Builds Location records from catalogue feed entries for two users: CatalogueFeedStream, which
 * hands each record to a callback, and CatalogueXMLParser, whose readers deliver records through
 * their subclass's deliverable(). Both derive the feed shape from the format with shapeOf and pair
 * it with a LocationBuilder. The stream then calls begin, field and finish once per entry.
 */
#include "Classes/restaurant/model/CatalogueXMLParser.h"

namespace {

// Location records of one catalogue format; `deliver` turns each into what the owner receives.
class LocationBuilder : public FeedEntryBuilder {
public:
    LocationBuilder(const CatalogueFeedFormat& format, std::function<std::any(const LocationPtr&)> deliver)
        : format_(format), deliver_(std::move(deliver)) {}

    void begin() override { current_ = format_.makeEntry(); }
    void field(size_t index, std::string text) override {
        // The index is the field's position in the shape, and shapeOf lists fields in the format's
        // order, so the index picks the same record member. Text for a field that arrives before
        // begin() or beyond the list is dropped.
        if (current_ && index < format_.fields.size()) (*current_).*(format_.fields[index].second) = std::move(text);
    }
    std::any finish() override {
        LocationPtr entry = std::move(current_);
        current_.reset();
        return entry ? deliver_(entry) : std::any();
    }

private:
    // A reference: the format given to the builder must outlive it.
    const CatalogueFeedFormat& format_;
    std::function<std::any(const LocationPtr&)> deliver_;
    LocationPtr current_;
};

FeedShape shapeOf(const CatalogueFeedFormat& format) {
    FeedShape shape{format.entryElement, {}, {}};
    for (const auto& f : format.fields) shape.fieldElements.push_back(f.first);
    return shape;
}

}  // namespace

struct CatalogueFeedStream::Impl {
    // Declared in this order so that shape and builder exist before stream is built from them.
    FeedShape shape;
    LocationBuilder builder;
    FeedEntryStream stream;

    Impl(const CatalogueFeedFormat& format, std::function<void(LocationPtr)> onEntry)
        : shape(shapeOf(format)),
          builder(format, [](const LocationPtr& e) { return std::any(e); }),
          stream(shape, builder, [fn = std::move(onEntry)](std::any entry) {
              if (auto* p = std::any_cast<LocationPtr>(&entry); p && *p && fn) fn(*p);
          }) {}
};

CatalogueFeedStream::CatalogueFeedStream(const CatalogueFeedFormat& format, std::function<void(LocationPtr)> onEntry)
    : impl_(std::make_unique<Impl>(format, std::move(onEntry))) {}

CatalogueFeedStream::~CatalogueFeedStream() = default;

void CatalogueFeedStream::feed(std::string_view bytes) { impl_->stream.feed(bytes); }

void CatalogueFeedStream::flush() { impl_->stream.flush(); }

void CatalogueFeedStream::end() { impl_->stream.end(); }

bool CatalogueFeedStream::failed() const { return impl_->stream.failed(); }

CatalogueXMLParser::CatalogueXMLParser(CatalogueFeedFormat format)
    : StreamingFeedReader(shapeOf(format)), format_(std::move(format)) {}

CatalogueXMLParser::~CatalogueXMLParser() = default;

std::unique_ptr<FeedEntryBuilder> CatalogueXMLParser::makeBuilder() const {
    return std::make_unique<LocationBuilder>(format_, [this](const LocationPtr& e) { return deliverable(e); });
}
