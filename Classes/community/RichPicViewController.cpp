/*
 * Shows one work as a scrolling table. Row 0 is the title, rows 1..n are the pieces (a picture
 * above its caption), and the last row is the styled body text. setAid or setItem_id starts the
 * reply request, and parseXmlData fills the fields and reloads the table. Each piece's picture
 * comes from the in-memory map if it is there. Otherwise it comes from a worker decode of the disk
 * cache's copy, or from a download into a temporary file that is decoded on a worker and then
 * stored in the disk cache. pictureReady keeps the scaled result and reloads the table, or defers
 * the reload while the table scrolls.
 */
#include "Classes/community/RichPicViewController.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "Classes/base/ImageScale.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/base/StringHelper.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "Classes/widgets/StyledContentLabel.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/DiskCache.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Screen.h"
#include "kit/ui/StyledText.h"
#include "kit/ui/TextMeasure.h"

namespace {

// Near-white page colour that shows behind the transparent table and cells.
const kit::Color kPage = kit::Color::rgba(254 / 255.0, 253 / 255.0, 248 / 255.0);

// Height of the text wrapped by character at a 320-point width. Empty text measures 0, so a row
// with no caption adds nothing for it.
double textHeight(const std::string& text, double size) {
    if (text.empty()) return 0;
    return kit::measureText(text, kit::Font::systemFont(size), kit::Size{320, 0}, kit::text::LineBreak::CharacterWrap).height;
}

// Whole points, truncated: the picture's height at 320 points wide.
double heightAt320(kit::Size s) { return s.width > 0 ? std::trunc(s.height * 320 / s.width) : 0; }
// A null image measures 0, as a zero-width size does. For example, a 1000×333 picture gives
// trunc(106.56) = 106.
double heightAt320(const kit::ImagePtr& image) { return image ? heightAt320(image->size()) : 0; }

kit::StyledText styled(const std::string& content) {
    // Tries the content as XHTML first. When that gives nothing, the content is shown as plain
    // text, so broken markup still appears.
    auto s = kit::StyledText::fromXHTML(content, true, true);
    return s ? *s : kit::StyledText::fromText(content, true);
}

// A fresh private file under tmp/ for one download; "" when none could be made.
std::string uniqueTempFile() {
    // Makes tmp/ first, because mkstemp cannot create a file in a missing directory.
    if (!kit::files::makeDirectories(kit::Paths::tmp())) return {};
    std::string pattern = kit::Paths::tmp() + "/piece-XXXXXX";
    // mkstemp rewrites the XXXXXX in place and creates the file exclusively, so two downloads
    // never get the same path.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return {};
    ::close(fd);
    // Only the name is returned. The descriptor is closed because the download later writes to the
    // path itself.
    return pattern;
}

}  // namespace

// --- cell

RichPicViewCell::RichPicViewCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    // Both views start at zero height; layoutSubviews sizes them once a picture and a caption are
    // set.
    pic_ = std::make_shared<kit::ImageView>(kit::Rect(0, 0, 320, 0));
    title_ = std::make_shared<kit::Label>(kit::Rect(0, 0, 320, 0));
    title_->setBackgroundColor(kit::Color::clear());
    contentView().addSubview(pic_);
    contentView().addSubview(title_);
}

void RichPicViewCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    // With no picture or an empty caption, the frames stay as they were.
    if (!pic_->image() || title_->text().empty()) return;
    const double h = heightAt320(pic_->image());
    pic_->setFrame(kit::Rect(0, 0, 320, h));
    // The caption sits directly under the picture, both 320 wide. This is the same as pieceHeight
    // without its 20-point padding.
    title_->setFrame(kit::Rect(0, h, 320, textHeight(title_->text(), 14)));
}

// --- pictures

kit::ImagePtr ImagesManager::resizeImageToNewSize(const kit::ImagePtr& image, kit::Size newSize) {
    // Drawn as it shows (its orientation applied), so a sideways photo comes out upright.
    return ImageScale::cropCenterAndScaleImageToSize(image, newSize);
}

kit::Size ImagesManager::pieceSize(const kit::ImagePtr& image) {
    const double h = heightAt320(image);
    // A screen mode 640 pixels wide keeps pieces at double size. For example, a 640×480 photo is
    // kept at 640×480 there and at 320×240 elsewhere.
    return kit::Screen::mainScreen().currentModeSize().width == 640 ? kit::Size{640, 2 * h} : kit::Size{320, h};
}

ImagesManager::ImagesManager()
    : userPlaceholder_(kit::Image::named("user64.png")), hotPlaceholder_(kit::Image::named("hotImage.png")) {}

