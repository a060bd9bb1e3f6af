/*
 * Runs the member page: it loads the profile, fills the header, loads the icon, and pages through
 * the member's posts as a list of day headers and rows of thumbnail or text tiles. Each request
 * holds the controller weakly, so a reply that arrives after the controller is gone does nothing.
 * myRequest, imgRequest and gzRequest are each cancelled when replaced and in the destructor.
 * initWithNibName starts the profile and first-page loads before the view exists, so reloadData
 * and showIcon check what is there and run again from loadView. Page bodies go through pages_:
 * readPageNow parses them, and pageRead adds their posts to rows_ and then asks for thumbnails.
 * Thumbnails arrive from the disk cache or a request queue, are stored in _imageDic, and each
 * arrival reloads the table.
 */
#include "Classes/accounts/UserViewController.h"


#include "Classes/accounts/Login2ViewController.h"
#include "Classes/accounts/ModifyPersonalInfoViewController.h"
#include "Classes/accounts/RegViewController.h"
#include "Classes/accounts/SendMailViewController.h"
#include "Classes/accounts/UserPageCells.h"
#include "Classes/base/AppState.h"
#include "Classes/base/ImageCache.h"
#include "Classes/base/ImageScale.h"
#include "Classes/base/NetworkUnit.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ShellXml.h"
#include "Classes/base/ShownPicture.h"
#include "Classes/base/StringHelper.h"
#include "Classes/base/TestWatcher.h"
#include "Classes/base/VexaUtils.h"
#include "Classes/community/FollowerViewController.h"
#include "Classes/community/OnlyOneBlogViewController.h"
#include "Classes/community/model/BlogListReader.h"
#include "Classes/community/model/StringStyleContent.h"
#include "Classes/widgets/MoreTableCell.h"
#include "Classes/widgets/VexaUtil.h"
#include "kit/foundation/Log.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/DiskCache.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextMeasure.h"

using namespace kit;

namespace {

// decorate paints every new list cell with these. kLine also borders the header's count box and
// draws the cells' side rules.
const Color kCellBackground = Color::fromWords(246, 244, 232);
const Color kLine = Color::fromWords(232, 225, 202);
// The member's icon is fitted within this box (fitIcon).
constexpr double kIconBox = 60;

// The icon comes no larger than covers its box.
PictureWish iconWish() { return ShownPicture::wish({kIconBox, kIconBox}, kOutsideIconPixels); }

// A text-only post's tile shows two short lines: the text's head holds them whatever the
// post's length, so a long post is not made into markup whole for them.
constexpr size_t kTileTextBytes = 2048;

// Cuts at kTileTextBytes, then steps back over UTF-8 continuation bytes (10xxxxxx) so the cut
// falls on a character start. For example, if byte 2048 is the second byte of a character that
// starts at 2047, n becomes 2047 and that whole character is dropped.
std::string_view tileHead(std::string_view text) {
    if (text.size() <= kTileTextBytes) return text;
    size_t n = kTileTextBytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;  // a whole character
    return text.substr(0, n);
}

// What a text-only post's tile shows. Made where its page is read; it touches no shared state.
std::string tileText(const MiniBlog& post) {
    // The head is built into content together with the post's location name and GPS text, then
    // every HTML tag is stripped. What remains is the plain text the tile's two-line label shows.
    return StringStyleContent::removeAllHtmlTag(
        StringStyleContent::createContentWithKwdFlag(true, tileHead(MiniBlog::textOf(post.content)), true,
                                                     MiniBlog::textOf(post.locationName), MiniBlog::textOf(post.gps)));
}

// Set by tests before pages are read; workers call it.
TestWatcher pageReadStarts;

// Only a JPEG or PNG Content-Type counts. A reply with no such header is treated as not a picture
// and is dropped by fetchThumbnails.
bool isPictureReply(const HttpRequest& r) {
    auto type = r.responseHeader("Content-Type");
    return type && (*type == "image/jpeg" || *type == "image/png");
}

void alertOk(const std::string& title, const std::string& message = "") {
    // A single confirm button and no other buttons; the message defaults to empty.
    AlertView::create(title, message, {}, std::string("确定"))->show();
}

// New cells get the paper background and the two side rules.
void decorate(TableViewCell& cell, double height) {
    // Cells show no selection highlight. Only new cells are decorated, because dequeued cells
    // already carry their rules and would otherwise gain another pair on each reuse.
    cell.setBackgroundColor(kCellBackground);
    cell.setSelectionStyle(TableViewCellSelectionStyle::None);
    // 1-point rules at x 0 and 299 mark the left and right edges of the 300-wide table, each as
    // tall as the row.
    for (double x : {0.0, 299.0}) {
        auto rule = View::make(Rect(x, 0, 1, height));
        rule->setBackgroundColor(kLine);
        cell.contentView().addSubview(rule);
    }
}

}  // namespace

