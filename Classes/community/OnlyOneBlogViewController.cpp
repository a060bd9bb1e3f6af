/*
 * Sets up the single-post screen on top of the feed list. On load it fixes the bar layout, hides
 * the refresh header and gives the left button a back action. setupWithBlogId then stores both ids
 * and starts the cached-first load of that one post.
 */
#include "Classes/community/OnlyOneBlogViewController.h"

#include "Classes/base/NetworkUtils.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/foundation/Device.h"

OnlyOneBlogViewController::OnlyOneBlogViewController(std::string nibName) : nibName_(std::move(nibName)) {}

void OnlyOneBlogViewController::viewDidLoad() {
    BlogListViewController::viewDidLoad();
    if (kit::Device::systemVersionNumber() >= 7) {
        setExtendedLayoutIncludesOpaqueBars(false);
        setEdgesForExtendedLayout(2 | 4 | 8);  // left, bottom, right
    }
    hiddenRefreshHeader(true);
    if (refreshHeader()) refreshHeader()->setHidden(true);
    // The button closure holds only a weak reference, so it never keeps the screen alive; after
    // the screen is gone a tap does nothing.
    std::weak_ptr<OnlyOneBlogViewController> weak = weakAs<OnlyOneBlogViewController>();
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto self = weak.lock()) self->goBack();
    }));
}

std::string OnlyOneBlogViewController::path(const std::string& ownerId, const std::string& blogId) {
    // For owner "12" and post "34" this gives
    // "MobileAPI/DizeVude/blog_info.php?uid=12&bid=34&link=1&cmt=1"; the ids are pasted in
    // unescaped.
    return "MobileAPI/DizeVude/blog_info.php?uid=" + ownerId + "&bid=" + blogId + "&link=1&cmt=1";
}

void OnlyOneBlogViewController::setupWithBlogId(std::string blogId, std::string blogownerId) {
    blogId_ = std::move(blogId);
    ownerId_ = std::move(blogownerId);
    const std::string p = path(ownerId_, blogId_);
    // Both the Wi-Fi and the mobile-network form of the same path are handed over, and the feed
    // engine chooses between them.
    startWithCachedFirstPage(NetworkUtils::creatRequestWIFI2(p), NetworkUtils::creatRequestWWAN2(p));
    // The table keeps its loading inset while the post comes; the header itself stays hidden.
    if (isLoadingNew) {
        hiddenRefreshHeader(false);
        if (refreshHeader()) refreshHeader()->setHidden(true);
    }
}

// One section per post the engine holds, so the table stays empty until the reply has been read.
int OnlyOneBlogViewController::numberOfSectionsInTableView(kit::TableView*) { return int(blogArray().size()); }