kit::ImagePtr ImagesManager::getImageWithUrl(const std::string& url, int type, Arrived arrived) {
    if (url.empty() || (type != 0 && type != 1)) return nullptr;
    // Each type has its own map, so one address can be held both as an avatar and as a post
    // picture at different sizes.
    auto& cache = type == 0 ? icons_ : zorazImages_;
    if (auto it = cache.find(url); it != cache.end()) return it->second;
    // Disk-cache entries are keyed by the md5 of the address, the same key the controller uses.
    const std::string key = StringHelper::md5(url);
    if (kit::DiskCache::shared().contains(key)) {
        // The disk cache's copy is decoded and scaled off the main thread; the placeholder shows
        // meanwhile, and the scaled picture is kept for the next call.
        const bool retina = kit::Screen::mainScreen().currentModeSize().width == 640;
        // Square side by kind and screen. An avatar gets 100 on a 640-wide mode and 50 otherwise;
        // a post picture gets 290 or 145.
        const double side = type == 0 ? (retina ? 100 : 50) : (retina ? 290 : 145);
        kit::PictureWish wish;
        wish.maxPixels = kit::kOutsideIconPixels;
        wish.shape = [side](const kit::ImagePtr& image) {
            return ImageScale::cropCenterAndScaleImageToSize(image, {side, side});
        };
        wish.shapeName = "side " + std::to_string(int(side));
        // The ask is keyed by type and address, so the two kinds of the same address are separate
        // asks.
        decodes_.ask(
            kit::PictureSource::fromCache(key), wish,
            [this, url, type, arrived = std::move(arrived)](const kit::ImagePtr& scaled) {
                // A failed decode caches nothing, so later calls return the placeholder and ask
                // again.
                if (!scaled) return;
                (type == 0 ? icons_ : zorazImages_)[url] = scaled;
                if (arrived) arrived(scaled);
            },
            std::to_string(type) + ":" + url);
    }
    // The placeholder is returned both while a decode runs and when the disk has no copy. No
    // download is started here.
    return type == 0 ? userPlaceholder_ : hotPlaceholder_;
}

// --- screen

RichPicViewController::RichPicViewController(std::string nibName)
    : nibName_(std::move(nibName)), placeholder_(kit::Image::named("blogImageLoading.png")) {
    setTitle(kTitle);
}

RichPicViewController::~RichPicViewController() {
    if (request_) request_->cancel();
    if (queue_) {
        queue_->clearDelegates();
        queue_->cancelAllOperations();
    }
    // Downloads whose pictures never came back: their answers die with the screen.
    diskDecodes_.cancelAll();
    // No callback is left to delete these temporary files, so they are removed here.
    for (const auto& [slot, path] : downloaded_) kit::files::remove(path);
}

void RichPicViewController::viewDidLoad() {
    if (kit::Device::systemVersionNumber() >= 7) {
        setExtendedLayoutIncludesOpaqueBars(false);
        setEdgesForExtendedLayout(2 | 4 | 8);  // left, bottom, right
    }
    // The table is the screen's height less 44 points.
    const double h = kit::Screen::mainScreen().bounds().height() - 44;
    table_ = std::make_shared<kit::TableView>(kit::Rect(0, 0, 320, h), kit::TableViewStyle::Plain);
    table_->setSeparatorColor(kit::Color::clear());
    table_->setBackgroundColor(kit::Color::clear());
    auto self = sharedAs<RichPicViewController>();
    table_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    table_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    view()->setBackgroundColor(kPage);
    view()->addSubview(table_);
    navigationItem().setTitleView(MyBarButtonItem::titleView(title()));
    // The back button captures only a weak pointer, so the navigation item does not keep the
    // controller alive.
    std::weak_ptr<RichPicViewController> weak = self;
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto s = weak.lock()) s->goBack();
    }));
    // setAid or setItem_id may run before the view loads, when requestWork cannot show the
    // overlay. So the overlay is shown here if that request is still running.
    if (request_ && !request_->isFinished() && !overlay_) overlay_ = kit::ProgressHUD::showHUDAddedTo(view(), true);
}

void RichPicViewController::goBack() {
    if (auto nav = navigationController()) nav->popViewController(true);
}

void RichPicViewController::setAid(const std::string& aid, const std::string& bid) {
    aid_ = aid;
    blogId_ = bid;
    // setAid and setItem_id both go through requestWork, so the most recent call replaces any
    // running request.
    requestWork("Blog/get_blog_info.php?aid=" + aid + "&bid=" + bid);
}

