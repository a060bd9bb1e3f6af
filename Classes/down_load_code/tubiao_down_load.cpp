/*
 * Runs one icon download on the calling thread and waits for it. down_load finds the key's place
 * inside the material folder and skips the network when a file of that name is already there.
 * Otherwise fetch writes the reply beside it under a ".part" name and moves it into place only
 * after the status, size and decode checks pass. When the icon ends up present, succeeded_ is set
 * and the delegate, if it is a tubiao_down_load_delegate, is told the key.
 */
#include "Classes/down_load_code/tubiao_down_load.h"

#include "Classes/CameraNew/dealImagePart.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/Image.h"
#include "kit/net/HttpRequest.h"

std::shared_ptr<tubiao_down_load> tubiao_down_load::create(const std::string& key, const std::string& baseUrl) {
    // Both checks run before construction, so every instance has a non-empty base URL and a key
    // that passed isSafeName.
    if (baseUrl.empty() || !kit::files::isSafeName(key)) return nullptr;
    return std::shared_ptr<tubiao_down_load>(new tubiao_down_load(key, baseUrl));
}

tubiao_down_load::tubiao_down_load(std::string key, std::string baseUrl)
    : down_load_base(std::move(key), {}, std::move(baseUrl)) {}

void tubiao_down_load::down_load() {
    const std::string& key = return_down_load_img_str();
    const std::string folder = dealImagePart::materialFolder();
    const auto target = kit::files::safeJoin(folder, key);
    // When safeJoin cannot place the key inside the folder, the run ends without a request,
    // without touching succeeded_ and without telling the delegate.
    if (!target) return;
    if (!kit::files::exists(*target)) {
        kit::files::makeDirectories(folder);
        if (!fetch(*target)) return;
    }
    succeeded_ = true;
    if (auto d = std::dynamic_pointer_cast<tubiao_down_load_delegate>(delegate())) d->down_load_tubiao_success(key);
}

bool tubiao_down_load::fetch(const std::string& target) {
    const std::string url = baseUrl() + return_down_load_img_str();
    const std::string part = target + ".part";
    auto request = kit::HttpRequest::create(url);
    request->setTimeOutSeconds(kTimeOutSeconds);
    request->setMaxDownloadBytes(kMaxBytes);
    request->setDownloadDestinationPath(part);
    request->setShouldContinueWhenAppEntersBackground(true);
    const bool finished = request->startSynchronous();
    // Every failure path removes the partial file and logs the URL with the reason, so the folder
    // holds either the finished icon or nothing under the key.
    auto fail = [&](const std::string& why) {
        kit::files::remove(part);
        kit::Log::warning("material icon " + url + ": " + why);
        return false;
    };
    if (!finished) return fail(request->error().message.empty() ? kit::toString(request->error().kind)
                                                                 : request->error().message);
    if (request->responseStatusCode() != 200) return fail("status " + std::to_string(request->responseStatusCode()));
    if (kit::files::size(part).value_or(0) < kMinBytes) return fail("too short for an icon");
    if (!kit::Image::fromFile(part)) return fail("not a picture");
    if (!kit::files::move(part, target)) return fail("cannot be stored");
    return true;
}
