/*
 * Reads the logged-in user from user defaults and builds request tokens as MD5 over the
 * concatenated fields plus the salt from settings. Each tokenOf method only fixes the order of its
 * fields; changing that order changes the hash the service checks. rotateImage with a number
 * builds an affine transform, draws the picture into an offscreen context of the turned size and
 * returns that context's image.
 */
#include "Classes/base/VexaUtils.h"

#include <algorithm>
#include <numbers>

#include "Classes/base/ImageHelper.h"
#include "Classes/base/StringHelper.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/BitmapContext.h"
#include "kit/graphics/ImageContext.h"

std::optional<std::string> VexaUtils::loginId() {
    auto& defaults = kit::UserDefaults::standard();
    // A stored text is returned as is, even when empty; isLogin is what rejects the empty one.
    if (auto uid = defaults.stringForKey("vexa_uid")) return uid;
    // A user number stored as a number still names the member.
    if (auto value = defaults.objectForKey("vexa_uid"); value && value->type() == kit::Value::Type::Int)
        return std::to_string(*value->asInt());
    return std::nullopt;
}

bool VexaUtils::isLogin() {
    auto uid = loginId();
    return uid && !uid->empty();
}

std::string VexaUtils::TokenSalt() {
    return kit::Settings::shared().get(kit::Settings::kTokenSalt);
}

std::string VexaUtils::RequestToken(std::initializer_list<std::string_view> fields) {
    std::string text;
    // Fields are joined with no separator, so ("ab","c") and ("a","bc") give the same token.
    // Example: tokenOfRegister("amy","pw") hashes "amypw" followed by the salt.
    for (auto field : fields) text += field;
    text += TokenSalt();
    return StringHelper::md5(text);
}

std::string VexaUtils::tokenOfDeleteMessage(std::string_view messageId, std::string_view uid) {
    // The parameters arrive as message id then user id, but they are hashed user id first.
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

kit::ImagePtr VexaUtils::rotateImage(const kit::ImagePtr& image) {
    if (!image) return nullptr;
    // The longer side is passed as the size limit, so the picture keeps its full pixel size.
    return ImageHelper::scaleAndRotateImage(image, std::max(image->pixelWidth(), image->pixelHeight()), false);
}

kit::ImagePtr VexaUtils::rotateImage(const kit::ImagePtr& image, int type) {
    if (!image) return nullptr;
    if (type < 1 || type > 8) {
        kit::Log::error("VexaUtils: Invalid image orientation " + std::to_string(type));
        return nullptr;
    }
    using kit::AffineTransform;
    const double w = image->pixelWidth(), h = image->pixelHeight();
    const double pi = std::numbers::pi;
    // Steps in the order they apply to the picture.
    AffineTransform t;
    switch (type) {
        // Example for 2: x is mirrored to -x and then moved right by w, so x = 0 lands at w and
        // the picture stays within 0..w.
        case 2: t = AffineTransform::scale(-1, 1).concat(AffineTransform::translation(w, 0)); break;
        case 3: t = AffineTransform::rotation(pi).concat(AffineTransform::translation(w, h)); break;
        case 4: t = AffineTransform::scale(1, -1).concat(AffineTransform::translation(0, h)); break;
        case 5:
            t = AffineTransform::rotation(3 * pi / 2)
                    .concat(AffineTransform::scale(-1, 1))
                    .concat(AffineTransform::translation(h, w));
            break;
        // For 6 the move is by w, the picture's width, which is the canvas height once 5..8 swap
        // the sides.
        case 6: t = AffineTransform::rotation(3 * pi / 2).concat(AffineTransform::translation(0, w)); break;
        case 7: t = AffineTransform::rotation(pi / 2).concat(AffineTransform::scale(-1, 1)); break;
        case 8: t = AffineTransform::rotation(pi / 2).concat(AffineTransform::translation(h, 0)); break;
        default: break;
    }
    // Example: with 5..8 a 400x300 picture gets a 300x400 canvas; with 1..4 the canvas keeps
    // 400x300.
    const kit::Size canvas = type >= 5 ? kit::Size{h, w} : kit::Size{w, h};
    kit::ImageContextScope scope(canvas, false, 1.0);
    kit::BitmapContext* ctx = scope.context();
    // Without a bitmap context there is nothing to draw into, so the call gives nullptr.
    if (!ctx) return nullptr;
    // Back to a bottom-left origin, chosen by the picture's own orientation. The move is by
    // the canvas's side, so every number fills its canvas whatever the picture's shape.
    const auto own = image->orientation();
    if (own == kit::ImageOrientation::Left || own == kit::ImageOrientation::Right) {
        ctx->scaleCTM(-1, 1);
        ctx->translateCTM(-canvas.width, 0);
    } else {
        ctx->scaleCTM(1, -1);
        ctx->translateCTM(0, -canvas.height);
    }
    ctx->concatCTM(t);
    // The picture is drawn at its own pixel size, and t places it on the canvas.
    ctx->drawImage(kit::Rect(0, 0, w, h), image);
    return scope.image();
}