void RichPicViewController::setItem_id(const std::string& itemId, const std::string& itemType) {
    itemId_ = itemId;
    itemType_ = itemType;
    requestWork("Blog/get_blog_info.php?item_id=" + itemId + "&item_type=" + itemType);
}

void RichPicViewController::requestWork(const std::string& path) {
    const std::string url = NetworkUtils::creatRequestUrl(path);
    kit::Log::info("作品url:" + url);
    // The overlay is shown only once a view exists; viewDidLoad covers the earlier case.
    if (isViewLoaded() && !overlay_) overlay_ = kit::ProgressHUD::showHUDAddedTo(view(), true);
    // Cancelling the previous request keeps an older reply from overwriting the newer work.
    if (request_) request_->cancel();
    request_ = kit::HttpRequest::create(url);
    request_->setUserInfo({{"url", url}});
    std::weak_ptr<RichPicViewController> weak = weakAs<RichPicViewController>();
    // The callbacks hold a weak pointer, so a reply that arrives after the controller is gone is
    // ignored.
    request_->setCompletionCallback([weak](kit::HttpRequest& r) {
        if (auto self = weak.lock()) self->workFinished(r);
    });
    request_->setFailedCallback([weak](kit::HttpRequest&) {
        // A failure only removes the overlay; the table keeps whatever it showed.
        if (auto self = weak.lock()) self->removeOverlay();
    });
    request_->startAsynchronous();
}

void RichPicViewController::removeOverlay() {
    if (overlay_) overlay_->hide(true);
    // Resetting after hiding keeps the "no overlay yet" checks in requestWork and viewDidLoad
    // correct for the next request.
    overlay_.reset();
}

void RichPicViewController::workFinished(kit::HttpRequest& r) {
    removeOverlay();
    // The overlay is already gone; an empty body is simply not parsed.
    if (r.responseData().empty()) return;
    parseXmlData(r.responseData());
}

bool RichPicViewController::parseXmlData(const std::string& data) {
    bool read = false;
    if (auto doc = ShellXml::parse(data)) {
        auto result = doc->root().childText("result");
        auto blog = doc->root().firstChild("blog");
        // Only a root whose result text equals "0000" and that has a blog child is read; any other
        // reply changes no field.
        if (result && *result == "0000" && blog) {
            blogTitle_ = blog->childText("title").value_or("");
            content_ = blog->childText("content").value_or("");
            // 30 points is the content row's height when there is no content. With content, the
            // label is measured 310 wide (5-point margins) and 30 is added, so a 200-point text
            // gives 230.
            contentHeight_ = 30;
            if (!content_.empty()) {
                StyledContentLabel label(kit::Rect(5, 0, 310, 0));
                label.setText(styled(content_));
                // The 100000 height bound lets the measured height grow without a cap.
                contentHeight_ = label.sizeThatFits(kit::Size(310, 100000)).height + 30;
            }
            userid_ = blog->childText("user-id").value_or("");
            userName_ = blog->childText("user-name").value_or("");
            // Pieces are appended to items_, which is not cleared here, so a second readable reply
            // adds its pieces after the first reply's pieces.
            for (const auto& item : doc->selectNodes("//item"))
                items_.push_back({item.childText("title").value_or(""), item.childText("image-url").value_or("")});
            read = true;
        }
    }
    // The table reloads whether or not the reply was read.
    if (table_) table_->reloadData();
    return read;
}

// --- the column

int RichPicViewController::tableViewNumberOfRowsInSection(kit::TableView*, int) { return int(items_.size()) + 2; }

double RichPicViewController::pieceHeight(kit::Size picture, const std::string& caption) const {
    // Adds 20 points of padding. For example, a 640×480 picture with a caption measuring 17 gives
    // 240 + 17 + 20 = 277.
    return heightAt320(picture) + textHeight(caption, 14) + 20;
}

double RichPicViewController::tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) {
    const int n = int(items_.size());
    // Row 0 is the title: 20 points when the title is empty, otherwise its measured height plus
    // 20.
    if (ip.row == 0) return blogTitle_.empty() ? 20 : textHeight(blogTitle_, 17) + 20;
    // Any row after the last piece (row n+1) is the content row.
    if (ip.row > n) return contentHeight_;
    const Piece& piece = items_[size_t(ip.row - 1)];
    // Height sources are tried in order: memory, then the disk copy's header, then the
    // placeholder. A row's height can therefore change when its picture arrives and the table
    // reloads.
    if (kit::ImagePtr image = memoryImage(piece.imageUrl)) return pieceHeight(image->size(), piece.title);
    // The disk cache's copy is measured by its header; it is decoded when its row shows.
    if (auto size = kit::cachedPictureShownSize(StringHelper::md5(piece.imageUrl))) return pieceHeight(*size, piece.title);
    // With no placeholder, the zero size gives a picture height of 0.
    return pieceHeight(placeholder_ ? placeholder_->size() : kit::Size(), piece.title);
}

