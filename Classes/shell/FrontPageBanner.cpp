/*
 * Drives the home page's campaign icon through a chain of asynchronous steps. showInViewcontroller
 * records the page and delegate. getAdXml fetches the list, or reads the disk-cached copy when the
 * network is disabled, and parseList keeps only entries of kind 3 or 4. downloadAdImg queues each
 * icon and picture not yet cached, and queueDidFinish plays once a page is still held. play
 * filters entries through canPlay, playInRadom picks one and loads its icon, and placeIcon shows
 * it as a tagged button whose touch reaches the delegate. The ready and downloading flags, the
 * entry lists and the load time are shared across these callbacks, and clear resets them all.
 */
#include "Classes/shell/FrontPageBanner.h"

#include <algorithm>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "Classes/base/ImageCache.h"
#include "Classes/base/NetworkUnit.h"
#include "Classes/base/ShellXml.h"
#include "Classes/base/ShownPicture.h"
#include "Classes/widgets/QueltActionSheet.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/DateText.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/DiskCache.h"
#include "kit/net/HttpRequest.h"
#include "kit/net/RequestQueue.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ViewController.h"

using kit::HttpRequest;

namespace {

// The list and every picture use the same key scheme: the MD5 hex digest of the URL.
std::string key(const std::string& url) { return kit::Digest::md5Hex(url); }
// An empty URL never counts as cached, so an entry missing its icon or picture can never pass
// canPlay.
bool cached(const std::string& url) { return !url.empty() && kit::DiskCache::shared().contains(key(url)); }
bool isWeb(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

// Strict ICU parse in the full date and full time style for zh_Hans_CN, in the device zone when
// one is reported. ICU returns milliseconds, so the result is divided by 1000 to give seconds.
std::optional<double> parseFullStyle(const std::string& text) {
    std::unique_ptr<icu::DateFormat> f(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kFull, icu::DateFormat::kFull, icu::Locale("zh_Hans_CN")));
    if (!f) return std::nullopt;
    const std::string zone = kit::DateText::deviceZone();
    if (!zone.empty()) f->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
    f->setLenient(false);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    icu::ParsePosition pos(0);
    const UDate d = f->parse(u, pos);
    // Partial matches are rejected: a valid date followed by extra characters yields nothing, and
    // hasEnded then tries the server form.
    if (pos.getIndex() != u.length() || pos.getErrorIndex() >= 0 || U_FAILURE(status)) return std::nullopt;
    return d / 1000.0;
}

}  // namespace

FrontPageBanner::FrontPageBanner() {
    std::random_device seed;
    // Each instance gets its own Mersenne Twister, seeded once from random_device; setRandom
    // replaces it.
    random_ = [engine = std::mt19937(seed())]() mutable { return uint32_t(engine()); };
}

FrontPageBanner& FrontPageBanner::currentBanner() {
    static FrontPageBanner* banner = new FrontPageBanner();  // lives for the process; init is thread-safe
    return *banner;
}

std::string FrontPageBanner::listUrl() {
    const auto& s = kit::Settings::shared();
    // The app version is added to the query, so each version has its own list URL and therefore
    // its own disk-cache key.
    return "http://" + s.get(kit::Settings::kWebHost) + kListPath + "?v=" + kit::Bundle::main().version();
}

void FrontPageBanner::showInViewcontroller(const std::shared_ptr<kit::ViewController>& page,
                                           std::weak_ptr<FrontPageBannerDelegate> delegate) {
    target_ = page;
    delegate_ = std::move(delegate);
    // A ready list with its images plays again at once, or reloads when it is older than
    // kReloadAfter. An empty list starts loading. A list that is still downloading images is left
    // alone, because queueDidFinish plays once target_ is held.
    if (!bannerArray_.empty() && isAdXmlReady_ && isAdImgReady_) {
        if (isAdExpire()) resetBanner();
        else kit::performOnMainThread([this] { play(); });
    } else if (bannerArray_.empty()) {
        getAdXml();
    }
}

void FrontPageBanner::cancelShowBanner() {
    target_.reset();
    delegate_.reset();
}

bool FrontPageBanner::isAdExpire() const {
    // Only a list fetched from the network sets adLoadTime_, so a list read from disk never
    // expires by this test. For example, a list loaded at 1000 s counts as expired after 1300 s.
    return adLoadTime_ && kit::Clock::toSeconds(kit::Clock::now()) - kit::Clock::toSeconds(*adLoadTime_) > kReloadAfter;
}

void FrontPageBanner::resetBanner() {
    kit::Log::info("resetBanner");
    bannerArray_.clear();
    // The list and the XML and download flags are dropped before fetching again, so the guards in
    // downloadAdXml and downloadAdImg let the new round through.
    isDownloadingAdXml_ = isDownloadingAdImg_ = isAdXmlReady_ = false;
    getAdXml();
}

