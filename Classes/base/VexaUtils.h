#pragma once
// Login state of the community service and the request tokens it demands on requests that
// change an account or its content.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "kit/graphics/Image.h"

class VexaUtils {
public:
    VexaUtils() = delete;

    // The user default "vexa_uid" (a whole number stored by mistake reads as its text);
    // nothing when absent.
    static std::optional<std::string> loginId();
    // True only for a non-empty "vexa_uid".
    static bool isLogin();

    // The text shared with the service, appended after a token's fields (setting tokenSalt).
    static std::string TokenSalt();
    // Lower-case MD5 hex of the fields written one after another, then TokenSalt.
    static std::string RequestToken(std::initializer_list<std::string_view> fields);

    // The user id comes first in the hashed text.
    static std::string tokenOfDeleteMessage(std::string_view messageId, std::string_view uid);
    static std::string tokenOfPostStatus(std::string_view status, std::string_view cid, std::string_view content);
    static std::string tokenOfRegister(std::string_view account, std::string_view password);
    static std::string tokenOfCancelPush(std::string_view pushToken, std::string_view cid);
    // Author's user id, then post id.
    static std::string tokenOfDeleteStatus(std::string_view uid, std::string_view bid);

    // Redrawn upright at full pixel size.
    static kit::ImagePtr rotateImage(const kit::ImagePtr& image);
    // Redrawn at full pixel size with the turn or mirror that the number 1..8 selects instead
    // of the picture's own orientation (5..8 swap width and height); nullptr for any other
    // number.
    static kit::ImagePtr rotateImage(const kit::ImagePtr& image, int type);
};