kit::ImagePtr RichPicViewController::memoryImage(const std::string& url) const {
    auto it = images_.find(url);
    return it == images_.end() ? nullptr : it->second;
}

void RichPicViewController::remember(const std::string& url, kit::ImagePtr image) {
    // At kMemoryLimit entries the whole map is emptied rather than one entry, so it never holds
    // more than 10. For example, storing an eleventh address first clears the ten held.
    if (images_.size() > kMemoryLimit - 1) images_.clear();
    images_[url] = std::move(image);
}

namespace {

// A picture as the rows show it: scaled to its piece of the row on the decoder thread.
kit::PictureWish pieceWish() {
    kit::PictureWish wish;
    // The shape runs on the decoder thread and computes pieceSize from the decoded picture itself.
    wish.shape = [](const kit::ImagePtr& image) {
        return ImagesManager::resizeImageToNewSize(image, ImagesManager::pieceSize(image));
    };
    wish.shapeName = "piece";
    return wish;
}

}  // namespace

kit::ImagePtr RichPicViewController::pictureFor(const std::string& url) {
    // Returns a picture only when it is held in memory. Otherwise it starts a disk decode or a
    // download and returns null, and the cell shows the placeholder until pictureReady reloads.
    if (auto image = memoryImage(url)) return image;
    const std::string key = StringHelper::md5(url);
    if (!kit::DiskCache::shared().contains(key)) {
        // addImageUrlToQueue itself ignores addresses that were already queued once.
        addImageUrlToQueue(url);
        return nullptr;
    }
    // cellForRow runs again on every reload, so a decode already running for this key is not asked
    // for twice.
    if (diskDecodes_.pending(key)) return nullptr;
    // Decoded and scaled on a worker like a download; a copy that is no picture is downloaded.
    diskDecodes_.ask(
        kit::PictureSource::fromCache(key), pieceWish(),
        [this, url](const kit::ImagePtr& scaled) {
            if (scaled) pictureReady(url, scaled);
            else addImageUrlToQueue(url);
        },
        key);
    return nullptr;
}

kit::TableViewCellPtr RichPicViewController::tableViewCellForRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) {
    const int n = int(items_.size());
    // Piece rows reuse "TextAndImage" cells; the title and content rows share plain "Text" cells.
    if (ip.row >= 1 && ip.row <= n) {
        auto cell = std::dynamic_pointer_cast<RichPicViewCell>(tv->dequeueReusableCellWithIdentifier("TextAndImage"));
        if (!cell) cell = std::make_shared<RichPicViewCell>("TextAndImage");
        cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(kit::Color::clear());
        const Piece& piece = items_[size_t(ip.row - 1)];
        kit::ImagePtr image = pictureFor(piece.imageUrl);
        cell->pic()->setImage(image ? image : placeholder_);
        auto& title = *cell->title();
        title.setText(piece.title);
        title.setFont(kit::Font::systemFont(14));
        title.setTextAlignment(kit::TextAlignment::Center);
        title.setLineBreakMode(kit::LineBreakMode::CharacterWrap);
        title.setNumberOfLines(0);
        // A reused cell's frames still fit its previous picture, so layout is requested again.
        cell->setNeedsLayout();
        return cell;
    }
    auto cell = tv->dequeueReusableCellWithIdentifier("Text");
    if (!cell) cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "Text");
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(kit::Color::clear());
    // Iterates over a copy because removal changes the subview list. This drops the content label
    // a reused "Text" cell may carry, so a title row never shows old content.
    for (auto& v : std::vector(cell->contentView().subviews()))
        if (v.get() != &cell->textLabel()) v->removeFromSuperview();
    auto& label = cell->textLabel();
    if (ip.row == 0) {
        label.setText(blogTitle_);
        label.setTextAlignment(kit::TextAlignment::Center);
        label.setFont(kit::Font::systemFont(17));
        label.setNumberOfLines(0);
        label.setLineBreakMode(kit::LineBreakMode::CharacterWrap);
    } else {
        // The content row shows its text in the added styled label, so textLabel is blanked.
        label.setText("");
        if (!content_.empty()) {
            auto text = std::make_shared<StyledContentLabel>(kit::Rect(5, 0, 310, 0));
            text->setBackgroundColor(kit::Color::clear());
            text->setTag(kContentTag);
            text->setText(styled(content_));
            text->sizeToFit();
            cell->contentView().addSubview(text);
        }
    }
    return cell;
}

