/*
 * Places the user database at Documents/user/user.db and opens connections to it. The folder is
 * created with mode 0700 and the file made private before SQLite opens it.
 */
#include "Classes/base/UserDatabase.h"

#include "kit/data/Database.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"

std::string UserDatabase::folderPath() { return kit::files::join(kit::Paths::documents(), "user"); }

std::string UserDatabase::path() { return kit::files::join(folderPath(), "user.db"); }

std::shared_ptr<kit::Database> UserDatabase::open() {
    const std::string file = path();
    auto db = std::make_shared<kit::Database>(file);
    if (!kit::files::makeDirectories(folderPath(), 0700)) {
        kit::Log::warning("Could not create " + folderPath());
        // The connection comes back unopened, so its statements fail rather than let SQLite create
        // the file with default permissions.
        return db;
    }
    // SQLite would make the file (and its journals, which copy its mode) world-readable.
    if (!kit::files::ensurePrivateFile(file)) return db;
    db->open();
    return db;
}
