/*
 * Opens and upgrades the material database and keeps two side stores. The constructor takes a
 * process-wide mutex and holds one material_store pass connection. It creates the tables when the
 * database file is missing, then always runs doSomeChange. That pass restores missing tables and
 * the unique effect index, calls each material kind's upgrade step, and then makes the material
 * and frame cache folders. The photo-folder and favourite-effect methods each open their own
 * connection and refill a member vector that they also return. Quick shots go to a separate
 * database under Caches/<process name>, opened per call by openFastCamera; only the import call
 * may create it.
 */
#include "Classes/down_load_code/database_manager/DealImageDatabase.h"

#include <mutex>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/down_load_code/database_manager/beauty_color_db.h"
#include "Classes/down_load_code/database_manager/beauty_decorate_db.h"
#include "Classes/down_load_code/database_manager/beauty_frame_db.h"
#include "Classes/down_load_code/database_manager/beauty_special_db.h"
#include "Classes/down_load_code/database_manager/material_store.h"
#include "kit/data/Database.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DateText.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/WorkerPool.h"

namespace {

// One pass at a time in the process: two screens constructing at once must not seed the same
// tables side by side.
std::mutex& passMutex() {
    // A function-local static is constructed once even when two threads call in together, so every
    // constructor locks the same mutex.
    static std::mutex m;
    return m;
}

// A pass whose database does not open starts over this many times at most.
constexpr int kOpenAttempts = 3;

// Seven friend tables with one schema. create() makes them plainly, and doSomeChange makes them
// with if not exists, so a database that lost one gets it back.
constexpr const char* kFriendTables[] = {"zoraz_friend_VEXA",    "zoraz_friend_devo",     "zoraz_friend_qq",
                                         "zoraz_friend_renren",  "zoraz_friend_douban",   "zoraz_friend_facebook",
                                         "zoraz_friend_twitter"};

void makeFolder(const std::string& path) {
    // Mode 0700 keeps the folders private to the app's user. A failure is only logged, and callers
    // carry on without a result.
    if (!kit::files::makeDirectories(path, 0700)) kit::Log::error("Could not create " + path);
}

// Guards the names that createDirection and renameDirction accept; createDirection joins the name
// under Documents as a folder.
bool folderNameIsPlain(const std::string& name) { return kit::files::isSafeName(name); }

// The material database's file name, which the quick-shot list shares in its own folder.
constexpr const char* kDatabaseFileName = "vexa_image_database1124_201302171.db";

// Caches/<process name>: the frame cache and the quick-shot list live here.
std::string processCacheFolder() {
    // Fallback name, used when the bundle has no name or its name fails the same file-name check
    // as folder names.
    std::string process = "Razoz";
    if (auto name = kit::Bundle::main().objectForInfoDictionaryKey("CFBundleName")) {
        if (auto s = name->asString(); s && kit::files::isSafeName(*s)) process = *s;
    }
    return kit::files::join(kit::Paths::caches(), process);
}

// Marks each file uploaded; the files it marked.
std::vector<std::string> markUploaded(const std::vector<std::string>& files) {
    std::vector<std::string> marked;
    auto db = material_store::open();
    // No connection means nothing was marked; it is not reported as an error.
    if (!db) return marked;
    for (const std::string& file : files) {
        // Folder rows (state -2) never match, and a file counts as marked only when a row changed.
        // For files a and b where only a has a photo row, the result is just a.
        if (db->executeUpdate("update imageInformation set uploadState = 1 where filename = ? and uploadState <> -2",
                              file) &&
            db->changes() > 0)
            marked.push_back(file);
    }
    return marked;
}

// A connection on the quick-shot list; `create` makes the folder and the file when missing.
std::unique_ptr<kit::Database> openFastCamera(bool create) {
    const std::string path = DealImageDatabase::fastCameraFilePath();
    // Reading or deleting never makes the file; without it, the callers return false or an empty
    // list.
    if (!create && !kit::files::exists(path)) return nullptr;
    // The folder must exist before the file can be created in it.
    if (create && !kit::files::makeDirectories(processCacheFolder(), 0700)) return nullptr;
    auto db = std::make_unique<kit::Database>(path);
    // Lets a connection wait on another connection's lock for a while instead of failing as busy
    // at once.
    db->setBusyTimeout(2000);
    if (!db->open(create ? kit::Database::OpenMode::ReadWriteCreate : kit::Database::OpenMode::ReadWrite))
        return nullptr;
    return db;
}

}  // namespace