void FrontPageBanner::clear() {
    // Outstanding work is cancelled and its callbacks detached before the pointers are dropped, so
    // no finished request can refill the state that follows.
    if (bannerReq_) bannerReq_->cancel();
    if (queue_) {
        queue_->clearDelegates();
        queue_->cancelAllOperations();
    }
    queue_.reset();
    bannerReq_.reset();
    bannerArray_.clear();
    readyBannerArray_.clear();
    adLoadTime_.reset();
    isDownloadingAdXml_ = isDownloadingAdImg_ = isAdXmlReady_ = isAdImgReady_ = false;
    icon_.cancelAll();
    cancelShowBanner();
}

void FrontPageBanner::getAdXml() {
    // With a network the list is always downloaded. Only when the network is disabled does it fall
    // back to the stored text, found under the same URL key that requestFinished stores under.
    if (!NetworkUnit::sharedInstance()->isNetworkDisable()) {
        downloadAdXml();
        return;
    }
    auto text = kit::DiskCache::shared().text(key(listUrl()));
    if (!text) return;
    // A stored list with no kind 3 or 4 entries adopts nothing, and isAdXmlReady_ keeps its
    // earlier value.
    if (auto entries = parseList(*text, nullptr)) adopt(*entries);
    else kit::Log::info("document err :the stored list is not XML");
    if (isAdXmlReady_) downloadAdImg();
}

void FrontPageBanner::downloadAdXml() {
    // Repeated calls during a fetch do nothing; both the completion and the failure callback clear
    // the flag.
    if (isDownloadingAdXml_) return;
    isDownloadingAdXml_ = true;
    if (bannerReq_) bannerReq_->cancel();
    bannerReq_ = HttpRequest::create(listUrl());
    bannerReq_->setTimeOutSeconds(60);
    bannerReq_->setNumberOfTimesToRetryOnTimeout(1);
    bannerReq_->setShouldContinueWhenAppEntersBackground(true);
    bannerReq_->setUserInfo({{"url", listUrl()}});
    bannerReq_->setCompletionCallback([this](HttpRequest& r) { requestFinished(r); });
    bannerReq_->setFailedCallback([this](HttpRequest&) { isDownloadingAdXml_ = false; });
    bannerReq_->startAsynchronous();
}

