/*
 * Serves the material host from files under a root folder. get strips the query and finds the kind
 * whose "/<folder>/" prefix starts the path. It then answers with that kind's catalogue JSON from
 * root/catalogue or a file from root/<folder>, or a 404 when the file cannot be resolved or read.
 * A path outside every kind's folder yields an empty optional rather than a 404.
 */
#include "tools/devserver/MaterialService.h"

#include "kit/foundation/Files.h"

namespace razoz::devserver {
namespace {

Reply notFound(std::string_view path) {
    Reply r;
    r.status = 404;
    r.contentType = "text/plain; charset=utf-8";
    r.body = "not found: " + std::string(path) + "\n";
    return r;
}

// Picks the type from a case-sensitive suffix: "a.jpeg" gives image/jpeg, while "a.PNG" or "a.gif"
// falls back to application/octet-stream.
std::string contentTypeOf(std::string_view name) {
    auto endsWith = [&](std::string_view s) {
        return name.size() >= s.size() && name.substr(name.size() - s.size()) == s;
    };
    if (endsWith(".png")) return "image/png";
    if (endsWith(".jpg") || endsWith(".jpeg")) return "image/jpeg";
    return "application/octet-stream";
}

}  // namespace

// Built once on first call and shared by every get; kinds are tried in this order and the first
// whose folder prefix matches answers, while get never reads the frames flag.
const std::vector<MaterialKind>& materialKinds() {
    static const std::vector<MaterialKind> kinds = {
        {"ios_food_frame", "frame_update.php", true},
        {"ios_food_decorate_smoke", "decorate_smoke_update.php", false},
        {"ios_food_decorate_words", "decorate_words_update.php", false},
        {"ios_food_decorate_cartoon", "decorate_cartoon_update.php", false},
        {"ios_food_decorate_poster", "decorate_poster_update.php", false},
        {"ios_food_puzzle", "puzzle_update.php", false},
        // The free collage's frames: the same format, on the free-collage host.
        {"vexa_frames_i", "frame_update160.json", true},
    };
    return kinds;
}

MaterialService::MaterialService(std::string root) : root_(std::move(root)) {}

std::optional<Reply> MaterialService::get(std::string_view target) const {
    const std::string_view path = target.substr(0, target.find('?'));
    for (const auto& kind : materialKinds()) {
        const std::string prefix = "/" + std::string(kind.folder) + "/";
        if (path.substr(0, prefix.size()) != prefix) continue;
        const std::string_view name = path.substr(prefix.size());
        Reply r;
        std::optional<std::string> file;
        // With the query gone, "/ios_food_frame/frame_update.php?v=3" matches the catalogue name
        // and maps to root/catalogue/ios_food_frame.json.
        if (name == kind.catalogue) {
            file = kit::files::join(kit::files::join(root_, "catalogue"), std::string(kind.folder) + ".json");
            r.contentType = "application/json; charset=utf-8";
        } else {
            // Only plain names: nothing outside the kind's own folder is reachable.
            file = kit::files::safeJoin(kit::files::join(root_, kind.folder), name);
            r.contentType = contentTypeOf(name);
        }
        auto body = file ? kit::files::read(*file) : std::nullopt;
        if (!body) return notFound(path);
        r.body = std::move(*body);
        return r;
    }
    return std::nullopt;
}

}  // namespace razoz::devserver
