#pragma once
// The screen behind every post feed: one post per table section in a BlogCell, a
// pull-to-refresh header, an empty-feed row and a load-more row. It sends the requests its
// subclasses build, reads the replies, keeps each post's markup and heights, fetches icons
// and pictures two at a time, decodes them on workers within a budget fit for a feed row
// (those the disk cache holds too: a row shows its placeholder until they come, and is
// measured from the picture's header meanwhile), keeps them in memory caches of five entries
// and a bounded size over the disk cache, and handles the taps on a post. Subclasses fill the
// two refresh hooks and their own set-up.
//
// A page larger than an ordinary one (PostTexts::kMadeHereBytes) is read off the main thread:
// on a worker the reply (or the disk cache's copy of a first page) is parsed, a reply kept in
// the disk cache, and each post's text made into markup, read and laid out at its row's width.
// The page comes back whole, so a row never shows without its text, and pages show in the
// order they came whichever way each was read.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/community/model/BlogListReader.h"
#include "kit/net/OutsidePictures.h"
#include "Classes/widgets/PageReader.h"
#include "Classes/widgets/PostTexts.h"
#include "Classes/widgets/RequestUIViewController.h"
#include "Classes/widgets/StyledContentLabel.h"
#include "kit/graphics/Image.h"
#include "kit/ui/PullToRefreshHeader.h"
#include "kit/ui/TableView.h"

class BlogCell;

