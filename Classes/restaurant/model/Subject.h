#pragma once
// "编辑推荐": the editor's topics. `Subject` is one topic as the service sends it, `Party` an
// event record that no reply fills yet, and SubjectXMLParser the streaming reader of the
// editor's topic reply (root "xml" with "result", "total" and "topic" entries).
#include <memory>
#include <string>

#include "Classes/restaurant/model/StreamingFeedReader.h"

struct Subject {
    std::string subjectID;  // "id"; sent as "tid" for the topic's restaurants
    std::string title;
    std::string topImage;   // "top-image": the picture's URL
    std::string desc;       // "discription"
};
using SubjectPtr = std::shared_ptr<Subject>;

struct Party {
    std::string partyID, title, topImage, sdate, edate, price, author, people, maxUser, area, desc, activity, resId,
        resTitle;
};
using PartyPtr = std::shared_ptr<Party>;

// Hands the delegate SubjectPtr items in batches of six, then the total (absent when the reply
// had none) and the end. A refused request is a reply without topics: "result" is not read. A
// failed download, a status other than 2xx or a reply that does not parse ends in
// parserDidFailWithError, after the topics completed before it.
class SubjectXMLParser : public StreamingFeedReader {
public:
    static std::shared_ptr<SubjectXMLParser> create();

    static const FeedRecordFormat<Subject>& subjectFormat();

    // Each request replaces the batch list and starts a new worker. Values are escaped one by
    // one; the fixed addresses are on the cellular API host.
    // False (nothing started) for an address that is not http or https.
    bool getSubjectByUrl(const std::string& url);
    void getAcivityPageFrom(int from, int count);
    void getSubjectPageFrom(int from, int count);
    void getSubject(const std::string& city, int from, int count);
    void getSubjectPageFromDish(int from, int count, const std::string& dish);
    void getSubjectPageFromCityDish(int from, int count, const std::string& city, const std::string& dish);

    // The address each request asks.
    static std::string acivityUrl(int from, int count);
    static std::string subjectListUrl(const std::string& query);

    struct Token {
        explicit Token() = default;
    };
    explicit SubjectXMLParser(Token);

protected:
    std::unique_ptr<FeedEntryBuilder> makeBuilder() const override;
    bool deliversEntriesBeforeFailure() const override { return true; }
};
using SubjectXMLParserPtr = std::shared_ptr<SubjectXMLParser>;
