/*
 * Reads the logged-in user id from user defaults and builds request tokens: each token is the MD5
 * of its fields joined in a fixed order with the configured salt appended.
 */
#include "Classes/widgets/VexaUtils.h"

#include "Classes/widgets/StringHelper.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"

std::optional<std::string> VexaUtils::loginId() {
    return kit::UserDefaults::standard().stringForKey("vexa_uid");
}

bool VexaUtils::isLogin() {
    auto uid = loginId();
    // A stored but empty id counts as logged out.
    return uid && !uid->empty();
}

std::string VexaUtils::TokenSalt() {
    return kit::Settings::shared().get(kit::Settings::kTokenSalt);
}

std::string VexaUtils::RequestToken(std::initializer_list<std::string_view> fields) {
    std::string text;
    // Fields are joined with no separator, in the order listed: for fields "a" and "b" the digest
    // covers "ab" followed by the salt.
    for (auto field : fields) text += field;
    text += TokenSalt();
    return StringHelper::md5(text);
}

std::string VexaUtils::tokenOfDeleteMessage(std::string_view messageId, std::string_view uid) {
    // The uid comes first here, before the message id, which reverses the parameter order.
    return RequestToken({uid, messageId});
}

std::string VexaUtils::tokenOfPostStatus(std::string_view status, std::string_view cid, std::string_view content) {
    return RequestToken({status, cid, content});
}

std::string VexaUtils::tokenOfRegister(std::string_view account, std::string_view password) {
    return RequestToken({account, password});
}

std::string VexaUtils::tokenOfCancelPush(std::string_view pushToken, std::string_view cid) {
    return RequestToken({pushToken, cid});
}

std::string VexaUtils::tokenOfDeleteStatus(std::string_view uid, std::string_view bid) {
    return RequestToken({uid, bid});
}