std::shared_ptr<UserViewController> UserViewController::initWithNibName(const std::string&, std::string uid,
                                                                         std::string vid) {
    // The nib name is ignored. isMe_ holds when the viewed uid equals vid, and it picks the page
    // title here and which action buttons loadView shows.
    std::shared_ptr<UserViewController> vc(new UserViewController());
    vc->uid_ = std::move(uid);
    vc->vid_ = std::move(vid);
    vc->isMe_ = vc->uid_ == vc->vid_;
    vc->setTitle(vc->isMe_ ? "个人资料" : "用户资料");
    vc->navigationItem().setTitleView(MyBarButtonItem::titleView(vc->title()));
    std::weak_ptr<UserViewController> weak = vc;
    // The back button holds the controller weakly, so the navigation item keeps no strong cycle to
    // it.
    vc->navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto s = weak.lock()) s->back();
    }));
    // Both loads start before any view exists. Their replies reach reloadData, which waits until
    // the view is loaded, and loadView fills the header again afterwards.
    vc->loadProfile();
    vc->requestPage(0, true);
    return vc;
}

UserViewController::~UserViewController() {
    // Page requests and the thumbnail queue are not stored in members. Their callbacks only lock a
    // weak pointer.
    if (myRequest) myRequest->cancel();
    if (imgRequest) imgRequest->cancel();
    if (gzRequest) gzRequest->cancel();
}

std::string UserViewController::profileUrl() const {
    // The same string is both the request URL and the cache key, so the cached read and the
    // network reply agree on which entry they mean.
    return NetworkUtils::creatRequestUrl(
        url::QueryBuilder().add("uid", uid_).add("vid", vid_).add("ctype", "food").appendTo("User/user_info.php"));
}

bool UserViewController::networkDown() {
    // When the network is off, this alerts and returns true, and every caller stops before doing
    // anything else.
    if (!NetworkUnit::sharedInstance()->isNetworkDisable()) return false;
    alertOk(kNoNetworkTitle);
    return true;
}

// --- profile

void UserViewController::loadProfile() {
    const std::string url = profileUrl();
    // A cached profile is shown at once and the network is still asked. The cached read passes
    // fromNetwork false, so it is never written back to disk.
    if (auto cached = VexaUtil::getCachedData({url})) {
        isFirst = false;
        readProfile(*cached, url, false);
    }
    if (networkDown()) return;
    // An earlier profile request is cancelled so only one reply fills user_.
    if (myRequest) myRequest->cancel();
    std::weak_ptr<UserViewController> weak = sharedAs<UserViewController>();
    myRequest = createRequest(
        url,
        [weak, url](HttpRequest& r) {
            auto s = weak.lock();
            if (!s) return;
            // Cached only for a clean reply.
            s->readProfile(r.responseData(), r.responseStatusCode() == 200 ? url : std::string(), true);
        },
        [weak](HttpRequest&) {
            auto s = weak.lock();
            if (!s) return;
            // On failure the spinner stops here, since readProfile never runs.
            if (s->loadingView_) s->loadingView_->stopAnimating();
            alertOk(kRequestFailedTitle);
        },
        HttpRequest::kDefaultTimeOutSeconds, {});
    myRequest->startAsynchronous();
}

bool UserViewController::readProfile(const std::string& body, const std::string& cacheKey, bool fromNetwork) {
    // user_ is created on first use, so showIcon, the follow button and the action handlers later
    // find a User even after a failed parse.
    if (!user_) user_ = std::make_shared<User>();
    // Parsing into a copy means a failed parse leaves user_ unchanged. Only a successful read is
    // shown or stored.
    User read = *user_;
    const bool parsed = UserInfoXml::read(body, read);
    // Set whether or not the parse worked. The spinner stops only once doneloadZoraz is also set.
    doneloadUserinfo_ = true;
    if (!parsed) {
        alertOk("网络堵车，请稍后再试!");
    } else {
        *user_ = read;
        // Written on a worker; meanwhile the cache answers with these bytes.
        if (fromNetwork && !cacheKey.empty())
            DiskCache::shared().storeDataInBackground(StringHelper::md5(cacheKey), std::make_shared<const std::string>(body));
        showIcon();
        setBtnFocusSate();
        reloadData();
    }
    if (doneloadZoraz && loadingView_) loadingView_->stopAnimating();
    return parsed;
}

void UserViewController::fitIcon(const ImagePtr& image) {
    // Both the icon view and an image are needed; otherwise the current picture stays.
    if (!iconV_ || !image) return;
    iconV_->setImage(image);
    const Size s = image->size();
    const double longer = std::max(s.width, s.height);
    // Scales the longer side to 60 and keeps the aspect ratio. For example, a 120×80 image gives
    // 60×40, framed at (0, 10), centred in the 60×60 icon box. A zero-size image fills the box.
    const Size fitted = longer > 0 ? Size(s.width / (longer / kIconBox), s.height / (longer / kIconBox))
                                   : Size(kIconBox, kIconBox);
    iconV_->setFrame(Rect((kIconBox - fitted.width) / 2, (kIconBox - fitted.height) / 2, fitted.width, fitted.height));
}

void UserViewController::showIcon() {
    if (!user_) return;
    // The bundled default picture shows first, so a member with no icon or a slow fetch still has
    // one.
    fitIcon(ImageScale::imageAdapterOfName("vexa86X86", "png"));
    if (user_->icon.empty()) return;
    // The cached copy decodes off the main thread; without one the icon is fetched.
    const std::string icon = user_->icon;
    ImageCache::getImageByCache(
        pictures_, icon, iconWish(),
        [this, icon](const ImagePtr& cached) {
            // The callback checks that the icon URL has not changed, since user_ can be re-read
            // while the cached copy decodes.
            if (!user_ || user_->icon != icon) return;
            if (!cached) {
                fetchIcon(icon);
                return;
            }
            fitIcon(cached);
            if (iconV_) iconV_->layer().cornerRadius = 3;
        },
        "icon");
}

