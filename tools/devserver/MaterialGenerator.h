#pragma once
// Makes the material host's files for the demo service: per kind a JSON catalogue of a few
// items (some of download type 1, whose icons the editor fetches as soon as it reads the
// catalogue) and the pictures they name, drawn here. Same output on every run.
#include <string>

namespace razoz::devserver {

// Writes root/catalogue/<folder>.json and root/<folder>/<files> for every material kind.
bool generateMaterials(const std::string& root, std::string* error = nullptr);

}  // namespace razoz::devserver
