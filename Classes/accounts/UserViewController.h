#pragma once
// One member's page: a header with picture, name, number, region, sex and three counts, and the
// member's posts as thumbnails three to a row under date rows, ten a page. From it the viewer
// opens follows, fans, works and a post, edits the own profile, follows and writes a message.
//
// A page of posts is read on a worker: the reply parsed, kept in the disk cache when it reads,
// and the tiles of its text-only posts made. Pages show whole, in the order they came, and
// nothing reaches a page that has gone.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "Classes/accounts/model/User.h"
#include "Classes/community/PersonalBlogListViewController.h"
#include "Classes/community/model/MiniBlog.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "Classes/widgets/PageReader.h"
#include "Classes/widgets/RequestUIViewController.h"
#include "kit/graphics/Image.h"
#include "kit/net/OutsidePictures.h"
#include "kit/ui/TableView.h"

namespace kit {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
class ScrollView;
}  // namespace kit
class UserDataBtn;

class UserViewController : public RequestUIViewController,
                           public NavigationBarDelegate,
                           public UserviewDelegate,
                           public kit::TableViewDataSource,
                           public kit::TableViewDelegate {
public:
    // A row of the post list: a day "yyyy-MM-dd", or one to three posts of that day.
    using Row = std::variant<std::string, std::vector<MiniBlogPtr>>;
    static constexpr int kPostsPerRow = 3;

    static std::shared_ptr<UserViewController> initWithNibName(const std::string& nibName, std::string uid,
                                                               std::string vid);
    ~UserViewController() override;

    // Appends a post under its day: to the last row while it is of that day and not full.
    static void placePost(std::vector<Row>& rows, const MiniBlogPtr& post);
    // Tests: told on the thread that reads a page of posts, before it reads it.
    static void setPageReadWatcher(std::function<void()> watcher);

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void didReceiveMemoryWarning() override;
    void back();
    void navigationBarBtnAction(MyBarButtonItem* item) override;
    void xiugai();
    void focus();
    void sms();
    void zorAzAction() {}
    void focusAction();
    void funsAction();
    void blogAction();
    void loadProfile();
    // A profile reply: false (and the page unchanged) when it does not parse.
    bool readProfile(const std::string& body, const std::string& cacheKey, bool fromNetwork);
    void requestPage(int offset, bool withCacheKey);
    void pullUpToRefresh();
    void pageArrived(kit::HttpRequest& request);
    void clickOnCellBlogBtn(const MiniBlogPtr& post);
    void setBtnFocusSate();
    void compareTabelviewHeight(float height, int index) override;
    void actionSheetClickedButtonAtIndex(kit::ActionSheet* sheet, int index) override;

    int numberOfSectionsInTableView(kit::TableView*) override { return 1; }
    int tableViewNumberOfRowsInSection(kit::TableView*, int) override;
    kit::TableViewCellPtr tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) override;
    double tableViewHeightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) override;
    void tableViewDidSelectRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) override;
    void scrollViewDidEndDragging(kit::ScrollView* sv, bool willDecelerate) override;

    const std::string& uid() const { return uid_; }
    const std::string& vid() const { return vid_; }
    bool isMe() const { return isMe_; }
    const std::shared_ptr<User>& user() const { return user_; }
    const std::vector<Row>& rows() const { return rows_; }
    int total() const { return _total; }
    int currentTotal() const { return _currentTotal; }
    bool isLoadingMore() const { return _isLoadingMore; }
    // A reply of posts was shown, or found to bring none.
    bool blogRequestFinish() const { return _blogRequestFinish; }
    bool doneloadUserinfo() const { return doneloadUserinfo_; }
    kit::Button* BtnFocus() const { return BtnFocus_.get(); }
    kit::Button* BtnSms() const { return BtnSms_.get(); }
    kit::Label* LbName() const { return LbName_.get(); }
    kit::Label* LbCity() const { return LbCity_.get(); }
    kit::ImageView* sexV() const { return sexV_.get(); }
    kit::TableView* blogTableview() const { return _blogTableview.get(); }
    UserDataBtn* focusBtn() const { return focusBtn_.get(); }
    UserDataBtn* fansBtn() const { return fansBtn_.get(); }
    UserDataBtn* blogBtn() const { return blogBtn_.get(); }
    kit::ImageView* iconV() const { return iconV_.get(); }
    size_t thumbnailCount() const { return _imageDic.size(); }
    // Pages of posts come and not yet shown: the one a worker reads and those after it.
    size_t pagesReading() const { return pages_.count(); }