void UserViewController::fetchIcon(const std::string& icon) {
    // Only one icon fetch runs at a time.
    if (imgRequest) imgRequest->cancel();
    std::weak_ptr<UserViewController> weak = sharedAs<UserViewController>();
    imgRequest = createRequest(
        url::escapeUrl(icon),
        [weak, icon](HttpRequest& r) {
            auto s = weak.lock();
            // Only a 200 reply is used; any other reply, or a failure, leaves the default picture.
            if (!s || r.responseStatusCode() != 200) return;
            // Decoded and written to the cache off the main thread when it is a picture, and shown.
            auto body = r.sharedResponseData();
            UserViewController* page = s.get();
            s->pictures_.ask(
                PictureSource::fromBytes(body, r.url()), iconWish(),
                [page, icon, body](const ImagePtr& image) {
                    if (!image) return;
                    // Written to the cache only when the bytes decode to an image. The icon is
                    // shown only if the member's icon is still this URL.
                    ImageCache::cacheImageDataInBackground(icon, body);
                    if (page->user_ && page->user_->icon == icon) page->fitIcon(image);
                },
                "icon");
        },
        [](HttpRequest&) {}, HttpRequest::kDefaultTimeOutSeconds, {});
    imgRequest->startAsynchronous();
}

void UserViewController::setBtnFocusSate() {
    if (!BtnFocus_ || !user_) return;
    // "1" shows the cancel-follow title; any other value, including empty, shows the follow title.
    BtnFocus_->setTitle(std::string(user_->is_followed == "1" ? "取消关注" : "关注"));
}

void UserViewController::reloadData() {
    // Needs both the profile and the labels made in loadView. Whichever of readProfile and
    // loadView runs second fills the header.
    if (!user_ || !isViewLoaded()) return;
    const User& u = *user_;
    LbName_->setText(u.name);
    LbVexaID_->setText(u.userid);
    LbCity_->setText(u.city);
    // Each bracketed count is overwritten only when the profile has that field, so a missing field
    // keeps the label's earlier text.
    if (!u.total_state.empty()) zorAzLabel_->setText("(" + u.total_state + ")");
    if (!u.total_food_blog.empty()) blogLabel_->setText("(" + u.total_food_blog + ")");
    if (!u.followed.empty()) funsBoLabel_->setText("(" + u.followed + ")");
    if (!u.following.empty()) focusBoLabel_->setText("(" + u.following + ")");
    sexV_->setImage(Image::named(u.isMale() ? "userNameImg.png" : "userNameImg_nv.png"));
    focusBtn_->configNum(u.following, "focus.png", "关注");
    fansBtn_->configNum(u.followed, "fans.png", "粉丝");
    blogBtn_->configNum(u.total_food_blog, "blog.png", "作品");
    zorazCountlabel_->setText(" 微博");
    zorazCountlabel_->setFrame(Rect(26, 112, textSize("微博(" + u.total_state + ")", Font::systemFont(16)).width, 16));
    // Moves the action row (found by tag 555) up to y 135 and hides the data strip. The bar's
    // title becomes the member's name.
    headHeight = 135;
    dataView_->setHidden(true);
    if (auto strip = bgScr_->viewWithTag(555)) strip->setFrame(Rect(0, 135, 320, 40));
    navigationItem().setTitleView(MyBarButtonItem::titleView(u.name));
}

// --- layout