std::string DealImageDatabase::dataFilePath() { return material_store::databasePath(); }

std::string DealImageDatabase::materialFolder() { return material_store::materialFolder(); }

std::string DealImageDatabase::frameCacheFolder() { return kit::files::join(processCacheFolder(), "FrameCache"); }

std::string DealImageDatabase::fastCameraFilePath() {
    return kit::files::join(processCacheFolder(), kDatabaseFileName);
}

DealImageDatabase::DealImageDatabase() {
    // The lock spans the whole constructor, folder step included, so a second screen waits until
    // this pass has finished.
    std::lock_guard<std::mutex> lock(passMutex());
    {
        // Every step of the pass on one connection: an opening reads the whole schema.
        material_store::PassConnection pass;
        // Creation runs only on a missing file, but doSomeChange runs after it every time, so a
        // first run both seeds and then upgrades.
        if (!kit::files::exists(dataFilePath())) create();
        doSomeChange();
    }
    // Made after the pass connection is dropped; the folder does not depend on the database.
    makeFolder(frameCacheFolder());
}

// Plain create statements are used because the file did not exist before this pass. Their results
// are not checked, and each material kind then makes and seeds its own tables.
void DealImageDatabase::create() {
    if (auto db = material_store::open()) {
        db->executeUpdate(
            "create table imageInformation (imageId integer primary key autoincrement, direction text, filename text, "
            "uploadState integer, directionUsage integer)");
        db->executeUpdate(
            "create table if not exists effectInformation1_1(color text, color_name text, special text, special_name "
            "text, frame text, frame_name text, id integer primary key autoincrement)");
        for (const char* table : kFriendTables)
            db->executeUpdate("create table " + std::string(table) + "(add_time datetime, usr_name text, uid text)");
        // The unique index allows one row per colour, special and frame triple.
        db->executeUpdate("create unique index effectUniq on effectInformation1_1(color, special, frame)");
    }
    beauty_frame_db::create_frame_db();
    beauty_color_db::create_color_db();
    beauty_special_db::create_special_db();
    beauty_decorate_smoke::create_decorate_smoke_db();
    beauty_decorate_words::create_decorate_words_db();
    beauty_decorate_loverly::create_decorate_loverly_db();
    beauty_decorate_post::create_decorate_post_db();
    beauty_puzzle_background_db::create_beauty_puzzle_background_db();
}

void DealImageDatabase::doSomeChange() {
    std::shared_ptr<kit::Database> db;
    // Up to kOpenAttempts tries. An open that fails every time skips all table steps but still
    // reaches the folder step below.
    for (int attempt = 0; attempt < kOpenAttempts && !db; ++attempt) db = material_store::open();
    if (!db) {
        kit::Log::error("material database: the upgrade pass gave up: the database does not open");
    } else {
        db->executeUpdate(
            "create table if not exists effectInformation1_1(color text, special text, frame text, id integer primary "
            "key autoincrement)");
        for (const char* table : kFriendTables)
            db->executeUpdate("create table if not exists " + std::string(table) +
                              "(add_time datetime, usr_name text, uid text)");
        // The index exists after the first pass; its statement would only fail.
        auto index = db->executeQuery("select 1 from sqlite_master where type = 'index' and name = 'effectUniq'");
        // The index is created only when the lookup ran and found nothing; a failed lookup leaves
        // it alone.
        if (index.ok() && index.rowCount() == 0)
            db->executeUpdate("create unique index effectUniq on effectInformation1_1(color, special, frame)");
        // Each kind's upgrade step opens its own connections; the colour step drops and re-seeds
        // its tables.
        beauty_frame_db::check_frame_update();
        beauty_color_db::check_color_update();
        beauty_special_db::check_update();
        beauty_decorate_db::check_decorate_update();
        beauty_decorate_smoke::check_decorate_smoke_update();
        beauty_decorate_words::check_decorate_words_update();
        beauty_decorate_loverly::check_decorate_loverly_update();
        beauty_decorate_post::check_decorate_post_update();
        beauty_puzzle_background_db::check_beauty_puzzle_background_db_update();
    }
    const std::string material = materialFolder();
    if (!kit::files::isDirectory(material)) {
        makeFolder(material);
        // The backup exclusion is set only on a folder this pass created, so an existing folder is
        // left as it is.
        if (kit::files::isDirectory(material)) dealImagePart::do_not_backup_to_icloud(material);
    }
}

