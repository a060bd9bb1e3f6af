#pragma once
// The user database, Documents/user/user.db: search words, share accounts (with the outside
// networks' tokens), favourites and browsing history. Every connection to it is made here,
// so the folder is 0700 and the file 0600 before SQLite first touches it, whoever opens it
// first.
#include <memory>
#include <string>

namespace kit {
class Database;
}

class UserDatabase {
public:
    static std::string folderPath();
    static std::string path();
    // A new connection; never null. When the folder or the file cannot be used it stays
    // closed (with a log line) and every statement on it fails.
    static std::shared_ptr<kit::Database> open();

    UserDatabase() = delete;
};