void UserViewController::loadView() {
    // The strong pointer lives only through this function. Every button action captures the weak
    // one.
    auto self = sharedAs<UserViewController>();
    std::weak_ptr<UserViewController> weak = self;
    setEdgesForExtendedLayout(0);
    const Rect app = Screen::mainScreen().applicationFrame();
    auto root = View::make(Rect(0, 0, app.size.width, app.size.height - 44));
    root->setBackgroundColor(Color::white());
    setView(root);

    // The header (the layout file's views, placed in code).
    bgScr_ = std::make_shared<ScrollView>(Rect(0, 0, 300, 131));
    bgScr_->setShowsVerticalScrollIndicator(false);
    bgScr_->setShowsHorizontalScrollIndicator(false);
    threeBtnBgImageview_ = std::make_shared<ImageView>(Rect(0, 10, 300, 80));
    threeBtnBgImageview_->setBackgroundColor(Color::fromWords(246, 244, 232));
    threeBtnBgImageview_->layer().borderWidth = 1;
    threeBtnBgImageview_->layer().borderColor = kLine;
    threeBtnBgImageview_->layer().cornerRadius = 4;
    bgScr_->addSubview(threeBtnBgImageview_);
    iconBottomview_ = View::make(Rect(10, 15, 60, 60));
    iconBottomview_->setBackgroundColor(Color::white());
    iconV_ = std::make_shared<ImageView>(Rect(0, 0, 60, 60));
    iconBottomview_->addSubview(iconV_);
    bgScr_->addSubview(iconBottomview_);
    // Makes a grey, clear-backed system-font label inside the header scroll view. Its arguments
    // are the grey level and the point size.
    auto label = [&](const Rect& frame, double grey, double size) {
        auto l = std::make_shared<Label>(frame);
        l->setTextColor(Color::gray(grey));
        l->setFont(Font::systemFont(size));
        l->setBackgroundColor(Color::clear());
        bgScr_->addSubview(l);
        return l;
    };
    LbName_ = label(Rect(80, 12, 130, 18), 0.4, 14);
    sexV_ = std::make_shared<ImageView>(Rect(212, 13, 16, 16));
    bgScr_->addSubview(sexV_);
    LbVexaID_ = label(Rect(80, 30, 100, 14), 0.4, 11);
    LbCity_ = label(Rect(180, 30, 110, 14), 0.4, 11);
    // These four start with zero frames. reloadData gives them only text.
    zorAzLabel_ = label(Rect(0, 0, 0, 0), 0.6, 11);
    blogLabel_ = label(Rect(0, 0, 0, 0), 0.6, 11);
    funsBoLabel_ = label(Rect(0, 0, 0, 0), 0.6, 11);
    focusBoLabel_ = label(Rect(0, 0, 0, 0), 0.6, 11);
    // countY = 60 − 30 + 15 = 45 and fansX = 10 + 60 + 15 = 85, so the three 60-wide buttons sit
    // at x 85, 156 and 227 with 11-point gaps.
    const double countY = iconBottomview_->frame().size.height - 30 + 15;
    const double fansX = iconBottomview_->frame().origin.x + iconBottomview_->frame().size.width + 15;
    fansBtn_ = std::make_shared<UserDataBtn>(Rect(fansX, countY, 60, 45));
    focusBtn_ = std::make_shared<UserDataBtn>(Rect(fansX + 60 + 11, countY, 60, 45));
    blogBtn_ = std::make_shared<UserDataBtn>(Rect(fansX + 2 * (60 + 11), countY, 60, 45));
    fansBtn_->addAction([weak] { if (auto s = weak.lock()) s->funsAction(); }, ControlEvent::TouchUpInside);
    focusBtn_->addAction([weak] { if (auto s = weak.lock()) s->focusAction(); }, ControlEvent::TouchUpInside);
    blogBtn_->addAction([weak] { if (auto s = weak.lock()) s->blogAction(); }, ControlEvent::TouchUpInside);
    for (auto& b : {fansBtn_, focusBtn_, blogBtn_}) bgScr_->addSubview(b);
    dataView_ = View::make(Rect(0, 95, 300, 10));
    bgScr_->addSubview(dataView_);

    headBgview_ = View::make(Rect(0, 105, 320, 30));
    headBgview_->setBackgroundColor(Color::withPattern(Image::named("darkBg.png")));
    bgScr_->addSubview(headBgview_);
    headImageview_ = std::make_shared<ImageView>(Image::named("headImage.png"));
    headImageview_->setFrame(Rect(0, 105, 320, 30));
    bgScr_->addSubview(headImageview_);
    zorazIconview_ = std::make_shared<ImageView>(Image::named("zoraz.png"));
    zorazIconview_->setFrame(Rect(10, 112, 16, 14));
    bgScr_->addSubview(zorazIconview_);
    zorazCountlabel_ = std::make_shared<Label>(Rect(26, 112, 40, 16));
    zorazCountlabel_->setFont(Font::systemFont(15));
    zorazCountlabel_->setTextColor(Color::fromWords(200, 44, 48));
    zorazCountlabel_->setBackgroundColor(Color::clear());
    bgScr_->addSubview(zorazCountlabel_);

    // The action row (tag 555): edit for the own page, follow and message for another's.
    auto actions = View::make(Rect(0, 131, 320, 40));
    // reloadData finds this row again by this tag and moves it.
    actions->setTag(555);
    // Each button is red with rounded corners, is added to the action row, and runs fn on
    // touch-up.
    auto makeButton = [&](const Rect& frame, const char* title, std::function<void()> fn) {
        auto b = std::make_shared<Button>(frame, ButtonType::Custom);
        b->setTitle(std::string(title));
        b->setBackgroundColor(Color::fromWords(199, 44, 48));
        b->layer().cornerRadius = 3;
        b->titleLabel().setFont(Font::systemFont(14));
        b->addAction(std::move(fn), ControlEvent::TouchUpInside);
        actions->addSubview(b);
        return b;
    };
    BtnFocus_ = makeButton(Rect(10, 5, 90, 30), "关注", [weak] { if (auto s = weak.lock()) s->focus(); });
    BtnSms_ = makeButton(Rect(110, 5, 90, 30), "发私信", [weak] { if (auto s = weak.lock()) s->sms(); });
    // Only the own page gets the edit button. Follow and message are hidden for it below.
    if (isMe_) makeButton(Rect(210, 5, 80, 30), "编辑资料", [weak] { if (auto s = weak.lock()) s->xiugai(); });
    bgScr_->addSubview(actions);
    // The header grows to 175 high to hold the action row, which runs from y 131 to 171.
    bgScr_->setFrame(Rect(0, 0, 300, 175));

    // A mode at least 1136 pixels tall picks the 524-point table height, otherwise 436.
    const bool tall = Screen::mainScreen().currentModeSize().height >= 1136;
    _viewToCoverTableView = std::make_shared<ImageView>(Image::named("view_cover_table_view.png"));
    // Its top edge sits where the table's bottom edge is, at the same height.
    _viewToCoverTableView->setFrame(Rect(10, tall ? 524 : 436, 300, tall ? 524 : 436));
    root->addSubview(_viewToCoverTableView);
    loadingView_ = std::make_shared<ActivityIndicatorView>(Rect(145, 180, 30, 30), ActivityIndicatorStyle::Gray);
    // Started here. readProfile stops it once both loads are done, and a failed profile request
    // stops it too.
    loadingView_->startAnimating();
    root->addSubview(loadingView_);
    _blogTableview = std::make_shared<TableView>(Rect(10, 0, 300, tall ? 524 : 436), TableViewStyle::Plain);
    _blogTableview->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    _blogTableview->setShowsVerticalScrollIndicator(false);
    _blogTableview->setBackgroundColor(Color::white());
    // The header scroll view becomes the table header. The controller serves as data source and
    // delegate through weak pointers.
    _blogTableview->setTableHeaderView(bgScr_);
    _blogTableview->setDataSource(std::weak_ptr<TableViewDataSource>(self));
    _blogTableview->setDelegate(std::weak_ptr<TableViewDelegate>(self));
    root->addSubview(_blogTableview);

    if (isMe_) {
        BtnSms_->setHidden(true);
        BtnFocus_->setHidden(true);
    }
    // Runs the profile fill again, because the profile may have been read before the view existed.
    showIcon();
    reloadData();
    setBtnFocusSate();
}