void RichPicViewController::scrollViewDidEndDecelerating(kit::ScrollView*) {
    // Performs the single reload that pictureReady deferred while the table was scrolling.
    if (needToReloadData_ && table_) table_->reloadData();
    needToReloadData_ = false;
}

// --- downloads

bool RichPicViewController::checkIfNeedToDownload(const std::string& url) {
    // True only the first time an address is seen. The set is never emptied, so a later call for
    // the same address starts nothing, whatever became of the first download.
    return imgsDownload_.insert(url).second;
}

void RichPicViewController::addImageUrlToQueue(const std::string& url) {
    if (url.empty() || !checkIfNeedToDownload(url)) return;
    const std::string path = uniqueTempFile();
    // Without a temporary file the download is not started.
    if (path.empty()) {
        kit::Log::warning("work pieces: no temporary file for a picture");
        return;
    }
    // The queue is created on the first download. It runs two requests at a time, and one failure
    // leaves the others running.
    if (!queue_) {
        queue_ = kit::RequestQueue::create();
        queue_->setMaxConcurrentOperationCount(kConcurrentDownloads);
        queue_->setShouldCancelAllRequestsOnFailure(false);
    }
    auto request = kit::HttpRequest::create(url);
    request->setUserInfo({{"url", url}});
    request->setDownloadDestinationPath(path);
    std::weak_ptr<RichPicViewController> weak = weakAs<RichPicViewController>();
    request->setCompletionCallback([weak, path](kit::HttpRequest& r) {
        // If the controller is gone, the finished file has no owner, so it is deleted here.
        if (auto self = weak.lock()) self->imgRequestFinished(r, path);
        else kit::files::remove(path);
    });
    request->setFailedCallback([weak, path](kit::HttpRequest&) {
        // A failed download deletes its file and removes the overlay.
        kit::files::remove(path);
        if (auto self = weak.lock()) self->removeOverlay();
    });
    queue_->addOperation(request);
    queue_->go();
}

void RichPicViewController::imgRequestFinished(kit::HttpRequest& r, const std::string& path) {
    const auto type = r.responseHeader("Content-Type").value_or("");
    // rfind at position 0 is a prefix test, so a type such as "image/png; charset" also counts as
    // a picture.
    const bool picture = type.rfind("image/jpeg", 0) == 0 || type.rfind("image/png", 0) == 0;
    if (r.responseStatusCode() != 200 || r.error() || !picture) {
        kit::files::remove(path);
        return;
    }
    // Uses the address stored in userInfo, falling back to the request's own URL.
    const std::string url = r.userInfo().count("url") ? r.userInfo().at("url") : r.url();
    // Decoded and scaled off the main thread, one ask per address. The file is the ask's until
    // it ends, however it ends: an earlier ask this one replaces never answers, so its file goes now.
    const std::string slot = "download:" + url;
    dropDownload(slot);
    downloaded_[slot] = path;
    diskDecodes_.ask(
        kit::PictureSource::fromFile(path), pieceWish(),
        [this, slot, path, url](const kit::ImagePtr& scaled) {
            // The entry is erased only if it still names this file. A newer download of the same
            // address may have replaced it with a different file.
            if (auto held = downloaded_.find(slot); held != downloaded_.end() && held->second == path)
                downloaded_.erase(held);
            // Only a body that decodes enters the disk cache, unscaled.
            if (!scaled || !kit::DiskCache::shared().storeFile(StringHelper::md5(url), path)) kit::files::remove(path);
            // pictureReady ignores a null picture, so a failed decode only deletes the file.
            pictureReady(url, scaled);
        },
        slot);
    // An ask the door did not take (the app is quitting) is never answered.
    if (!diskDecodes_.pending(slot)) dropDownload(slot);
}

void RichPicViewController::dropDownload(const std::string& slot) {
    // Deletes the file and its entry together; does nothing when the slot holds no file.
    auto held = downloaded_.find(slot);
    if (held == downloaded_.end()) return;
    kit::files::remove(held->second);
    downloaded_.erase(held);
}

void RichPicViewController::pictureReady(const std::string& url, kit::ImagePtr scaled) {
    if (!scaled) return;
    remember(url, std::move(scaled));
    // No reload happens while the user drags or the table decelerates. The flag makes
    // scrollViewDidEndDecelerating reload once when scrolling stops.
    if (table_ && (table_->isDragging() || table_->isDecelerating())) needToReloadData_ = true;
    else if (table_) table_->reloadData();
}
