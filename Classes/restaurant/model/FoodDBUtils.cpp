/*
 * Fills the catalogue database with cities and locations fetched from the service.
 * loadAllCitysIntoTable fills fd_all_city. loadAllDistrictIntoTable then asks area.php about each
 * stored city and files the answers in fd_location under the city's key. loadAllLocationIntoTable
 * asks about each stored 12-character key under its parent, so the three run in that order. Every
 * fetch waits for its reply, and an unopened database makes each step do nothing.
 */
#include "Classes/restaurant/model/FoodDBUtils.h"

#include <utility>
#include <vector>

#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "kit/data/Database.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/UrlEncoding.h"

namespace {

constexpr const char* kAllCitiesPath = "API/tam_sel/restaurant/get_all_city.xml";

// The key and name children of each selected node, in document order.
std::vector<std::pair<std::string, std::string>> keysAndNames(const ShellXml& doc, const std::string& nodes) {
    std::vector<std::pair<std::string, std::string>> out;
    const size_t count = doc.select(nodes).size();
    for (size_t i = 1; i <= count; ++i) {
        // XPath positions start at 1, and the parentheses number the whole selection. For
        // "//xml/city" and i = 2 the node is "(//xml/city)[2]", not the second city of each
        // parent. Missing children give empty text.
        const std::string node = "(" + nodes + ")[" + std::to_string(i) + "]";
        out.emplace_back(doc.firstText(node + "/key").value_or(""), doc.firstText(node + "/name").value_or(""));
    }
    return out;
}

std::optional<ShellXml> parsedReply(int status, const std::string& body) {
    // Only a 200 reply with a body is parsed; any other reply adds no rows.
    if (status != 200 || body.empty()) return std::nullopt;
    return ShellXml::parse(body);
}

}  // namespace

FoodDBUtils::FoodDBUtils() : FoodDBUtils(kit::files::join(kit::Paths::documents(), "food.sqlite")) {}

FoodDBUtils::FoodDBUtils(const std::string& path) {
    db_ = std::make_unique<kit::Database>(path);
    if (!db_->open(kit::Database::OpenMode::ReadWrite)) {
        kit::Log::error("error, open db err:" + db_->lastErrorMessage());
        // With the handle gone, every insert returns false and every load does nothing.
        db_.reset();
    }
}

FoodDBUtils::~FoodDBUtils() = default;

bool FoodDBUtils::insertCity(const std::string& key, const std::string& name) {
    if (!db_) return false;
    const bool ok = db_->executeUpdate("insert into fd_all_city(keyId,name) values(?,?)", key, name);
    kit::Log::debug(ok ? std::string("insert ok") : "insert fail:" + db_->lastErrorMessage());
    return ok;
}

bool FoodDBUtils::insertArea(const std::string& key, const std::string& name, const std::string& parentId) {
    if (!db_) return false;
    const bool ok =
        db_->executeUpdate("insert into fd_location(keyId,name,parentId) values(?,?,?)", key, name, parentId);
    kit::Log::debug(ok ? std::string("insert ok") : "insert fail:" + db_->lastErrorMessage());
    return ok;
}

void FoodDBUtils::insertCitiesFrom(int status, const std::string& body) {
    auto doc = parsedReply(status, body);
    if (!doc || !db_) return;
    // Cities are inserted even with an empty key or name, unlike areas. The table is then read
    // back in full for the log.
    for (const auto& [key, name] : keysAndNames(*doc, "//xml/city")) insertCity(key, name);
    auto rs = db_->executeQuery("select * from fd_all_city");
    kit::Log::debug(std::to_string(rs.rowCount()) + " citys");
    while (rs.next()) kit::Log::debug("city :" + rs.text("name"));
}

void FoodDBUtils::loadAllCitysIntoTable() {
    if (!db_) return;
    auto reply = kit::UrlLoader::load(NetworkUtils::creatRequestWWAN2(kAllCitiesPath), kit::HttpRequest::kDefaultTimeOutSeconds);
    insertCitiesFrom(reply.status, reply.body);
}

void FoodDBUtils::didGetAllCitys(kit::HttpRequest& request) {
    insertCitiesFrom(request.responseStatusCode(), request.responseData());
}

void FoodDBUtils::insertAreasFrom(const std::string& url, const std::string& parentId) {
    auto reply = kit::UrlLoader::load(url, kit::HttpRequest::kDefaultTimeOutSeconds);
    auto doc = parsedReply(reply.status, reply.body);
    if (!doc) return;
    for (const auto& [key, name] : keysAndNames(*doc, "//xml/area")) {
        // An area without a key or a name is skipped rather than stored.
        if (key.empty() || name.empty()) continue;
        insertArea(key, name, parentId);
    }
}

void FoodDBUtils::loadAllDistrictIntoTable() {
    if (!db_) return;
    auto rs = db_->executeQuery("select keyId,name from fd_all_city");
    while (rs.next()) {
        const std::string city = rs.text("keyId");
        // Each city's key is both the query's cd and the parent of the areas the query returns.
        insertAreasFrom(NetworkUtils::creatRequestWWAN("FoodSearch/area.php?cd=" + kit::url::escapeValue(city)), city);
    }
}

void FoodDBUtils::loadAllLocationIntoTable() {
    if (!db_) return;
    auto rs = db_->executeQuery("select keyId,name,parentId from fd_location");
    while (rs.next()) {
        const std::string district = rs.text("keyId");
        // Only keys of exactly 12 characters are queried; all other rows of fd_location are passed
        // over.
        if (district.size() != 12) continue;
        const std::string path = "FoodSearch/area.php?cd=" + kit::url::escapeValue(rs.text("parentId")) +
                                 "&lid=" + kit::url::escapeValue(district);
        insertAreasFrom(NetworkUtils::creatRequestWWAN(path), district);
    }
}