bool DealImageDatabase::createDirection(const std::string& name) {
    // A rejected name inserts no row and makes no folder.
    if (!folderNameIsPlain(name)) return false;
    auto db = material_store::open();
    if (!db) return false;
    // The folder row has an empty file name and state -2, which every photo query excludes.
    if (!db->executeUpdate("insert into imageInformation(direction, filename, uploadState, directionUsage) "
                           "values(?, '', -2, 0)",
                           name))
        return false;
    // The folder is made only after its row is stored. A folder that fails to be made is logged,
    // but the call still returns true.
    makeFolder(kit::files::join(kit::Paths::documents(), name));
    return true;
}

std::vector<std::string> DealImageDatabase::getImageInformation() {
    // Cleared first, so a failed open returns an empty list.
    directionArray.clear();
    if (auto db = material_store::open()) {
        auto rows = db->executeQuery("select direction from imageInformation where uploadState = -2 order by imageId");
        while (rows.next()) directionArray.push_back(rows.text(0));
    }
    return directionArray;
}

int DealImageDatabase::getImageCountByDirection(const std::string& folder) {
    auto db = material_store::open();
    if (!db) return 0;
    // The folder's own row is not counted.
    auto rows =
        db->executeQuery("select count(*) from imageInformation where direction = ? and uploadState <> -2", folder);
    return rows.next() ? static_cast<int>(rows.integer(0)) : 0;
}

std::optional<std::string> DealImageDatabase::getFirstImageWithDirection(const std::string& folder) {
    // Also refills filenameArray as a side effect.
    auto names = getFilenameArrayWithDirection(folder);
    if (names.empty()) return std::nullopt;
    return names.front();
}

std::vector<std::string> DealImageDatabase::getFilenameArrayWithDirection(const std::string& folder) {
    filenameArray.clear();
    if (auto db = material_store::open()) {
        auto rows = db->executeQuery(
            "select filename from imageInformation where direction = ? and uploadState <> -2 order by imageId", folder);
        while (rows.next()) filenameArray.push_back(rows.text(0));
    }
    return filenameArray;
}

std::vector<std::string> DealImageDatabase::getFileHadUpload() {
    fileHadUpload.clear();
    if (auto db = material_store::open()) {
        auto rows = db->executeQuery("select filename from imageInformation where uploadState = 1 order by imageId");
        while (rows.next()) fileHadUpload.push_back(rows.text(0));
    }
    return fileHadUpload;
}

bool DealImageDatabase::selectImageWithFilename(const std::string& filename) {
    auto db = material_store::open();
    if (!db) return false;
    // A photo with that file name in any folder counts.
    auto rows = db->executeQuery("select 1 from imageInformation where filename = ? and uploadState <> -2", filename);
    return rows.rowCount() > 0;
}

bool DealImageDatabase::addFileNameInformation(const std::string& filename) {
    auto db = material_store::open();
    // The row goes under the current direction member, as set by setDirection.
    return db && db->executeUpdate("insert into imageInformation(direction, filename, uploadState, directionUsage) "
                                   "values(?, ?, 0, 0)",
                                   direction, filename);
}

