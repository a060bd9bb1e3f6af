#pragma once
// The words users searched restaurants for, in two tables of the same shape ("searchRecord":
// id in insertion order, shopName unique). SearchRecordDao keeps those of the restaurant home
// and the search page in the user database; ShopRecordDao those of the post's restaurant
// picker in a file of its own. Every statement is fixed here: callers pass words only.
#include <memory>
#include <string>
#include <vector>

namespace kit {
class Database;
}

class SearchRecordDao {
public:
    // Creates the word table in db when absent (both stores and the start-up use it).
    static bool createTable(kit::Database& db);

    // Opens the user database on a connection of its own (through UserDatabase). A
    // database that cannot be opened yields empty lists and refused additions.
    SearchRecordDao();
    ~SearchRecordDao();
    SearchRecordDao(const SearchRecordDao&) = delete;
    SearchRecordDao& operator=(const SearchRecordDao&) = delete;

    bool isOpen() const;
    // Adds the word; false when it is stored already (it keeps its place) or on failure.
    bool insert(const std::string& word);
    bool removeAll();
    // Newest first.
    std::vector<std::string> allItems();

    static std::string databasePath();

private:
    std::shared_ptr<kit::Database> db;
};

class ShopRecordDao {
public:
    static constexpr const char* kFileName = "foodSearchRecord.sqlite";

    ShopRecordDao();
    ~ShopRecordDao();
    ShopRecordDao(const ShopRecordDao&) = delete;
    ShopRecordDao& operator=(const ShopRecordDao&) = delete;

    static std::string databasePath();

    // Opens (or creates, owner-only) Documents/foodSearchRecord.sqlite; false when it cannot
    // or when the file is not a database.
    bool createDatabase();
    // Creates the word table when absent; on failure closes the database and answers false.
    bool createTable();
    // Appends the stored words, oldest first, to the list and returns it; the list is left
    // as it was when the words cannot be read.
    std::vector<std::string>& selectSearchRecord(std::vector<std::string>& recordArr);
    bool addSearchRecord(const std::string& word);
    // Forgets every word.
    bool deleteSearchRecord();
    void closeDatabase();
    bool isOpen() const { return database != nullptr; }

private:
    std::unique_ptr<kit::Database> database;
};
