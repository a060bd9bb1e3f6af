#pragma once
// Makes the demo data: the catalogue from the SQL of the shipped "food.sqlite" and a few
// hundred restaurants in its hot cities from a vocabulary file, under a fixed seed (the
// same inputs always give the same bytes).
#include <optional>
#include <string>

#include "tools/devserver/DemoData.h"

namespace razoz::devserver {

// catalogueSql: the text of resources/sql/food.sql; wordsJson: resources/devserver/words.json.
std::optional<DemoData> generateDemoData(const std::string& catalogueSql, const std::string& wordsJson,
                                         std::string* error = nullptr);

}  // namespace razoz::devserver