std::optional<std::vector<FrontPageBanner::Entry>> FrontPageBanner::parseList(const std::string& text,
                                                                                std::string* tracking) {
    auto doc = ShellXml::parse(text);
    if (!doc) return std::nullopt;
    if (tracking) *tracking = doc->firstText("//root/ad_common/ad_common_url").value_or("");
    std::vector<Entry> out;
    const std::pair<const char*, const char*> fields[] = {
        {"ad/iphone_ad_enter", "iphone_ad_enter"}, {"iphone_icon", "iphone_icon"},
        {"channel_value", "channel_value"},       {"post_url", "post_url"},
        {"end_time", "end_time"},                 {"probability", "probability"},
        {"join_button", "join_button"},           {"sign_up/iphone_pic1", "iphone_pic1"},
        {"sign_up/iphone_pic1_ip5", "iphone_pic1_ip5"}, {"sign_up/pic_link", "pic_link"},
    };
    for (const auto& opus : doc->selectNodes("//root/opus")) {
        Entry e;
        for (const auto& [path, name] : fields) {
            std::optional<ShellXmlNode> node = opus;
            std::string p = path;
            // Walks a slash path one child per segment. For example, "sign_up/iphone_pic1" takes
            // child sign_up, then its iphone_pic1. A missing segment empties node and ends the
            // walk, leaving that field out of the entry.
            for (size_t start = 0; node && start <= p.size();) {
                const size_t slash = p.find('/', start);
                node = node->firstChild(p.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
                if (slash == std::string::npos) break;
                start = slash + 1;
            }
            if (node) e[name] = node->text();
        }
        // An entry without join_button counts as kind "" and is dropped.
        const std::string kind = e.count("join_button") ? e["join_button"] : "";
        if (kind == "3" || kind == "4") out.push_back(std::move(e));
    }
    return out;
}

void FrontPageBanner::adopt(const std::vector<Entry>& entries) {
    // An empty list keeps the previous bannerArray_ and the ready flag as they were.
    if (entries.empty()) return;
    bannerArray_ = entries;
    isAdXmlReady_ = true;
}

void FrontPageBanner::requestFinished(HttpRequest& r) {
    isDownloadingAdXml_ = false;
    // On an error, a non-200 status or an empty body, nothing changes beyond clearing the
    // downloading flag.
    if (r.error() || r.responseStatusCode() != 200 || r.responseData().empty()) return;
    std::string tracking;
    auto entries = parseList(r.responseData(), &tracking);
    if (!entries) {
        kit::Log::info("document err :the campaign list is not XML");
        return;
    }
    if (!entries->empty()) {
        adopt(*entries);
        // Only a non-empty list is written to disk (kept for kListLifetime) and stamps
        // adLoadTime_, so an empty reply leaves the earlier stored copy in place.
        kit::DiskCache::shared().storeDataInBackground(key(listUrl()), r.sharedResponseData(), kListLifetime);
        adLoadTime_ = kit::Clock::now();
    }
    // Runs whenever some list was adopted, even if this reply's list was empty.
    if (isAdXmlReady_) downloadAdImg();
    // The tracking address is pinged only when it is an http or https URL, and its reply is
    // ignored.
    if (isWeb(tracking)) {
        auto ping = HttpRequest::create(tracking);
        ping->setTimeOutSeconds(60);
        ping->setShouldContinueWhenAppEntersBackground(true);
        ping->startAsynchronous();
    }
}

std::string FrontPageBanner::pictureKey(const Entry& e) {
    // Four-inch screens use the ip5 picture. The empty string returned for a missing field makes
    // canPlay reject the entry and downloadAdImg skip it.
    const char* k = kit::Screen::mainScreen().isFourInch() ? "iphone_pic1_ip5" : "iphone_pic1";
    auto it = e.find(k);
    return it == e.end() ? std::string() : it->second;
}

void FrontPageBanner::downloadAdImg() {
    // Once set, this flag is cleared only by resetBanner or clear, so later calls do nothing until
    // then.
    if (isDownloadingAdImg_) return;
    isDownloadingAdImg_ = true;
    // The queue is created once and reused. It runs two downloads at a time, and a failed one does
    // not cancel the rest.
    if (!queue_) {
        queue_ = kit::RequestQueue::create();
        queue_->setMaxConcurrentOperationCount(2);
        queue_->setShouldCancelAllRequestsOnFailure(false);
        queue_->setRequestDidFinishCallback([this](HttpRequest& r) { imageDidFinish(r); });
        queue_->setRequestDidFailCallback([](HttpRequest&) { kit::Log::info("imageDidFail"); });
        queue_->setQueueDidFinishCallback([this](kit::RequestQueue&) { queueDidFinish(); });
    }
    size_t added = 0;
    for (const auto& e : bannerArray_) {
        auto icon = e.find("iphone_icon");
        // Two URLs per entry, the icon and the screen-size picture; empty or already cached ones
        // get no request.
        for (const std::string& url : {icon == e.end() ? std::string() : icon->second, pictureKey(e)}) {
            if (url.empty() || cached(url)) continue;
            auto req = HttpRequest::create(url);
            req->setTimeOutSeconds(60);
            req->setNumberOfTimesToRetryOnTimeout(1);
            req->setUserInfo({{"url", url}});
            queue_->addOperation(req);
            ++added;
        }
    }
    // When everything is already cached, nothing is queued and queueDidFinish runs directly, so
    // play does not wait for a queue that never starts.
    if (added) queue_->go();
    else queueDidFinish();
}

void FrontPageBanner::imageDidFinish(HttpRequest& r) {
    kit::Log::info("imageDidFinish");
    const std::string url = r.userInfo().count("url") ? r.userInfo().at("url") : "";
    kit::Log::info("image url: " + url);
    const std::string type = r.responseHeader("Content-Type").value_or("");
    // A download is stored only with a 200 status, a non-empty body, a JPEG or PNG content type
    // and a body that isOutsidePicture accepts. Otherwise the entry stays unplayable, since
    // canPlay needs both URLs cached.
    const bool picture = type.rfind("image/jpeg", 0) == 0 || type.rfind("image/png", 0) == 0;
    // The header tells a picture: the icon decodes when it shows, off the main thread.
    if (!r.error() && r.responseStatusCode() == 200 && !r.responseData().empty() && picture &&
        kit::isOutsidePicture(r.responseData()))
        kit::DiskCache::shared().storeDataInBackground(key(url), r.sharedResponseData(), kPictureLifetime);
}

void FrontPageBanner::queueDidFinish() {
    kit::Log::info("queueDidFinish");
    isAdImgReady_ = true;
    // Without a page nothing plays now; the ready flags stay set, so the next showInViewcontroller
    // plays straight away.
    if (target_.lock()) play();
}

bool FrontPageBanner::hasEnded(const std::string& endTime, double now) {
    if (endTime.empty()) return false;
    std::optional<double> end = parseFullStyle(endTime);
    // If both parsers fail, end stays empty and the entry never counts as ended.
    if (!end) end = kit::DateText::parseServer(endTime);
    // The end moment itself counts as ended: now equal to end gives true.
    return end && !(now < *end);
}

bool FrontPageBanner::canPlay(const Entry& e) const {
    auto get = [&](const char* k) { auto it = e.find(k); return it == e.end() ? std::string() : it->second; };
    const std::string kind = get("join_button");
    if (kind != "3" && kind != "4") return false;
    const std::string icon = get("iphone_icon"), picture = pictureKey(e);
    if (icon.empty() || picture.empty()) return false;
    if (hasEnded(get("end_time"), kit::Clock::toSeconds(kit::Clock::now()))) return false;
    // Both the icon and the screen-size picture must already be on disk before an entry may be
    // picked.
    return cached(icon) && cached(picture);
}

void FrontPageBanner::play() {
    // Rebuilt on every play, so entries that have ended, or whose files left the cache since the
    // last play, drop out.
    readyBannerArray_.clear();
    for (const auto& e : bannerArray_)
        if (canPlay(e)) readyBannerArray_.push_back(e);
    if (!readyBannerArray_.empty()) playInRadom();
}

void FrontPageBanner::playInRadom() {
    auto page = target_.lock();
    if (!page || readyBannerArray_.empty()) return;
    // For example, a draw of 7 with 3 ready entries picks index 1.
    const size_t index = size_t(random_()) % readyBannerArray_.size();
    kit::Log::info("radom index: " + std::to_string(index));
    const Entry entry = readyBannerArray_[index];
    // Only the latest pick (a new one replaces it), on the page it was for. The icon comes no
    // larger than its frame, which follows its shape: the copy's header tells it (without one,
    // the largest frame an icon may have).
    std::weak_ptr<kit::ViewController> asker = page;
    const auto header = kit::cachedPictureShownSize(key(entry.at("iphone_icon")));
    const kit::Size shown = header ? iconFrame(*header, 0).size : kit::Size(kIconMaxWidth, kIconMaxHeight);
    ImageCache::getImageByCache(
        icon_, entry.at("iphone_icon"), ShownPicture::wish(shown, kit::kOutsideIconPixels),
        [this, asker, entry](const kit::ImagePtr& icon) {
            auto p = asker.lock();
            // The icon is placed only while the asking page is alive and is still the current
            // target. A page swapped out or released since the request gets nothing.
            if (icon && p && target_.lock() == p) placeIcon(*p, entry, icon);
        },
        "pick");
}

void FrontPageBanner::placeIcon(kit::ViewController& page, const Entry& entry, const kit::ImagePtr& icon) {
    const auto& view = page.view();
    const kit::Rect frame = iconFrame(icon->size(), view->bounds().height());
    // The button carrying kIconTag is reused, so repeated plays replace its picture and entry
    // instead of stacking buttons.
    auto* existing = dynamic_cast<ExButton*>(view->viewWithTag(kIconTag));
    std::shared_ptr<ExButton> button;
    if (existing) {
        button = std::static_pointer_cast<ExButton>(existing->self());
    } else {
        button = kit::View::make<ExButton>(frame);
        button->setTag(kIconTag);
        button->setBackgroundColor(kit::Color::clear());
        ExButton* raw = button.get();
        button->addAction(
            [this, raw] {
                auto it = raw->info().find("frontPageBannerInfo");
                if (it == raw->info().end()) return;
                if (const auto* e = std::any_cast<Entry>(&it->second)) onClickAd(*e);
            },
            kit::ControlEvent::TouchUpInside);
        // Below the centre piece while it is touched; on top when nothing carries its tag.
        if (kit::View* centre = view->viewWithTag(kCentreTag); centre && centre->parent() == view.get())
            view->insertSubviewBelow(button, centre);
        else
            view->addSubview(button);
    }
    // Set on every call, also for a reused button, because each icon's size and the page's height
    // can differ.
    button->setFrame(frame);
    button->setInfo({{"frontPageBannerInfo", entry}});
    button->setBackgroundImage(icon);
}

kit::Rect FrontPageBanner::iconFrame(kit::Size icon, double H) {
    // Half the pixel size. A 96×128 icon gives 48×64 and fits as it is. A 120×100 icon gives
    // 60×50, fit = min(48/60, 64/50) = 0.8, giving 48×40.
    double w = icon.width / 2, h = icon.height / 2;
    // Whatever size the service's picture has, the icon never reaches over the home's controls.
    if (const double fit = std::min(kIconMaxWidth / w, kIconMaxHeight / h); fit < 1) {
        w *= fit;
        h *= fit;
    }
    // For the 48×40 case on a 480-point page, the frame is x = 272, y = 400.
    return kit::Rect(320 - w, H - 40 - h, w, h);
}

void FrontPageBanner::onClickAd(const Entry& entry) {
    // Does nothing once the delegate is gone or cancelShowBanner has run.
    if (auto d = delegate_.lock()) d->enterFullScreen(entry);
}