void UserViewController::viewWillAppear(bool) { Application::shared().setStatusBarHidden(true); }

// Only the decoded thumbnails are dropped. Rows then show placeholders until a thumbnail is set
// again.
void UserViewController::didReceiveMemoryWarning() { _imageDic.clear(); }

void UserViewController::back() {
    // A presented page dismisses itself; a pushed one pops.
    if (isPre) {
        dismissViewController(true);
        return;
    }
    if (auto nav = navigationController()) nav->popViewController(true);
}

void UserViewController::navigationBarBtnAction(MyBarButtonItem* item) {
    // Button type 0 goes back. Any other type, or a null item, opens the editor.
    if (item && item->buttonType() == 0)
        back();
    else
        xiugai();
}

// --- posts

void UserViewController::placePost(std::vector<Row>& rows, const MiniBlogPtr& post) {
    // substr(0, 10) never throws here, since it starts at 0; a shorter date simply stays whole.
    const std::string day = MiniBlog::textOf(post->date).substr(0, 10);
    // rows_ mixes day strings with vectors of posts. A post joins the last vector when its day
    // matches that vector's last post, and starts a new vector when the last one is full. For
    // example, with kPostsPerRow at 3, four posts of one day give [day, [p1,p2,p3], [p4]].
    if (!rows.empty())
        if (auto* last = std::get_if<std::vector<MiniBlogPtr>>(&rows.back()); last && !last->empty()) {
            if (MiniBlog::textOf(last->back()->date).substr(0, 10) == day) {
                if (int(last->size()) >= kPostsPerRow)
                    rows.emplace_back(std::vector<MiniBlogPtr>{post});
                else
                    last->push_back(post);
                return;
            }
        }
    // Any other day opens a new day row followed by a one-post row.
    rows.emplace_back(day);
    rows.emplace_back(std::vector<MiniBlogPtr>{post});
}

void UserViewController::requestPage(int offset, bool withCacheKey) {
    // s is the number of posts already loaded and l asks for 10 per page.
    const std::string url = NetworkUtils::creatRequestUrl(url::QueryBuilder()
                                                              .add("uid", uid_)
                                                              .add("t", 1)
                                                              .add("s", offset)
                                                              .add("l", 10)
                                                              .add("link", 1)
                                                              .appendTo("DizeVude/blog_list.php"));
    std::weak_ptr<UserViewController> weak = sharedAs<UserViewController>();
    HttpRequest::UserInfo info;
    // Only requests with withCacheKey carry a key, so only those pages are written to disk after
    // parsing.
    if (withCacheKey) info["cacheKey"] = StringHelper::md5(url);
    auto request = createRequest(
        url,
        [weak](HttpRequest& r) {
            if (auto s = weak.lock()) s->pageArrived(r);
        },
        [weak](HttpRequest&) {
            // A failed request just frees the load-more flag; nothing is shown.
            if (auto s = weak.lock()) s->_isLoadingMore = false;
        },
        60, std::move(info));
    request->startAsynchronous();
}

void UserViewController::setPageReadWatcher(std::function<void()> watcher) {
    pageReadStarts.set(std::move(watcher));
}

void UserViewController::pageArrived(HttpRequest& r) {
    PageToRead page;
    // An error or a non-200 reply gives a page with no body. whereRead keeps it on this thread,
    // and pageRead reports it as not read.
    if (!r.error() && r.responseStatusCode() == 200) {
        page.body = r.sharedResponseData();
        if (auto key = r.userInfo().find("cacheKey"); key != r.userInfo().end()) page.cacheKey = key->second;
    }
    readPage(std::move(page));
}

// The page is handed to pages_ together with a shared pointer to this controller.
void UserViewController::readPage(PageToRead page) { pages_.add(sharedAs<UserViewController>(), std::move(page)); }

PageReading UserViewController::whereRead(const UserViewController&, const PageToRead& page) {
    return page.body ? PageReading::OnWorker : PageReading::Here;
}