private:
    UserViewController() = default;
    std::string profileUrl() const;
    void showIcon();
    void fetchIcon(const std::string& icon);
    void fitIcon(const kit::ImagePtr& image);
    void reloadData();
    void fetchThumbnails();
    void offerLogin();
    void follow(const std::string& add);
    bool networkDown();
    kit::ImagePtr thumbnail(const std::string& url, int index);
    // A thumbnail's wish: an icon's budget, cut to its centre square.
    static kit::PictureWish squareWish();
    void showThumbnail(const std::string& key, const kit::ImagePtr& square);

    // A reply's page of posts, kept in the disk cache under cacheKey once it reads; no body
    // when the reply brought none.
    struct PageToRead {
        std::shared_ptr<const std::string> body;
        std::string cacheKey;
    };
    struct PageRead {
        bool read = false;
        std::vector<MiniBlogPtr> posts;
        std::vector<std::string> tiles;  // per post: a text-only one's tile text, else empty
        int total = -1;                  // negative: the total stays
    };
    void readPage(PageToRead page);
    // A reply without a page shows in its turn, here.
    static PageReading whereRead(const UserViewController&, const PageToRead& page);
    // On a worker (here when the pool refuses work): the page parsed, its tiles made, the
    // reply cached when it reads.
    static PageRead readPageNow(const PageToRead& page);
    void pageRead(PageRead page);

    std::string uid_, vid_;
    bool isFirst = true, doneloadZoraz = false, doneloadUserinfo_ = false, isMe_ = false, isPre = false;
    std::vector<Row> rows_;
    std::unordered_map<const MiniBlog*, std::string> tiles_;  // of the text-only posts in rows_
    PageReader<UserViewController, PageToRead, PageRead> pages_{&readPageNow, &UserViewController::pageRead, &whereRead};
    std::map<std::string, kit::ImagePtr> _imageDic;  // square thumbnails by the MD5 of their URL
    std::set<std::string> thumbsAsked_;              // those whose cached copy was sent to decode
    std::shared_ptr<User> user_;
    std::shared_ptr<kit::Label> LbName_, LbVexaID_, LbCity_, blogLabel_, zorAzLabel_, funsBoLabel_, focusBoLabel_;
    std::shared_ptr<kit::Button> BtnSms_, BtnFocus_;
    std::shared_ptr<kit::ImageView> iconV_, sexV_, headImageview_, zorazIconview_, _viewToCoverTableView,
        threeBtnBgImageview_;
    std::shared_ptr<kit::ActivityIndicatorView> loadingView_;
    std::shared_ptr<kit::View> dataView_, iconBottomview_, headBgview_;
    std::shared_ptr<kit::ScrollView> bgScr_;
    std::shared_ptr<kit::Label> zorazCountlabel_;
    std::shared_ptr<UserDataBtn> focusBtn_, fansBtn_, blogBtn_;
    std::shared_ptr<kit::TableView> _blogTableview;
    kit::HttpRequestPtr myRequest, imgRequest, gzRequest;
    float userstateTableHeight = 0, headHeight = 0;
    bool _isLoadingMore = false, _blogRequestFinish = false;
    int _total = 0, _currentTotal = 0;
    // "icon": the user's icon; "thumb:" and "reply:" with the MD5: a thumbnail from the disk
    // cache or a reply.
    kit::PictureAsks pictures_;
};
