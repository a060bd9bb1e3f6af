#pragma once
// One send of the composer: the prepared texts per service, the picture file and which
// services are still to be sent. Made at each press of send; main thread only.
#include <map>
#include <optional>
#include <string>

// The composer's services; one enum so that no screen passes raw indexes around.
enum class PostService { Tencent, Devo, Vexa, Renren, QZone };

// Service key of the composer ("tencent", "devo", "vexa", "renren", "qzone").
const char* serviceKey(PostService service);
// Share-account provider of the service ("qq", "devo", "vexa", "renren", "qzone").
const char* serviceProvider(PostService service);
// Nothing for an unknown key.
std::optional<PostService> serviceForKey(const std::string& key);

struct SendResult {
    bool result = false;
    std::string item;  // service key
};

struct Coordinate {
    double latitude = 0;
    double longitude = 0;
};

class SendBlogInfo {
public:
    std::string uuid;
    std::optional<std::string> imagePath;  // the JPEG in tmp/; nothing without a picture
    Coordinate coordinate;                 // (0, 0) in either part: no position
    std::string locationTitle;
    std::map<std::string, std::string> contents;  // service key to text
    std::map<std::string, bool> toSendItems;      // one entry per chosen service
    bool sendToVexa = false;
    bool sendToDevo = false;
    bool sendToTencent = false;
    bool sendToRenren = false;
    bool sendToQQZone = false;
    bool sendFailed = false;

    bool& flag(PostService service);
};
