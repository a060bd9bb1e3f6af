#pragma once
// Fills the catalogue tables from the service's catalogue replies. Each request runs
// synchronously on the calling thread; a reply that fails or does not parse inserts nothing
// and the builder goes on with the next one. Only ever inserts, with bound values.
#include <memory>
#include <string>

namespace kit {
class Database;
class HttpRequest;
}

class FoodDBUtils {
public:
    // Documents/"food.sqlite"; never created here.
    FoodDBUtils();
    explicit FoodDBUtils(const std::string& path);
    ~FoodDBUtils();
    bool isOpen() const { return db_ != nullptr; }

    void loadAllCitysIntoTable();
    // The end of a finished request of the city list.
    void didGetAllCitys(kit::HttpRequest& request);
    void didFailGetAllCitys(kit::HttpRequest&) {}
    void parseCity(const std::string&) {}
    bool insertCity(const std::string& key, const std::string& name);

    // The districts of every covered city.
    void loadAllDistrictIntoTable();
    // The areas of every district (keys of exactly 12 characters).
    void loadAllLocationIntoTable();
    bool insertArea(const std::string& key, const std::string& name, const std::string& parentId);

private:
    void insertCitiesFrom(int status, const std::string& body);
    void insertAreasFrom(const std::string& url, const std::string& parentId);

    std::unique_ptr<kit::Database> db_;
};