UserViewController::PageRead UserViewController::readPageNow(const PageToRead& page) {
    PageRead read;
    // An empty page returns with read false.
    if (!page.body) return read;
    pageReadStarts();
    try {
        // The parser reports success with 0.
        read.read = BlogListReader::parseBlogList(*page.body, read.posts, read.total) == 0;
        if (read.read)
            for (const MiniBlogPtr& post : read.posts)
                read.tiles.push_back(MiniBlog::textOf(post->thumbUrl).empty() ? tileText(*post) : std::string());
    } catch (const std::exception& e) {
        Log::warning(std::string("a member's page was not read: ") + e.what());
        // A throwing parse leaves an empty, unread result, so nothing half-read is applied or
        // cached.
        read = PageRead();
    }
    // Only a successfully parsed page with a key stores its raw body.
    if (read.read && !page.cacheKey.empty()) DiskCache::shared().storeText(page.cacheKey, *page.body);
    return read;
}

void UserViewController::pageRead(PageRead page) {
    // Set even when the page was not read, so a failed page still frees pull-to-load.
    _blogRequestFinish = true;
    _isLoadingMore = false;
    if (!page.read) {
        Log::info("数据解析错误\n");
        if (_blogTableview) _blogTableview->reloadData();
        return;
    }
    // A negative total means the page gave none, and the old total stays.
    if (page.total >= 0) _total = page.total;
    for (size_t i = 0; i < page.posts.size(); ++i) {
        const MiniBlogPtr& post = page.posts[i];
        if (i < page.tiles.size() && MiniBlog::textOf(post->thumbUrl).empty())
            tiles_[post.get()] = std::move(page.tiles[i]);
        placePost(rows_, post);
        ++_currentTotal;
    }
    if (_blogTableview) _blogTableview->reloadData();
    // Called after every page.
    fetchThumbnails();
}

void UserViewController::pullUpToRefresh() {
    // Stops when every post is loaded or a load is already running. The reload shows the more cell
    // as loading.
    if (_total == _currentTotal || _isLoadingMore) return;
    _isLoadingMore = true;
    if (_blogTableview) _blogTableview->reloadData();
    requestPage(_currentTotal, false);
}

// An empty URL gives no image. A decoded thumbnail in memory is returned at once.
ImagePtr UserViewController::thumbnail(const std::string& url, int index) {
    if (url.empty()) return nullptr;
    const std::string key = StringHelper::md5(url);
    if (auto it = _imageDic.find(key); it != _imageDic.end()) return it->second;
    // A cached copy decodes and is cut square off the main thread, once; the row shows it then.
    // Asked already: the disk is not looked at again for it.
    if (!thumbsAsked_.count(key) && ImageCache::hasCacheImage(url)) {
        thumbsAsked_.insert(key);
        ImageCache::getImageByCache(
            pictures_, url, squareWish(), [this, key](const ImagePtr& square) { showThumbnail(key, square); },
            "thumb:" + key);
    }
    // The first slot of a row gets a different placeholder from the other two.
    return index == 0 ? Image::named("hotImageLoading.png") : ImageScale::imageAdapterOfName("hotImage", "png");
}

// Thumbnails are centre-cropped to squares with capped pixels. shapeName tells these decodes apart
// from the icon's.
kit::PictureWish UserViewController::squareWish() {
    PictureWish wish;
    wish.maxPixels = kOutsideIconPixels;
    wish.shape = [](const ImagePtr& picture) { return ImageScale::cropCenterOfImage(picture); };
    wish.shapeName = "square";
    return wish;
}

void UserViewController::showThumbnail(const std::string& key, const ImagePtr& square) {
    // A failed decode leaves the placeholder. Each success reloads the whole table.
    if (!square) return;
    _imageDic[key] = square;
    if (_blogTableview) _blogTableview->reloadData();
}

void UserViewController::fetchThumbnails() {
    std::weak_ptr<UserViewController> weak = sharedAs<UserViewController>();
    // Up to 5 downloads run at once. The completion handler uses only the url entry of each
    // request's info.
    auto queue = createRequestQueueWithMaxConcurrentOperationCount(
        5, {},
        [weak](HttpRequest& r) {
            auto s = weak.lock();
            const std::string url = r.userInfo().count("url") ? r.userInfo().at("url") : std::string();
            if (!s || !isPictureReply(r) || url.empty()) return;
            // Decoded and cut, and written to the cache when it is a picture, off the main thread.
            auto body = r.sharedResponseData();
            const std::string key = StringHelper::md5(url);
            UserViewController* page = s.get();
            s->pictures_.ask(
                PictureSource::fromBytes(body, url), squareWish(),
                [page, url, key, body](const ImagePtr& square) {
                    if (square) ImageCache::cacheImageDataInBackground(url, body);
                    page->showThumbnail(key, square);
                },
                "reply:" + key);
        },
        {});
    bool any = false;
    // Every post row is scanned on each call, not only the new page's, and any thumbnail URL
    // already on disk is skipped.
    for (size_t row = 0; row < rows_.size(); ++row) {
        auto* posts = std::get_if<std::vector<MiniBlogPtr>>(&rows_[row]);
        if (!posts) continue;
        for (size_t i = 0; i < posts->size(); ++i) {
            const std::string url = MiniBlog::textOf((*posts)[i]->thumbUrl);
            if (url.empty() || ImageCache::hasCacheImage(url)) continue;
            queue->addOperation(createRequestForQueue(
                url, 30, {{"url", url}, {"row", std::to_string(row)}, {"index", std::to_string(i)}}));
            any = true;
        }
    }
    // The queue starts only if at least one request was added.
    if (any) queue->go();
}

