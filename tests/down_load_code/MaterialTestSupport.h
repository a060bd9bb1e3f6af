#pragma once
// Small helpers of the material database tests: a connection of the test's own, row reads,
// and files in the material folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/down_load_code/database_manager/DealImageDatabase.h"
#include "kit/data/Database.h"
#include "kit/foundation/Files.h"

namespace razoz::test::material {

inline std::unique_ptr<kit::Database> connect() {
    auto db = std::make_unique<kit::Database>(DealImageDatabase::dataFilePath());
    db->setBusyTimeout(5000);
    db->open();
    return db;
}

// The first column of every row of a query, as text.
inline std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> out;
    auto db = connect();
    auto rows = db->executeQuery(sql);
    while (rows.next()) out.push_back(rows.text(0));
    return out;
}

inline std::string one(const std::string& sql) {
    auto values = column(sql);
    return values.empty() ? std::string("<none>") : values.front();
}

inline void exec(const std::string& sql) {
    auto db = connect();
    ASSERT_TRUE(db->executeUpdate(sql)) << sql << ": " << db->lastErrorMessage();
}

inline void putMaterialFile(const std::string& name, const std::string& bytes = "file") {
    kit::files::makeDirectories(DealImageDatabase::materialFolder());
    ASSERT_TRUE(kit::files::writeAtomic(kit::files::join(DealImageDatabase::materialFolder(), name), bytes));
}

}  // namespace razoz::test::material
