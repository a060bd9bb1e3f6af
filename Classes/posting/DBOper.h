#pragma once
// The @-friend database Documents/"zoraz_friends.sqlite3" (table friend_tbl, shipped with the
// bundle) and its avatar folder Documents/zoraz_img. Rows are grouped by partner key
// ("network_accountId"); the table's trigger fills the index title and sort text of every new
// row, so no statement here writes them. Every operation opens its own connection (waiting a
// while for a busy file) and closes it before returning: any thread may call them.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/posting/FriendWrapper.h"

namespace kit {
class Database;
}

// What a source hands an import for one friend.
struct FriendEntry {
    std::string id;
    std::string screen_name;
    std::string profile_image_url;  // may be empty
    std::optional<bool> has_image;  // unset: the avatar file decides
};

// A row as the reads return it: "uid", "name", "img_url", "img_url_md5", "img_uri",
// "FirstSortSection", "FirstSort", "beSelected", "has_img" ("1" or "0"), and "partner_name"
// from get_nopic_friends.
using FriendRow = std::map<std::string, std::string>;

// A row as the picker lists it: the friend and its index title.
struct FriendListing {
    std::string title;
    FriendWrapper wrapper;
};

// What the picker's save writes back: the chosen friends and each network's account id.
struct FriendSelection {
    std::map<std::string, std::string> accountIds;  // "VEXA", "devo", "qq", "renren" -> id
    std::vector<std::shared_ptr<FriendWrapper>> allFriends;
};

class DBOper {
public:
    static constexpr int kBusyTimeoutMs = 5000;

    static std::string dataFilePath();
    // Copies the shipped database into Documents when no copy is there yet.
    static void initDB();
    static void addTable();

    // "network_accountId".
    static std::string partnerKey(const std::string& network, const std::string& accountId);
    // The avatar's file name: "partnerKey_uid.jpg" when that is a plain file name, else the MD5
    // of that name with ".jpg", so no outside id can lead out of the avatar folder.
    static std::string imageFileName(const std::string& partnerKey, const std::string& uid);
    // The largest avatar side in pixels: the picker's rows show avatars 43 points wide, at the
    // screen's scale 2.
    static constexpr int kAvatarPixels = 86;
    // What an avatar file holds for a downloaded reply and its decoded picture: always JPEG, at
    // most kAvatarPixels a side. A picture larger than that is scaled down (its aspect kept) and
    // encoded anew; a smaller JPEG reply is kept as it came, any other picture is encoded anew;
    // nothing when the reply decoded to no picture. Scales and encodes: off the main thread.
    static std::optional<std::string> avatarFileData(const std::string& downloaded, kit::ImagePtr picture);
    // Documents/zoraz_img, made on first use (Documents itself when it cannot be made).
    static std::string getZorazImgFolder();

    // Replaces every row of the key with the list, in one transaction (a failing insert is
    // logged and skipped). 0 done, -1 when the file cannot be opened.
    static int import_friends(const std::string& partnerKey, const std::vector<FriendEntry>& friends);
    // Writes the chosen friends back marked as recently mentioned, in one transaction.
    static void import_select_friends(const FriendSelection& selection);
    // The rows of the key, last row first; nothing when the file cannot be opened.
    static std::optional<std::vector<FriendRow>> get_friends(const std::string& partnerKey);
    // The same rows, as the picker lists them.
    static std::optional<std::vector<FriendListing>> get_friend_listing(const std::string& partnerKey);
    // Appends a record for every recently mentioned row to the list of its network (networks
    // without a list are skipped); false when the file cannot be opened.
    static bool get_selcet_friends(std::map<std::string, std::vector<std::shared_ptr<FriendWrapper>>>& lists);
    static std::optional<std::vector<FriendRow>> get_nopic_friends();
    // 0 done, -1 failed.
    static int update_friends_uri(const std::string& partnerKey, const std::string& uri);
    static int update_friends_selcet(const std::string& partnerKey, const std::string& uid);

private:
    static std::unique_ptr<kit::Database> open();
};
