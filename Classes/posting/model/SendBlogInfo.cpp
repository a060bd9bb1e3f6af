/*
 * Maps each PostService to its composer key, to its share-account provider and to its send flag in
 * SendBlogInfo, and maps a key back to its service.
 */
#include "Classes/posting/model/SendBlogInfo.h"

const char* serviceKey(PostService service) {
    switch (service) {
        case PostService::Tencent: return "tencent";
        case PostService::Devo: return "devo";
        case PostService::Vexa: return "vexa";
        case PostService::Renren: return "renren";
        case PostService::QZone: return "qzone";
    }
    // Reached only for a value outside the enumerators, which gets an empty key.
    return "";
}

const char* serviceProvider(PostService service) {
    // Tencent is the one service whose provider differs from its key.
    return service == PostService::Tencent ? "qq" : serviceKey(service);
}

std::optional<PostService> serviceForKey(const std::string& key) {
    for (auto s : {PostService::Tencent, PostService::Devo, PostService::Vexa, PostService::Renren, PostService::QZone})
        if (key == serviceKey(s)) return s;
    return std::nullopt;
}

bool& SendBlogInfo::flag(PostService service) {
    switch (service) {
        case PostService::Tencent: return sendToTencent;
        case PostService::Devo: return sendToDevo;
        case PostService::Vexa: return sendToVexa;
        case PostService::Renren: return sendToRenren;
        case PostService::QZone: return sendToQQZone;
    }
    // A value outside the enumerators gets a reference to sendFailed.
    return sendFailed;
}
