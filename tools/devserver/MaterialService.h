#pragma once
// The material host of the demo service: the JSON catalogues of the frame and decoration
// packs and the files in each pack's folder, read from a folder that the build step fills
// (see MaterialGenerator.h). Answers a request target ("/path?query"); no sockets here.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/devserver/CatalogueService.h"

namespace razoz::devserver {

// One pack kind: its folder on the host and the catalogue's file name inside it.
struct MaterialKind {
    const char* folder;     // "ios_food_frame"
    const char* catalogue;  // "frame_update.php"
    bool frames;            // frame catalogue format, else decoration format
};

// The five kinds the editor asks for, in the order it asks, then the collage backgrounds and
// the free collage's frames.
const std::vector<MaterialKind>& materialKinds();

class MaterialService {
public:
    // root holds "catalogue/<folder>.json" and "<folder>/<file>" for each kind.
    explicit MaterialService(std::string root);

    // The reply when the path is in one of the kinds' folders (404 for a file that is
    // absent or not a plain name), else nothing.
    std::optional<Reply> get(std::string_view target) const;

    const std::string& root() const { return root_; }

private:
    std::string root_;
};

}  // namespace razoz::devserver