int UserViewController::tableViewNumberOfRowsInSection(TableView*, int) {
    // One extra "more" row is added while fewer posts are loaded than the total.
    return int(rows_.size()) + (_currentTotal < _total ? 1 : 0);
}

double UserViewController::tableViewHeightForRowAtIndexPath(TableView*, const IndexPath& ip) {
    // The more row is 44 high, a day row 40 and a post row 95, the same heights decorate draws its
    // rules at.
    if (ip.row >= int(rows_.size())) return 44;
    return std::holds_alternative<std::string>(rows_[ip.row]) ? 40 : 95;
}

TableViewCellPtr UserViewController::tableViewCellForRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    if (ip.row >= int(rows_.size())) {
        if (ip.row == int(rows_.size()) && _currentTotal < _total) {
            auto cell = std::dynamic_pointer_cast<MoreTableCell>(tv->dequeueReusableCellWithIdentifier("more"));
            if (!cell) {
                cell = std::make_shared<MoreTableCell>(TableViewCellStyle::Default, "more");
                decorate(*cell, 44);
            }
            cell->setLoadingMore(_isLoadingMore);
            return cell;
        }
        // Rows beyond the data and the more row get a blank cell.
        return std::make_shared<TableViewCell>();
    }
    if (auto* day = std::get_if<std::string>(&rows_[ip.row])) {
        auto cell = std::dynamic_pointer_cast<UserTableViewDateCell>(tv->dequeueReusableCellWithIdentifier("date"));
        if (!cell) {
            cell = std::make_shared<UserTableViewDateCell>("date");
            decorate(*cell, 40);
        }
        cell->setDateString(*day);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<UserTableViewBlogCell>(tv->dequeueReusableCellWithIdentifier("blog"));
    if (!cell) {
        cell = std::make_shared<UserTableViewBlogCell>("blog");
        decorate(*cell, 95);
        // Tap handlers are added only to new cells. Each tap reads its post from the button's
        // info, so a reused cell opens the post it shows now.
        std::weak_ptr<UserViewController> weak = sharedAs<UserViewController>();
        for (int i = 0; i < 3; ++i) {
            ExButton* b = cell->btn(i);
            b->addTarget(
                [weak](Control& sender, ControlEvents) {
                    auto s = weak.lock();
                    auto* button = dynamic_cast<ExButton*>(&sender);
                    if (!s || !button) return;
                    auto it = button->info().find("blog");
                    if (it == button->info().end()) return;
                    if (auto post = std::any_cast<MiniBlogPtr>(&it->second)) s->clickOnCellBlogBtn(*post);
                },
                ControlEvent::TouchUpInside);
        }
    }
    const auto& posts = std::get<std::vector<MiniBlogPtr>>(rows_[ip.row]);
    for (int i = 0; i < 3; ++i) {
        ExButton* b = cell->btn(i);
        while (auto old = b->viewWithTag(3333)) old->removeFromSuperview();
        if (i >= int(posts.size())) {
            // Unused slots are hidden and their info cleared, so a tap on them finds no post.
            b->setHidden(true);
            b->setInfo({});
            continue;
        }
        const auto& post = posts[i];
        b->setHidden(false);
        b->setInfo({{"blog", post}});
        const std::string thumb = MiniBlog::textOf(post->thumbUrl);
        if (thumb.empty()) {
            b->setBackgroundImage(ImageScale::imageAdapterOfName("cell_only_text", "png"));
            auto text = std::make_shared<Label>(Rect(5, 5, 73, 30));
            text->setTag(3333);
            text->setFont(Font::systemFont(12));
            text->setTextColor(Color::fromWords(158, 155, 136));
            text->setNumberOfLines(2);
            text->setBackgroundColor(Color::clear());
            // Made where its page was read.
            auto tile = tiles_.find(post.get());
            // Falls back to building the text here when no tile was stored for this post.
            text->setText(tile != tiles_.end() ? tile->second : tileText(*post));
            text->setUserInteractionEnabled(false);
            b->addSubview(text);
        } else {
            b->setBackgroundImage(thumbnail(thumb, i));
        }
    }
    return cell;
}

void UserViewController::tableViewDidSelectRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    // Only a tap on the more row, while posts remain and no load runs, asks for the next page.
    if (ip.row != int(rows_.size()) || _currentTotal >= _total) return;
    if (rows_.empty() || _isLoadingMore) return;
    (void)tv;
    pullUpToRefresh();
}

void UserViewController::scrollViewDidEndDragging(ScrollView* sv, bool) {
    // Drags released with the offset at −65 or above the top are ignored.
    if (_isLoadingMore || sv->contentOffset().y <= -65) return;
    // The next page loads when the drag ends more than 35 points past the bottom. For example,
    // with content 1000 high and a 436 frame, the offset must pass 599.
    if (sv->contentOffset().y - 35 > sv->contentSize().height - sv->frame().size.height && _currentTotal < _total)
        pullUpToRefresh();
}

void UserViewController::clickOnCellBlogBtn(const MiniBlogPtr& post) {
    auto one = std::make_shared<OnlyOneBlogViewController>("OnlyOneBlogViewController");
    // The flag is true when the page's uid equals vid.
    one->setIsFromUserViewController(uid_ == vid_);
    if (auto nav = navigationController()) nav->pushViewController(one, true);
    one->setupWithBlogId(MiniBlog::textOf(post->blogId), MiniBlog::textOf(post->userId));
}

