#pragma once
// The material database opener. Constructing it creates the material database when the file
// is missing and then runs the upgrade pass: every material kind's tables exist and their
// built-in items are rewritten or re-seeded; the material folder (kept out of the device
// backup) and the frame cache folder exist. The object holds no connection; it may be made
// and dropped freely, on any thread: passes are serialised process-wide.
#include <functional>
#include <optional>
#include <string>
#include <vector>

class DealImageDatabase {
public:
    // Creation when needed, then the upgrade pass. A step that fails is logged and the
    // stored rows stay as they were; the database is never deleted.
    DealImageDatabase();

    // The full path of the material database.
    static std::string dataFilePath();
    // Documents/"vexa_camera_support_dir": downloaded frames, decorations and icons.
    static std::string materialFolder();
    // Caches/<process name>/"FrameCache".
    static std::string frameCacheFolder();

    // The upgrade pass (also run by the constructor).
    void doSomeChange();

    int flag = 0;

    // --- photo folders and favourite effects: tables that nothing in use reads or writes.
    // A folder row (upload state -2) and the folder Documents/<name>; false for a name that
    // is not a plain file name.
    bool createDirection(const std::string& name);
    // The folder names, oldest first (also kept in directionArray).
    std::vector<std::string> getImageInformation();
    int getImageCountByDirection(const std::string& folder);
    std::optional<std::string> getFirstImageWithDirection(const std::string& folder);
    std::vector<std::string> getFilenameArrayWithDirection(const std::string& folder);
    // The photos marked uploaded.
    std::vector<std::string> getFileHadUpload();
    bool selectImageWithFilename(const std::string& filename);
    // A new photo row (state 0) in the current folder (`direction`).
    bool addFileNameInformation(const std::string& filename);
    bool updateImage(const std::string& filename, int state);
    // Marks the listed photos uploaded (state 1) on a worker of their own; `done`, when
    // given, runs there afterwards. False when no worker takes the job (nothing marked).
    bool updateDatabase(const std::vector<std::string>& files, std::function<void()> done = {});
    // The marking itself, for the files last given to updateDatabase; the ones it marked are
    // kept for returnArray.
    void updateImageArray();
    const std::vector<std::string>& returnArray() const { return array; }
    bool deleteImage(const std::string& filename);
    // The folder's row and its photos' rows.
    bool deleteDirectiton(const std::string& folder);
    bool renameDirction(const std::string& folder, const std::string& newName);
    // The favourite (colour, special, frame) triples, newest first (also kept in effectArray).
    std::vector<std::vector<std::string>> return_fav_effect();

    const std::string& getDirection() const { return direction; }
    void setDirection(std::string d) { direction = std::move(d); }
    const std::vector<std::string>& getDirectionArray() const { return directionArray; }
    const std::vector<std::vector<std::string>>& returnEffectArray() const { return effectArray; }

    // --- quick shots: a list of their own in Caches/<process name>/ under the database's
    // file name, table fastcamera. Values are bound.
    struct FastCameraShot {
        std::string pic_name;
        std::string add_time;  // local "yyyy-MM-dd HH:mm:ss"
        std::string location;
        bool operator==(const FastCameraShot&) const = default;
    };
    static std::string fastCameraFilePath();
    // Adds a shot stamped now; the folder and table are made when missing.
    static bool import_fastCameraWithPicName(const std::string& picName, const std::string& location);
    static bool delete_fastCamera();
    static bool delete_fastCameraWithPicName(const std::string& picName);
    // Every shot, oldest first; empty when there is no list.
    static std::vector<FastCameraShot> select_fastCamera();

private:
    void create();

    std::string direction;
    std::vector<std::string> array;
    std::vector<std::string> checkFileHadUpload;
    std::vector<std::string> directionArray;
    std::vector<std::string> filenameArray;
    std::vector<std::string> fileHadUpload;
    std::vector<std::vector<std::string>> effectArray;
};