bool DealImageDatabase::updateImage(const std::string& filename, int state) {
    auto db = material_store::open();
    // True only when a photo row changed, so a file name with no photo row gives false.
    return db && db->executeUpdate("update imageInformation set uploadState = ? where filename = ? and uploadState <> -2",
                                   state, filename) &&
           db->changes() > 0;
}

bool DealImageDatabase::deleteImage(const std::string& filename) {
    auto db = material_store::open();
    // True when the statement ran, even if no row matched.
    return db && db->executeUpdate("delete from imageInformation where filename = ? and uploadState <> -2", filename);
}

bool DealImageDatabase::deleteDirectiton(const std::string& folder) {
    auto db = material_store::open();
    // No state filter, so the folder row goes together with its photos.
    return db && db->executeUpdate("delete from imageInformation where direction = ?", folder);
}

bool DealImageDatabase::renameDirction(const std::string& folder, const std::string& newName) {
    // Only the new name is checked; the old one only selects rows.
    if (!folderNameIsPlain(newName)) return false;
    auto db = material_store::open();
    return db && db->executeUpdate("update imageInformation set direction = ? where direction = ?", newName, folder);
}

std::vector<std::vector<std::string>> DealImageDatabase::return_fav_effect() {
    effectArray.clear();
    if (auto db = material_store::open()) {
        // Highest id first, so the most recently added triple leads.
        auto rows = db->executeQuery("select color, special, frame from effectInformation1_1 order by id desc");
        while (rows.next()) effectArray.push_back({rows.text(0), rows.text(1), rows.text(2)});
    }
    return effectArray;
}

bool DealImageDatabase::updateDatabase(const std::vector<std::string>& files, std::function<void()> done) {
    // Kept before posting so that updateImageArray can mark the same list again on the caller's
    // thread.
    checkFileHadUpload = files;
    // The lambda captures its own copy of files, so the caller's vector may change after the call.
    // The list of marked files is dropped here.
    return kit::WorkerPool::shared().postLongJob([files, done = std::move(done)] {
        markUploaded(files);
        if (done) done();
    });
}

// Runs on the calling thread and replaces array with the files whose rows changed.
void DealImageDatabase::updateImageArray() { array = markUploaded(checkFileHadUpload); }

bool DealImageDatabase::import_fastCameraWithPicName(const std::string& picName, const std::string& location) {
    auto db = openFastCamera(true);
    if (!db) return false;
    // Nothing else makes the list: the first shot does.
    if (!db->executeUpdate("create table if not exists fastcamera(pic_name text, add_time datetime, location text)"))
        return false;
    // The stamp is taken from the current clock in that text form and bound with the other values.
    const std::string now = kit::DateText::format(kit::Clock::nowSeconds(), "yyyy-MM-dd HH:mm:ss");
    return db->executeUpdate("insert into fastcamera(pic_name, add_time, location) values(?, ?, ?)", picName, now,
                             location);
}

bool DealImageDatabase::delete_fastCamera() {
    auto db = openFastCamera(false);
    // False when there is no list file yet.
    return db && db->executeUpdate("delete from fastcamera");
}

bool DealImageDatabase::delete_fastCameraWithPicName(const std::string& picName) {
    auto db = openFastCamera(false);
    return db && db->executeUpdate("delete from fastcamera where pic_name = ?", picName);
}

std::vector<DealImageDatabase::FastCameraShot> DealImageDatabase::select_fastCamera() {
    std::vector<FastCameraShot> shots;
    auto db = openFastCamera(false);
    if (!db) return shots;
    // Ordered by rowid, which is the order the shots were inserted in.
    auto rows = db->executeQuery("select pic_name, add_time, location from fastcamera order by rowid");
    while (rows.next()) shots.push_back({rows.text(0), rows.text(1), rows.text(2)});
    return shots;
}