class BlogListViewController : public RequestUIViewController,
                               public BlogListReader,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate,
                               public StyledContentLabelDelegate,
                               public kit::PullToRefreshHeaderDelegate,
                               public kit::AlertViewDelegate {
public:
    static constexpr double kPullDistance = kit::PullToRefreshHeader::kTriggerDistance;
    static constexpr int kDeleteAlertTag = 123;
    static constexpr size_t kMemoryCacheLimit = 5;
    static constexpr size_t kMemoryCacheBytes = 24ull << 20;  // decoded pixels in each cache
    static constexpr const char* kDeleteNotification = "deleteSucess";

    BlogListViewController();
    ~BlogListViewController() override;

    void viewDidLoad() override;
    void didReceiveMemoryWarning() override;

    // Hooks.
    virtual void pullDownToRefresh() {}
    virtual void pullUpToRefresh() {}
    virtual void sendBlog() {}

    // Table.
    int numberOfSectionsInTableView(kit::TableView*) override;
    int tableViewNumberOfRowsInSection(kit::TableView*, int) override { return 1; }
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) override;
    void scrollViewDidScroll(kit::ScrollView* sv) override;
    void scrollViewDidEndDragging(kit::ScrollView* sv, bool willDecelerate) override;

    void hiddenRefreshHeader(bool hidden);

    // Requests a feed page; the reply replaces the list when isLoadingNew is set as it is
    // shown, else it is appended. The loading flags stay set until it is shown.
    void blogRequest(const std::string& url);
    void blogRequestFinished(kit::HttpRequest& request);
    void blogRequestFailed(kit::HttpRequest& request);

    // The cache-first start: a cached reply under either address is shown (a large one once
    // read), then (with a network) the first page is asked on the address of the current network.
    void startWithCachedFirstPage(const std::string& wifiUrl, const std::string& wwanUrl);
    // Pages being read or waiting to be (tests).
    size_t pagesReading() const { return pages_.count(); }

    // Appends the posts' rows with their texts as a worker made them (one per post), or made
    // here when none are given.
    void addOtherDataArray(const std::vector<MiniBlogPtr>& posts,
                           const std::vector<std::shared_ptr<const PostText>>& texts = {});
    void removeOtherDataArray();

    // A post text's markup, read and measured here, as the rows once were (tests compare).
    double contentHeightByText(const std::string& xhtml) const;
    double contentHeight(size_t index) const;
    // A post's text as a row shows it: its markup, read and laid out at the row's width.
    static PostText postText(std::string_view content);
    // From the picture held in memory, else from the header of the disk cache's copy (nothing
    // is decoded), else the loading picture's 310.
    double imageHeightByUrl(const std::string& url) const;
    double imageHeight(size_t index) const;
    double blogHeight(size_t index) const;

    void downloadIconWithIndex(size_t index);
    void downloadMainImageWithIndex(size_t index);
    // Bulk fetches: the pictures of `length` posts from `start`; every picture not held yet;
    // the thumbnails missing from the disk cache, five at a time, then the table reloads.
    void downloadMainImagesFromIndex(int start, int length);
    void downloadMainImages();
    void downloadThrumb();
    // The icon or picture held in memory under the key, or nullptr. One only the disk cache
    // holds is decoded on a worker when a row shows it, and enters memory then.
    kit::ImagePtr getUserIcon(const std::string& key) const;
    kit::ImagePtr getBlogImage(const std::string& key) const;
    // Disk-cache copies on their way (tests).
    size_t cachedDecodesPending() const { return diskDecodes_.pendingCount(); }

    // Taps.
    void clickContentLabel(const std::string& url) override;
    virtual void clickOnIcon(int index);
    void clickOnGif(int index);
    void clickOnZanBtn(int index);
    // Comments and the like list are not offered here: logged out, only the login sheet.
    void clickOnCommentBtn(int index);
    void clickOnCommentList(int index);
    void clickOnZanList(int index);
    void clickOnTrash(int index);
    void alertViewClickedButtonAtIndex(kit::AlertView* alert, int index) override;
    void clickOnTuijian() {}
    void goBack();

    // A reply that may be a picture: status 200 and a JPEG or PNG type. Whether its bytes
    // decode is found on a worker.
    static bool isPictureReply(const kit::HttpRequest& request);

    static std::string getBlogSourceWithSendBy(const std::string& sendBy, const std::string& miniblogfrom);

    // The header asks these.
    void pullToRefreshHeaderDidTriggerRefresh(kit::PullToRefreshHeader*) override {}
    bool pullToRefreshHeaderIsLoading(kit::PullToRefreshHeader*) override { return isLoadingNew || isLoadingMore; }

    // Opens a screen from a post: pushed on this screen's navigation stack; review feeds
    // route it through their holder.
    virtual void pushScreen(const kit::ViewControllerPtr& screen);
    // The gps link's lookup finished: the map opens at this position.
    void showMap(const std::string& latitude, const std::string& longitude);

    const std::shared_ptr<kit::TableView>& myTableView() const { return myTableView_; }
    const std::shared_ptr<kit::PullToRefreshHeader>& refreshHeader() const { return refreshHeader_; }
    const std::vector<MiniBlogPtr>& blogArray() const { return blogArray_; }
    const std::vector<std::string>& contentArray() const { return contentArray_; }
    const std::vector<int>& zanFlagArray() const { return zanFlagArray_; }
    size_t memoryIconCount() const { return userIconDic_.entries.size(); }
    size_t memoryPictureCount() const { return statusImageDic_.entries.size(); }
    size_t memoryCacheBytes() const { return userIconDic_.bytes + statusImageDic_.bytes; }
    int total = 0;
    bool isLoadingMore = false;
    bool hasLoaded = false;
    bool isZorazReviewBlogList = false;
    bool isLoadingNew = false;
    bool isFromUserViewController = false;

protected:
    // The start of a feed's pull-down or pull-up: offline it alerts (a pull-down's header goes
    // back at once) and answers false; otherwise the loading flag is set and the table shows it.
    bool beginPullDown();
    bool beginPullUp();
    // The time stamp of the oldest post shown, for asking the page before it.
    std::string oldestStamp() const;

    std::vector<MiniBlogPtr> blogArray_;
    std::shared_ptr<kit::TableView> myTableView_;
    std::shared_ptr<kit::PullToRefreshHeader> refreshHeader_;
    // Shows the post at i in a cell: icon, name, time, picture, text, buttons.
    void fillCell(BlogCell& cell, size_t i);
    // The screen's own navigation stack, or nothing.
    kit::NavigationController* ownNavigation() const;
    // Whether the viewer wrote the post.
    static bool viewerOwns(const MiniBlog& post);
    // A review feed's row tap: the restaurant its text names opens, unless a link in the
    // text was just tapped; the load-more row pages.
    void selectReviewRow(kit::TableView* tv, const kit::IndexPath& ip);
    // The restaurant page that loads the restaurant by id.
    static kit::ViewControllerPtr restaurantScreen(const std::string& shopId);