void UserViewController::compareTabelviewHeight(float height, int index) {
    // Only index 0 sets the header's content size.
    if (index != 0 || !bgScr_) return;
    userstateTableHeight = height;
    // With headHeight 135, the threshold is 281. A height of 300 gives 300 + 135 + 40 = 475, and
    // 200 gives 500.
    bgScr_->setContentSize(Size(320, height > 416 - headHeight ? height + headHeight + 40 : 500));
}

// --- actions

void UserViewController::focus() {
    // An empty vid offers login instead of following.
    if (vid_.empty()) {
        offerLogin();
        return;
    }
    if (!user_) return;
    // "0" asks to follow and anything else asks to unfollow.
    follow(user_->is_followed == "0" ? "1" : "0");
}

void UserViewController::follow(const std::string& add) {
    const std::string url = NetworkUtils::creatRequestUrl(
        url::QueryBuilder().add("uid", vid_).add("fid", uid_).add("add", add).appendTo("DizeVude/set_follow.php"));
    if (gzRequest) gzRequest->cancel();
    std::weak_ptr<UserViewController> weak = sharedAs<UserViewController>();
    gzRequest = createRequest(
        url,
        [weak, add](HttpRequest& r) {
            auto s = weak.lock();
            if (!s || r.responseStatusCode() != 200) return;
            auto doc = ShellXml::parse(r.responseData());
            // Only a "0000" result updates is_followed, to the value that was asked for. Any other
            // reply, or unparsable XML, alerts.
            if (doc && doc->root().childText("result") == "0000") {
                if (s->user_) s->user_->is_followed = add;
                s->setBtnFocusSate();
            } else {
                alertOk("", "关注失败");
            }
        },
        [](HttpRequest&) {}, 60, {});
    gzRequest->startAsynchronous();
}

void UserViewController::sms() {
    // An empty vid offers login instead of opening the message screen.
    if (vid_.empty()) {
        offerLogin();
        return;
    }
    // The name is empty if the profile has not been read yet.
    auto mail = SendMailViewController::initWithNickName(user_ ? user_->name : std::string(),
                                                         VexaUtils::loginId().value_or(""), uid_);
    if (auto nav = navigationController()) nav->pushViewController(mail, true);
}

void UserViewController::offerLogin() {
    auto sheet = std::make_shared<ExActionSheet>(
        "", std::weak_ptr<ActionSheetDelegate>(sharedAs<UserViewController>()), std::string("取消"), std::nullopt,
        std::vector<std::string>{"登录", "注册"});
    // actionSheetClickedButtonAtIndex acts only on sheets tagged this way.
    sheet->setInfo({{"identify", std::string("login")}});
    auto* nav = navigationController();
    // Shown over the navigation controller's view when there is one, else over this page's view.
    sheet->showInView(nav ? nav->view().get() : view().get());
}

void UserViewController::actionSheetClickedButtonAtIndex(ActionSheet* sheet, int index) {
    auto* ex = dynamic_cast<ExActionSheet*>(sheet);
    if (!ex) return;
    auto it = ex->info().find("identify");
    auto* identify = it == ex->info().end() ? nullptr : std::any_cast<std::string>(&it->second);
    if (!identify || *identify != "login") return;
    const std::string title = sheet->buttonTitleAtIndex(index);
    auto* nav = navigationController();
    if (title == "登录") {
        auto app = AppState::shared();
        // The app's shared login controller is reused, and one made here is kept there for next
        // time.
        std::shared_ptr<Login2ViewController> login = app ? app->loginController : nullptr;
        if (!login) {
            login = std::make_shared<Login2ViewController>();
            if (app) app->loginController = login;
        }
        // The app state becomes the login delegate only if it implements LoginDelegate.
        if (auto d = std::dynamic_pointer_cast<LoginDelegate>(app)) login->setLoginDelegate(std::weak_ptr<LoginDelegate>(d));
        presentViewController(std::make_shared<NavigationController>(login), true);
    } else if (title == "注册") {
        presentViewController(std::make_shared<NavigationController>(std::make_shared<RegViewController>()), true);
    } else if (nav) {
        nav->popToRootViewController(true);
    }
}

void UserViewController::focusAction() {
    if (networkDown()) return;
    // Opens the following list; funsAction opens the fans list with the same ids.
    if (auto nav = navigationController())
        nav->pushViewController(std::make_shared<FollowerViewController>("关注", vid_, uid_), true);
}

void UserViewController::funsAction() {
    if (networkDown()) return;
    if (auto nav = navigationController())
        nav->pushViewController(std::make_shared<FollowerViewController>("粉丝", vid_, uid_), true);
}

void UserViewController::blogAction() {
    if (networkDown()) return;
    // Passes user_ as it is, which is null if the profile has not been read yet.
    if (auto nav = navigationController())
        nav->pushViewController(std::make_shared<PersonalBlogListViewController>(user_), true);
}

void UserViewController::xiugai() {
    // The editor needs a read profile and a working network.
    if (!user_) return;
    if (networkDown()) return;
    auto edit = std::make_shared<ModifyPersonalInfoViewController>("ModifyPersonalInfoViewController");
    edit->setUpUserInfo(user_);
    if (auto nav = navigationController()) nav->pushViewController(edit, true);
}
