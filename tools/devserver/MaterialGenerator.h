#pragma once
// Makes the material host's files for the demo service: per kind a JSON catalogue of a dozen
// items (some of download type 1, whose icons the editor fetches as soon as it reads the
// catalogue; "no" written as a number and as text) and the pictures they name, drawn here.
// Frames come as whole pictures in several aspects and as 9, 7 and 4 pieces; one frame lists
// a piece the host does not have, so its download fails. Same output on every run.
#include <string>

namespace razoz::devserver {

// Writes root/catalogue/<folder>.json and root/<folder>/<files> for every material kind.
bool generateMaterials(const std::string& root, std::string* error = nullptr);

// The frame whose catalogue entry names a piece the host lacks (its icon is there).
constexpr const char* kBrokenFrameThumb = "frame_broken.png";

}  // namespace razoz::devserver