private:
    struct PictureCache {
        std::map<std::string, kit::ImagePtr> entries;
        size_t bytes = 0;  // of the decoded pixels
        void clear() {
            entries.clear();
            bytes = 0;
        }
    };
    void pictureFinished(kit::HttpRequest& r, bool icon);
    // The row's icon or picture from the disk cache's copy, decoded on a worker; without a
    // copy, or with one that is no picture, it is downloaded.
    void showCachedIcon(size_t index);
    void showCachedPicture(size_t index);
    // Notes the row as waiting for the copy; true when it is the first, which asks for it.
    bool waitForCopy(const std::string& name, size_t index);
    void cachedIconDecoded(const std::string& key, size_t index, const kit::ImagePtr& icon);
    void cachedPictureDecoded(const std::string& key, size_t index, const kit::ImagePtr& picture);
    void pictureDecoded(const std::string& url, const std::shared_ptr<const std::string>& body, size_t index, bool icon,
                        const kit::ImagePtr& image);
    QueuePtr pictureQueue();
    void putInMemoryCache(PictureCache& cache, const std::string& key, kit::ImagePtr image);
    void zanRequestEnded(kit::HttpRequest& r, bool ok);
    void deleteRequestEnded(kit::HttpRequest& r, bool ok);
    void lookUpPosition(const std::string& host);
    BlogCell* visibleCell(size_t index) const;

    // A page to read: a reply's body (kept in the cache under cacheKey once it reads), the
    // disk cache's copy of either of cachedUrls, or a reply that brought no page.
    struct PageToRead {
        enum class Kind { Reply, CachedCopy, NoPage };
        Kind kind = Kind::NoPage;
        std::shared_ptr<const std::string> body;
        std::string cacheKey;
        std::vector<std::string> cachedUrls;
    };
    struct PageRead {
        PageToRead::Kind kind = PageToRead::Kind::NoPage;
        int status = -2;  // parseBlogList's
        std::vector<MiniBlogPtr> posts;
        std::vector<std::shared_ptr<const PostText>> texts;  // one per post
        int total = -1;  // negative: the total stays
    };
    void readPage(PageToRead page);
    // An ordinary page (or none) is read here, in its turn; a larger one on a worker.
    static PageReading whereRead(const BlogListViewController&, const PageToRead& page);
    // Here or on a worker: the page parsed and its texts made, the reply cached, a cached copy
    // that does not read removed.
    static PageRead readPageNow(const PageToRead& page);
    void pageRead(PageRead page);
    void replyPageRead(PageRead& page);
    void cachedPageRead(PageRead& page);

    PageReader<BlogListViewController, PageToRead, PageRead> pages_{&readPageNow, &BlogListViewController::pageRead,
                                                                    &whereRead};
    std::vector<std::shared_ptr<const PostText>> texts_;
    std::vector<std::string> contentArray_;
    std::vector<double> contentHeightArray_;
    std::vector<double> imageHeightArray_;
    std::vector<int> zanFlagArray_;
    std::vector<int> iconDownloadFlagArray_;
    std::vector<int> imageDownloadFlagArray_;
    PictureCache userIconDic_;  // icons already cropped
    PictureCache statusImageDic_;
    // The disk cache's copies (pictures by key, icons as variant "icon") and replies (by "reply:" or
    // "reply-icon:" and row).
    std::map<std::string, std::vector<size_t>> cachedAskers_;  // rows waiting for a copy: by key, icons by "icon:"
    kit::PictureAsks diskDecodes_;
    QueuePtr mainImageDLQueue_;
    QueuePtr iconImageDLQueue_;
    QueuePtr thumbDLQueue_;
    std::shared_ptr<kit::View> deleteOverlay_;
    kit::HttpRequestPtr gpsRequest_;
};

using BlogListViewControllerPtr = std::shared_ptr<BlogListViewController>;
