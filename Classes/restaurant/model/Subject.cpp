/*
 * Configures the editor's topic reader. One static record format maps the id, title, top-image and
 * discription children of each "topic" entry onto Subject fields and reads "total". Each request
 * method builds a feed address and starts downloadAndParse on it.
 */
#include "Classes/restaurant/model/Subject.h"

#include "kit/foundation/Log.h"
#include "kit/net/UrlEncoding.h"

const FeedRecordFormat<Subject>& SubjectXMLParser::subjectFormat() {
    using F = FeedRecordFormat<Subject>;
    // Built once as a function-local static, so the reference each Builder keeps stays valid.
    // resultElement defaults to empty, so "result" is not read.
    static const F format{"topic",
                          {{"id", F::assign(&Subject::subjectID)},
                           {"title", F::assign(&Subject::title)},
                           {"top-image", F::assign(&Subject::topImage)},
                           {"discription", F::assign(&Subject::desc)}},
                          "total"};
    return format;
}

SubjectXMLParser::SubjectXMLParser(Token) : StreamingFeedReader(subjectFormat().shape()) {}

std::shared_ptr<SubjectXMLParser> SubjectXMLParser::create() { return std::make_shared<SubjectXMLParser>(Token{}); }

// Each parse gets its own builder over the one shared format.
std::unique_ptr<FeedEntryBuilder> SubjectXMLParser::makeBuilder() const {
    return std::make_unique<FeedRecordFormat<Subject>::Builder>(subjectFormat());
}

namespace {
std::string num(int n) { return std::to_string(n); }
std::string esc(const std::string& v) { return kit::url::escapeValue(v); }
}  // namespace

std::string SubjectXMLParser::acivityUrl(int from, int count) {
    return feedUrl("MobileAPI/FoodSearch/pepsi_party.php?s=" + num(from) + "&l=" + num(count));
}

std::string SubjectXMLParser::subjectListUrl(const std::string& query) {
    return feedUrl("food_iphone/discover_list.php?" + query);
}

bool SubjectXMLParser::getSubjectByUrl(const std::string& url) {
    const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!web) return false;
    downloadAndParse(url);
    return true;
}

void SubjectXMLParser::getAcivityPageFrom(int from, int count) {
    const std::string url = acivityUrl(from, count);
    kit::Log::debug(url);
    downloadAndParse(url);
}

void SubjectXMLParser::getSubjectPageFrom(int from, int count) {
    // Only numbers go in here, so nothing needs escaping.
    downloadAndParse(subjectListUrl("s=" + num(from) + "&l=" + num(count)));
}

void SubjectXMLParser::getSubject(const std::string& city, int from, int count) {
    downloadAndParse(subjectListUrl("cd=" + esc(city) + "&s=" + num(from) + "&l=" + num(count)));
}

void SubjectXMLParser::getSubjectPageFromDish(int from, int count, const std::string& dish) {
    downloadAndParse(subjectListUrl("dish=" + esc(dish) + "&s=" + num(from) + "&l=" + num(count)));
}

void SubjectXMLParser::getSubjectPageFromCityDish(int from, int count, const std::string& city,
                                                  const std::string& dish) {
    // Each value is escaped separately, in the order cd, dish, s, l. For example, from 0 and count
    // 10 end in "&s=0&l=10".
    downloadAndParse(
        subjectListUrl("cd=" + esc(city) + "&dish=" + esc(dish) + "&s=" + num(from) + "&l=" + num(count)));
}
