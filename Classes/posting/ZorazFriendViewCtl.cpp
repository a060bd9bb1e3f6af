/*
 * A friend picker for tagging people in a post, with one tab per network. Each network keeps three
 * views of the same friend objects: a recent list, a sorted list of titles, and a map from title
 * to friends. readLists fills them from the database and apply installs them. getFriends decides
 * whether to show what is cached, reread the database or fetch from the service, whose answers
 * arrive through getFriendFinish and getFriendErr. freshing_ and needFresh_ link the
 * pull-to-refresh header to these loads. Rows draw their own tick and rounded avatar and load
 * pictures off the main thread. save hands the ticked friends to the delegate and records them;
 * cancel restores the ticks from when the screen appeared.
 */
#include "Classes/posting/ZorazFriendViewCtl.h"

#include <algorithm>

#include "Classes/base/ImageScale.h"
#include "Classes/base/ShownPicture.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/KeyedArchive.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/BitmapContext.h"
#include "kit/net/HttpRequest.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PullToRefreshHeader.h"

namespace {

// The page colour backs the screen, the table and every opaque row, so rows and gaps look the
// same.
const kit::Color kPage = kit::Color::fromWords(254, 253, 248);
const kit::Color kRed = kit::Color::fromWords(199, 44, 48);
const kit::Color kGrey = kit::Color::fromWords(116, 116, 116);
const kit::Color kBeige = kit::Color::fromWords(232, 225, 202);
// The top inset the table keeps while a load runs, so the pull header stays in view above the
// first row.
constexpr double kLoadingInset = 60;

// rowsOf returns lists by reference, so a missing network or section needs an empty list that
// outlives the call.
const std::vector<std::shared_ptr<FriendWrapper>> kNone;

// The header's delegate: the picker's state, without the picker owning a second pointer.
struct HeaderBridge : kit::PullToRefreshHeaderDelegate {
    // Weak, so the header's delegate never keeps the picker alive; loadView fills it and the
    // picker owns the bridge through headerBridge_.
    std::weak_ptr<kit::ViewController> picker;
    void pullToRefreshHeaderDidTriggerRefresh(kit::PullToRefreshHeader*) override {
        // The pointer always comes from loadView's own controller, so the cast back to the picker
        // type holds.
        if (auto p = picker.lock()) static_cast<ZorazFriendViewCtl&>(*p).pullToRefresh();
    }
    bool pullToRefreshHeaderIsLoading(kit::PullToRefreshHeader*) override {
        auto p = picker.lock();
        // A picker that is gone counts as not loading.
        return p && static_cast<ZorazFriendViewCtl&>(*p).isFreshing();
    }
};

}  // namespace

// ---- rows

static_assert(DBOper::kAvatarPixels == FriendView::kAvatarSide * 2, "stored avatars are the rows' avatars at scale 2");

FriendView::FriendView(const kit::Rect& frame) : kit::View(frame) {
    // Opaque, with the page colour as background, so the parts draw leaves empty still match the
    // table.
    setOpaque(true);
    setBackgroundColor(kPage);
}

void FriendView::setFriendWrapper(std::shared_ptr<FriendWrapper> f) {
    // The old avatar is dropped only when the record becomes empty or names another picture. A
    // reused cell then never shows the previous friend's face, and a reload of the same friend
    // does not flicker.
    if (!f || !friendWrapper_ || f->friend_uri != friendWrapper_->friend_uri) avatar_.reset();
    friendWrapper_ = std::move(f);
    setNeedsDisplay();
    loadAvatar();
}

void FriendView::loadAvatar() {
    if (!friendWrapper_) return;
    // The file is a service's picture: read, decoded and rounded off the main thread, drawn when
    // ready; asking for another record's avatar drops the earlier answer.
    FriendWrapper::askAvatar(
        avatarAsks_, friendWrapper_->friend_uri,
        [](const kit::ImagePtr& image) {
            return ImageScale::createRoundedRectImage(image, {kAvatarSide, kAvatarSide});
        },
        "rounded",
        [this](const kit::ImagePtr& avatar) {
            avatar_ = avatar;
            setNeedsDisplay();
        },
        "avatar");
}

// Unchanged states return early, so repeated highlight calls cost no redraw.
void FriendView::setHighlighted(bool h) {
    if (h == highlighted_) return;
    highlighted_ = h;
    setNeedsDisplay();
}

std::vector<std::string> FriendView::visibleTexts() const {
    // While editing, draw paints nothing, so no texts are reported either.
    if (!friendWrapper_ || editing) return {};
    return friendWrapper_->getText();
}

// The layout is fixed from the left edge: the tick at x+10, the avatar at x+48 and the name at
// x+115. Tick and avatar are centred vertically; for a 60-point row the 27-point tick starts at
// (60-27)/2 = 16.5. The name is white on a highlighted row and grey otherwise.
void FriendView::draw(kit::BitmapContext& ctx, const kit::Rect&) {
    if (!friendWrapper_ || editing) return;
    const kit::Rect b = bounds();
    const double x = b.x(), h = b.height();
    ctx.setFillColor(highlighted_ ? kit::Color::white() : kGrey);
    kit::drawText(ctx, friendWrapper_->friend_name, kit::Rect(x + 115, 10, 130, h - 10), kit::Font::systemFont(17));
    if (auto tick = friendWrapper_->tick()) ctx.drawImageOriented(kit::Rect(x + 10, (h - 27) / 2, 27, 27), tick);
    if (avatar_) ctx.drawImageOriented(kit::Rect(x + 48, (h - kAvatarSide) / 2, kAvatarSide, kAvatarSide), avatar_);
}

CustomFriendCell::CustomFriendCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    // The row view fills the content view and follows its size through the autoresizing mask.
    friendView = std::make_shared<FriendView>(contentView().bounds());
    friendView->setAutoresizingMask(kit::Autoresizing::FlexibleWidth | kit::Autoresizing::FlexibleHeight);
    contentView().addSubview(friendView);
}

// ---- the picker

const std::vector<std::string>& ZorazFriendViewCtl::idx_partner_name() {
    // The order is the index used everywhere else: uids_, enable_idx_, the tab buttons and
    // startSource all take 0 to 3 in this order. The list is built once on first use.
    static const std::vector<std::string> names = {"VEXA", "devo", "qq", "renren"};
    return names;
}

std::shared_ptr<ZorazFriendViewCtl> ZorazFriendViewCtl::initWithSelectedFriends(
    std::vector<std::shared_ptr<FriendWrapper>> friends) {
    std::shared_ptr<ZorazFriendViewCtl> vc(new ZorazFriendViewCtl());
    vc->setTitle(kTitle);
    // Null entries in the passed list are skipped.
    for (auto& f : friends)
        if (f) vc->selectedAtFriends_.push_back(f);
    // operator[] creates an empty recent list for each of the four networks, so later lookups by
    // name find a key.
    for (auto& n : idx_partner_name()) vc->allHadSelectedFriendData_[n];
    return vc;
}

ZorazFriendViewCtl::~ZorazFriendViewCtl() {
    // Stops every avatar download still queued or running.
    for (auto& r : networkQueue_) r->cancel();
}

// A network's tab is usable only when both flags are true; viewWillAppear and seg_ctrl_change
// check both.
void ZorazFriendViewCtl::setAtEnable(int index, bool enable, bool share) { enable_idx_[index] = {enable, share}; }

bool ZorazFriendViewCtl::hasTitles(const std::string& network) const {
    auto it = allKeys_.find(network);
    // True only when the network has at least one title, which is how the picker tells loaded
    // lists from empty ones.
    return it != allKeys_.end() && !it->second.empty();
}

std::optional<ZorazFriendViewCtl::NetworkLists> ZorazFriendViewCtl::readLists(const std::string& network,
                                                                             const std::string& uid) {
    // nullopt means the database read failed; an empty result yields empty lists instead.
    auto rows = DBOper::get_friend_listing(DBOper::partnerKey(network, uid));
    if (!rows) return std::nullopt;
    NetworkLists lists;
    // Rows of one title mostly come together: the last list found is tried first.
    std::vector<std::shared_ptr<FriendWrapper>>* list = nullptr;
    const std::string* listTitle = nullptr;
    for (auto& row : *rows) {
        auto f = std::make_shared<FriendWrapper>(std::move(row.wrapper));
        f->partner_name = network;
        // The same shared object goes into both the recent list and its title's list, so a tick on
        // one shows on the other.
        if (f->has_been_selected) lists.recent.push_back(f);
        if (!list || *listTitle != row.title) {
            // try_emplace returns the existing list when a title comes back. With rows titled A,
            // A, B, A, the second A reuses the cached pointer, B creates a list, and the last A
            // finds A's non-empty list, so titles stays [A, B].
            auto it = lists.byTitle.try_emplace(std::move(row.title)).first;
            list = &it->second;
            listTitle = &it->first;
            if (list->empty()) lists.titles.push_back(it->first);
        }
        list->push_back(std::move(f));
    }
    // std::string comparison orders titles by bytes, the same order the map keeps its keys in.
    std::sort(lists.titles.begin(), lists.titles.end());
    return lists;
}

void ZorazFriendViewCtl::apply(const std::string& network, NetworkLists lists) {
    // All three views of the network are replaced at once. Anything not read again is gone.
    allHadSelectedFriendData_[network] = std::move(lists.recent);
    allKeys_[network] = std::move(lists.titles);
    allFriendData_[network] = std::move(lists.byTitle);
    // The ticks of this post survive a reload of the lists.
    for (auto& [title, list] : allFriendData_[network])
        for (auto& f : list)
            for (auto& s : allSelectFriends_)
                if (s->friend_uid == f->friend_uid && s->partner_name == network) f->is_selected = s->is_selected;
}

// False on a failed read or when there are no titles; getFriends then asks the service.
bool ZorazFriendViewCtl::tbl_data_init(const std::string& network, const std::string& uid) {
    auto lists = readLists(network, uid);
    if (!lists) return false;
    apply(network, std::move(*lists));
    return hasTitles(network);
}

void ZorazFriendViewCtl::startSource(int index) {
    // The picker is passed as the receiver of the service's answers, which come back through
    // getFriendFinish or getFriendErr. Each case reads its account from uids_ at the same index.
    auto self = std::static_pointer_cast<GetFriendShip>(sharedAs<ZorazFriendViewCtl>());
    switch (index) {
        case 0: VexaFriendShip::shareInstant(self)->getFriends(uids_[0]); break;
        case 1: DevoZorazFriendShip::shareInstant(self)->getDevoZorazFriends(); break;
        case 2:
            QQZorazFriendShip::shareInstant(self, uids_[2])
                ->getFriends(QTokenKey_, QTokenSecret_, QQZorazFriendShip::kPageSize, 0);
            break;
        case 3: RenrenFriendShip::shareInstant(self)->getRenrenFriends("1", "10000"); break;
        // Any other index starts nothing.
        default: break;
    }
}

void ZorazFriendViewCtl::getFriends(int index) {
    // A load already running wins; the call is dropped.
    if (freshing_) return;
    const std::string n = network();
    // Until getFriendFinish marks the network done, only the loading state is shown. The count
    // check keeps the lookup from inserting a key.
    if (!getFriendDone_.count(n) || !getFriendDone_[n]) {
        refreshHeaderLoading();
        return;
    }
    // Cached lists and no refresh asked for: the header closes and the table simply reloads.
    if (hasTitles(n) && !needFresh_) {
        refreshHeaderLoadDone();
        if (friend_tbl_) friend_tbl_->reloadData();
        return;
    }
    refreshHeaderLoading();
    // A refresh always goes to the service; otherwise the database is tried first, and only empty
    // or failed lists fall through to the service.
    if (needFresh_ || !tbl_data_init(n, uids_[default_idx_]))
        startSource(index);
    else
        tbl_init_finish();
}

void ZorazFriendViewCtl::getFriendFinish(int k) {
    // Only indexes 0 to 3 name a network; others are ignored.
    if (k < 0 || k > 3) return;
    const std::string n = idx_partner_name()[size_t(k)];
    FriendSelection selection;
    // All four account ids go in, empty ones included.
    for (int i = 0; i < 4; ++i) selection.accountIds[idx_partner_name()[size_t(i)]] = uids_[i];
    selection.allFriends = allHadSelectedFriendData_[n];
    const std::string uid = uids_[k];
    // The fresh import cleared the marks: the recent friends are written back, then the lists
    // are read again, all on a worker; the main loop takes the new lists.
    kit::WorkerPool::shared().postTaskAndReply(
        sharedAs<ZorazFriendViewCtl>(),
        [selection, n, uid] {
            DBOper::import_select_friends(selection);
            return readLists(n, uid);
        },
        [n](ZorazFriendViewCtl& self, std::optional<NetworkLists> lists) {
            // A failed read keeps the old lists, but the network still counts as done.
            if (lists) self.apply(n, std::move(*lists));
            self.getFriendDone_[n] = true;
            // The table and header are refreshed only if the user is still on that network.
            if (self.network() == n) self.tbl_init_finish();
        });
}

// An error only closes the loading state; getFriendDone_ is left as it was.
void ZorazFriendViewCtl::getFriendErr(int) { refreshHeaderLoadDone(); }

void ZorazFriendViewCtl::tbl_init_finish() {
    refreshHeaderLoadDone();
    if (friend_tbl_) friend_tbl_->reloadData();
}

void ZorazFriendViewCtl::refreshHeaderLoading() {
    // The flag is set before the table check, so a load started before the view exists still
    // blocks new ones.
    freshing_ = true;
    if (!friend_tbl_) return;
    if (refreshHeaderView_) refreshHeaderView_->setState(kit::PullRefreshState::Loading);
    auto table = friend_tbl_;
    // Over 0.2 s the top inset grows to kLoadingInset (60), holding the header open.
    kit::ViewAnimation::animate(0.2, [table] {
        auto inset = table->contentInset();
        inset.top = kLoadingInset;
        table->setContentInset(inset);
    });
}

void ZorazFriendViewCtl::refreshHeaderLoadDone() {
    // A refresh request is consumed when loading ends, whether it succeeded or failed.
    needFresh_ = false;
    freshing_ = false;
    if (!friend_tbl_) return;
    auto table = friend_tbl_;
    kit::ViewAnimation::animate(0.3, [table] {
        auto inset = table->contentInset();
        inset.top = 0;
        table->setContentInset(inset);
    });
    if (refreshHeaderView_) refreshHeaderView_->setState(kit::PullRefreshState::Normal);
}

void ZorazFriendViewCtl::pullToRefresh() {
    if (freshing_) return;
    needFresh_ = true;
    // Every tick and its saved state are cleared. cancel sets is_selected to save_selected, so
    // these friends stay unticked after a cancel.
    for (auto& f : allSelectFriends_) f->save_selected = f->is_selected = false;
    allSelectFriends_.clear();
    // With needFresh_ set, getFriends goes to the service once the network's first fetch is done.
    getFriends(default_idx_);
    if (friend_tbl_) friend_tbl_->reloadData();
}

// ---- screen

void ZorazFriendViewCtl::loadView() {
    kit::ViewController::loadView();
    // Buttons and the header bridge hold only this weak pointer, so none of them keeps the picker
    // alive.
    std::weak_ptr<kit::ViewController> weak = selfController();
    auto self = sharedAs<ZorazFriendViewCtl>();
    navigationItem().setTitleView(MyBarButtonItem::titleView(std::string(kTitle)));
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto s = weak.lock()) static_cast<ZorazFriendViewCtl&>(*s).cancel();
    }));
    // Bundle names are plain file names: the tick keeps its 2x pixels under a name without "@".
    auto yes = kit::Image::named("at_yes.png");
    navigationItem().setRightBarButtonItem(MyBarButtonItem::navRightBarButtonItemWithTarget(
        [weak] {
            if (auto s = weak.lock()) static_cast<ZorazFriendViewCtl&>(*s).save();
        },
        yes, yes));
    const kit::Rect b = view()->bounds();
    view()->setBackgroundColor(kPage);
    auto bg = std::make_shared<kit::ImageView>(kit::Rect(10, 13, b.width() - 20, 28));
    bg->setImage(kit::Image::named("zoraz_at_bg.png"));
    bg->setBackgroundColor(kit::Color::clear());
    view()->addSubview(bg);
    static const char* const kTabs[] = {"VEXA", "新浪", "腾讯", "人人"};
    for (int i = 0; i < 4; ++i) {
        // Four 69-point tabs start at x = 25, so tab i spans 25+69i to 94+69i; the last ends at
        // 301. Each tab's tag is its network index.
        auto tab = kit::Button::withType(kit::ButtonType::Custom, kit::Rect(25 + 69 * i, 13, 69, 28));
        tab->setTitle(std::string(kTabs[i]));
        tab->setFont(kit::Font::systemFont(16));
        tab->setTag(i);
        tab->addAction([weak, i] { if (auto s = weak.lock()) static_cast<ZorazFriendViewCtl&>(*s).seg_ctrl_change(i); },
                       kit::ControlEvent::TouchUpInside);
        tabs_[i] = tab;
        view()->addSubview(tab);
    }
    for (bool all : {false, true}) {
        // Two 156-point buttons at y 57: the recent one at x 10, the all-friends one at x 154.
        auto button = kit::Button::withType(kit::ButtonType::Custom, kit::Rect(all ? 154 : 10, 57, 156, 25));
        button->setTitle(std::string(all ? "关注的人" : "最近@的好友"));
        button->setFont(kit::Font::systemFont(14));
        button->setTitleColor(kGrey);
        button->setTag(all ? kAllTag : kRecentTag);
        button->addAction(
            [weak, all] { if (auto s = weak.lock()) static_cast<ZorazFriendViewCtl&>(*s).seg_ctrl_select_change(all); },
            kit::ControlEvent::TouchUpInside);
        (all ? allBtn_ : recentBtn_) = button;
        view()->addSubview(button);
    }
    recentBtn_->setSelected(true);
    // The table starts below the buttons at y 83 and leaves 127 points at the bottom (85+34+8). A
    // 460-point view gives a 333-point table.
    friend_tbl_ = std::make_shared<kit::TableView>(kit::Rect(0, 83, b.width(), b.height() - 85 - 34 - 8),
                                                   kit::TableViewStyle::Plain);
    friend_tbl_->setSeparatorStyle(kit::TableViewCellSeparatorStyle::SingleLine);
    friend_tbl_->setBackgroundColor(kPage);
    friend_tbl_->setShowsVerticalScrollIndicator(true);
    friend_tbl_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    friend_tbl_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    const double h = friend_tbl_->bounds().height();
    // The header is one table height tall and sits just above the content (y = -h), so it shows
    // only when the list is pulled down past its top.
    refreshHeaderView_ = std::make_shared<kit::PullToRefreshHeader>(kit::Rect(0, -h, b.width(), h));
    auto bridge = std::make_shared<HeaderBridge>();
    bridge->picker = weak;
    // The picker keeps the bridge alive through headerBridge_ while the header holds it as its
    // delegate.
    headerBridge_ = bridge;
    refreshHeaderView_->setDelegate(bridge);
    friend_tbl_->addSubview(refreshHeaderView_);
    view()->addSubview(friend_tbl_);
}

void ZorazFriendViewCtl::viewWillAppear(bool) {
    // The first network that is both shared and enabled is chosen, or 0 if none is. A stored tab
    // replaces it only when it is in range and usable. Example: tab 1 is the first usable one and
    // 3 is stored but not shared, so 1 stays.
    int tab = 0;
    for (int i = 0; i < 4; ++i)
        if (enable_idx_[i].share && enable_idx_[i].enable) {
            tab = i;
            break;
        }
    // asInt returns an optional, so a stored 0 still counts as present.
    if (auto kept = kit::UserDefaults::standard().objectForKey(kTabDefault); kept && kept->asInt()) {
        const int i = int(*kept->asInt());
        if (i >= 0 && i < 4 && enable_idx_[i].share && enable_idx_[i].enable) tab = i;
    }
    default_idx_ = tab;
    seg_ctrl_setimg();
    getFriends(tab);
    // Friends passed in are ticked first; the snapshot taken next is what cancel returns to.
    set_friend_selected();
    tmpAllSelectFriends_ = allSelectFriends_;
}

void ZorazFriendViewCtl::seg_ctrl_change(int index) {
    const Enable e = enable_idx_[index];
    if (!e.share || !e.enable) {
        // The message depends on which flag is missing: sharing off, or sharing on but the network
        // switched off.
        kit::AlertView::create(e.share ? "请打开此微博!" : "请绑定此微博!", "", {}, std::string("确定"))->show();
        return;
    }
    if (index == default_idx_) return;
    default_idx_ = index;
    auto& d = kit::UserDefaults::standard();
    // Stored at once, so viewWillAppear reopens this tab next time.
    d.setInteger(kTabDefault, index);
    d.synchronize();
    seg_ctrl_setimg();
    // The reload comes before getFriends, so the new network's cached rows show at once.
    friend_tbl_->reloadData();
    getFriends(index);
}

void ZorazFriendViewCtl::seg_ctrl_select_change(bool all) {
    // allView_ is kept per network, so each tab remembers whether it shows recent or all friends.
    allView_[default_idx_] = all;
    seg_ctrl_setimg();
    friend_tbl_->reloadData();
    getFriends(default_idx_);
}

void ZorazFriendViewCtl::seg_ctrl_setimg() {
    // Tabs and buttons exist only once loadView has run, which also made the table.
    if (!friend_tbl_) return;
    for (int i = 0; i < 4; ++i) {
        tabs_[i]->setTitleColor(i == default_idx_ ? kRed : kGrey);
        tabs_[i]->setImage(nullptr);
        tabs_[i]->setBackgroundImage(nullptr);
    }
    const bool all = allView_[default_idx_];
    for (auto* b : {recentBtn_.get(), allBtn_.get()}) {
        // A button is on when it matches the current mode: the all button when all is true, the
        // recent one otherwise.
        const bool on = (b == allBtn_.get()) == all;
        // Old underlines of either tag are removed first, so repeated calls never stack lines.
        for (int tag : {1000, 2000})
            if (auto* line = b->viewWithTag(tag)) line->removeFromSuperview();
        auto line = std::make_shared<kit::View>(kit::Rect(0, b->bounds().height() - 1, b->bounds().width(), 1));
        line->setTag(on ? 1000 : 2000);
        line->setBackgroundColor(on ? kRed : kBeige);
        b->addSubview(line);
        b->setTitleColor(on ? kRed : kGrey);
        b->setSelected(on);
    }
}

// In recent mode every section maps to the one recent list. In all mode a section indexes the
// sorted titles. Any missing network, list or out-of-range section gives the empty kNone.
const std::vector<std::shared_ptr<FriendWrapper>>& ZorazFriendViewCtl::rowsOf(int section) const {
    const std::string n = network();
    if (!allView_[default_idx_]) {
        auto it = allHadSelectedFriendData_.find(n);
        return it == allHadSelectedFriendData_.end() ? kNone : it->second;
    }
    auto keys = allKeys_.find(n);
    auto data = allFriendData_.find(n);
    if (keys == allKeys_.end() || data == allFriendData_.end() || section < 0 || size_t(section) >= keys->second.size())
        return kNone;
    auto list = data->second.find(keys->second[size_t(section)]);
    return list == data->second.end() ? kNone : list->second;
}

int ZorazFriendViewCtl::numberOfSectionsInTableView(kit::TableView*) {
    if (!allView_[default_idx_]) return 1;
    auto it = allKeys_.find(network());
    // There is always at least one section, even with no titles.
    return it == allKeys_.end() || it->second.empty() ? 1 : int(it->second.size());
}

int ZorazFriendViewCtl::tableViewNumberOfRowsInSection(kit::TableView*, int section) {
    return int(rowsOf(section).size());
}

std::vector<std::string> ZorazFriendViewCtl::sectionIndexTitlesForTableView(kit::TableView*) {
    if (!allView_[default_idx_]) return {};
    auto it = allKeys_.find(network());
    return it == allKeys_.end() ? std::vector<std::string>{} : it->second;
}

double ZorazFriendViewCtl::tableViewHeightForHeaderInSection(kit::TableView*, int) {
    return allView_[default_idx_] ? 30 : 0;
}

kit::ViewPtr ZorazFriendViewCtl::tableViewViewForHeaderInSection(kit::TableView* tv, int section) {
    // A header view is returned in both modes; in recent mode it is zero tall, matching
    // tableViewHeightForHeaderInSection.
    auto header = std::make_shared<kit::View>(kit::Rect(0, 0, tv->bounds().width(), allView_[default_idx_] ? 30 : 0));
    if (!allView_[default_idx_]) return header;
    header->setBackgroundColor(kit::Color::fromWords(246, 243, 233));
    auto titles = sectionIndexTitlesForTableView(tv);
    auto label = std::make_shared<kit::Label>(kit::Rect(10, 0, tv->bounds().width() - 20, 30));
    label->setText(section >= 0 && size_t(section) < titles.size() ? titles[size_t(section)] : "");
    label->setTextColor(kGrey);
    label->setBackgroundColor(kit::Color::clear());
    header->addSubview(label);
    return header;
}

kit::TableViewCellPtr ZorazFriendViewCtl::tableViewCellForRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) {
    // A dequeued cell of another type counts as absent, and a new one is made.
    auto cell = std::dynamic_pointer_cast<CustomFriendCell>(tv->dequeueReusableCellWithIdentifier("BookConcatsIdentifier"));
    if (!cell) cell = std::make_shared<CustomFriendCell>("BookConcatsIdentifier");
    const auto& rows = rowsOf(ip.section);
    if (ip.row < 0 || size_t(ip.row) >= rows.size()) return cell;
    const auto& f = rows[size_t(ip.row)];
    cell->setFriendWrapper(f);
    // has_image is set before the request starts, so scrolling the row again starts no second
    // download. The failure paths set it back so the row can try again.
    if (!f->has_image) {
        f->has_image = true;
        get_friend_image(f);
    }
    return cell;
}

void ZorazFriendViewCtl::tableViewDidSelectRowAtIndexPath(kit::TableView* tv, const kit::IndexPath& ip) {
    tv->deselectRowAtIndexPath(ip, false);
    const auto& rows = rowsOf(ip.section);
    if (ip.row < 0 || size_t(ip.row) >= rows.size()) return;
    auto f = rows[size_t(ip.row)];
    // Each tap toggles the tick; the selection list follows the new state.
    f->is_selected = !f->is_selected;
    if (f->is_selected) {
        // The friend is filed under the tab it was ticked in; save uses this to choose its recent
        // list.
        f->partner_name = network();
        // Duplicates are checked by uid alone, across all networks.
        const bool known = std::any_of(allSelectFriends_.begin(), allSelectFriends_.end(),
                                       [&](auto& s) { return s->friend_uid == f->friend_uid; });
        if (!known) allSelectFriends_.push_back(f);
    } else {
        // Removal is by pointer, so only this object's entry goes.
        allSelectFriends_.erase(std::remove(allSelectFriends_.begin(), allSelectFriends_.end(), f), allSelectFriends_.end());
    }
    tv->reloadData();
}

void ZorazFriendViewCtl::scrollViewDidScroll(kit::ScrollView* sv) {
    // The table's scroll events are passed on to the header, which runs the pull gesture.
    if (refreshHeaderView_) refreshHeaderView_->scrollViewDidScroll(sv);
}

void ZorazFriendViewCtl::scrollViewDidEndDragging(kit::ScrollView* sv, bool) {
    if (refreshHeaderView_) refreshHeaderView_->scrollViewDidEndDragging(sv);
}

// Rows in every network whose uid matches a passed-in friend are ticked. The selection takes the
// passed-in object, not the row, and gets it only once per uid.
void ZorazFriendViewCtl::set_friend_selected() {
    for (const auto& n : idx_partner_name())
        for (auto& [title, list] : allFriendData_[n])
            for (auto& m : list)
                for (auto& u : selectedAtFriends_) {
                    if (u->friend_uid != m->friend_uid) continue;
                    m->is_selected = true;
                    const bool known = std::any_of(allSelectFriends_.begin(), allSelectFriends_.end(),
                                                   [&](auto& s) { return s->friend_uid == u->friend_uid; });
                    if (!known) allSelectFriends_.push_back(u);
                }
    if (friend_tbl_) friend_tbl_->reloadData();
}

void ZorazFriendViewCtl::get_friend_image(const std::shared_ptr<FriendWrapper>& f) {
    // With no address there is nothing to fetch, and the row may ask again later.
    if (f->friend_url.empty()) {
        f->has_image = false;
        return;
    }
    auto request = kit::HttpRequest::create(f->friend_url);
    request->setTimeOutSeconds(90);
    request->setShouldContinueWhenAppEntersBackground(true);
    std::weak_ptr<kit::ViewController> weak = selfController();
    std::weak_ptr<FriendWrapper> wf = f;
    // The account index is the network's place among the four names. A name not found gives the
    // end position 4, and 4 % 4 picks account 0; a match at position 2 gives 2.
    const std::string account = uids_[std::max<ptrdiff_t>(
        0, std::find(idx_partner_name().begin(), idx_partner_name().end(), f->partner_name) - idx_partner_name().begin()) % 4];
    request->setCompletionCallback([weak, wf, account](kit::HttpRequest& r) {
        // If either the picker or the friend is gone when the answer arrives, nothing happens.
        auto self = std::static_pointer_cast<ZorazFriendViewCtl>(weak.lock());
        auto fr = wf.lock();
        if (!self || !fr) return;
        auto length = r.responseHeader("Content-Length");
        const std::string& body = r.responseData();
        bool complete = false;
        try {
            // A body is complete only with status 200, a Content-Length header, a non-empty body
            // and a length equal to the body size. A header of 1000 with an 800-byte body fails.
            // stoll throws on a non-numeric header, which leaves complete false.
            complete = r.responseStatusCode() == 200 && length && !body.empty() && std::stoll(*length) == (long long)body.size();
        } catch (...) {
        }
        // Only a whole picture is kept; anything else is asked for again next time.
        if (!complete) {
            if (self->friend_tbl_) self->friend_tbl_->reloadData();
            return;
        }
        // Decoded off the main thread, no larger than a row shows it; scaling and writing the
        // file take a worker; the row learns the outcome here.
        const std::string uri = fr->friend_uri, key = DBOper::partnerKey(fr->partner_name, account);
        // Shared, so the decoder and the later file write use one copy of the bytes.
        auto bytes = std::make_shared<const std::string>(body);
        const kit::Size avatar{FriendView::kAvatarSide, FriendView::kAvatarSide};
        const auto wish = ShownPicture::wish(avatar, kit::kOutsideIconPixels);
        ZorazFriendViewCtl* picker = self.get();
        self->avatarDownloads_.ask(
            kit::PictureSource::fromBytes(bytes, r.url()), wish,
            [picker, wf, bytes, uri, key](const kit::ImagePtr& picture) {
                if (!picture) {
                    if (picker->friend_tbl_) picker->friend_tbl_->reloadData();
                    return;
                }
                picker->storeAvatar(wf, *bytes, picture, uri, key);
            },
            key + "/" + uri);
    });
    // A failed request lets the row try again the next time it is shown.
    request->setFailedCallback([wf](kit::HttpRequest&) {
        if (auto fr = wf.lock()) fr->has_image = false;
    });
    // Queued, so the destructor can cancel it.
    networkQueue_.push_back(request);
    request->startAsynchronous();
}

void ZorazFriendViewCtl::storeAvatar(std::weak_ptr<FriendWrapper> wf, const std::string& body, kit::ImagePtr picture,
                                     const std::string& uri, const std::string& key) {
    // Three outcomes, because only a failed write lets the row try the download again.
    enum Stored { kNoPicture, kWritten, kNotWritten };
    kit::WorkerPool::shared().postTaskAndReply(
        sharedAs<ZorazFriendViewCtl>(),
        [body, picture = std::move(picture), uri, key] {
            auto avatar = DBOper::avatarFileData(body, picture);
            // A body that yields no file data ends as kNoPicture. has_image stays set, so that row
            // is not fetched again.
            if (!avatar) return kNoPicture;
            auto path = kit::files::safeJoin(DBOper::getZorazImgFolder(), uri);
            // The write is atomic and readable only by the owner (0600). A refused file name
            // counts as not written.
            if (!path || !kit::files::writeAtomic(*path, *avatar, 0600)) return kNotWritten;
            // The database learns the file only after it is on disk.
            DBOper::update_friends_uri(key, uri);
            return kWritten;
        },
        [wf](ZorazFriendViewCtl& picker, Stored stored) {
            if (auto f = wf.lock(); f && stored == kNotWritten) f->has_image = false;
            // The table reloads in every case, so the row draws whatever is now stored.
            if (picker.friend_tbl_) picker.friend_tbl_->reloadData();
        });
}

void ZorazFriendViewCtl::save() {
    auto keep = selfController();
    std::vector<FriendDict> chosen;
    for (auto& s : allSelectFriends_) {
        // Each chosen friend is confirmed, marked as chosen before, and moved to the front of its
        // network's recent list. A recent list [A, B, C] with C chosen becomes [C, A, B].
        s->save_selected = s->is_selected;
        auto& recent = allHadSelectedFriendData_[s->partner_name];
        auto it = std::find_if(recent.begin(), recent.end(), [&](auto& r) { return r->friend_uid == s->friend_uid; });
        if (it != recent.end()) recent.erase(it);
        s->has_been_selected = true;
        recent.insert(recent.begin(), s);
        chosen.push_back(s->toDictionary(s->partner_name));
    }
    // The database is written only when something was chosen, and only accounts with an id are
    // listed. The write runs on a worker, and nothing waits for it.
    if (!allSelectFriends_.empty()) {
        FriendSelection selection;
        for (int i = 0; i < 4; ++i)
            if (!uids_[i].empty()) selection.accountIds[idx_partner_name()[size_t(i)]] = uids_[i];
        selection.allFriends = allSelectFriends_;
        kit::WorkerPool::shared().post([selection] { DBOper::import_select_friends(selection); });
    }
    // The delegate gets the list even when it is empty.
    if (auto d = delegate_.lock()) d->returnFriends(chosen);
    dismissViewController(true);
}

void ZorazFriendViewCtl::cancel() {
    // Ticks return to their last saved state, both for friends ticked now and for those in the
    // snapshot, and the selection becomes the snapshot again.
    for (auto& f : allSelectFriends_) f->is_selected = f->save_selected;
    for (auto& f : tmpAllSelectFriends_) f->is_selected = f->save_selected;
    allSelectFriends_ = tmpAllSelectFriends_;
    dismissViewController(true);
}

std::optional<std::vector<FriendDict>> ZorazFriendViewCtl::sync_friend_selected_disk(const std::vector<FriendDict>& list,
                                                                                    const std::string& network,
                                                                                    bool write) {
    // Network n uses Documents/"friend_n.rtf". A path that cannot be joined gives nullopt.
    auto path = kit::files::safeJoin(kit::Paths::documents(), "friend_" + network + ".rtf");
    if (!path) return std::nullopt;
    if (write) {
        kit::ValueArray items;
        for (auto& d : list) {
            kit::ValueDict v;
            for (auto& [k, t] : d) v[k] = kit::Value(t);
            items.push_back(kit::Value(std::move(v)));
        }
        // The write's result is not checked: the file is always read back, so the returned list is
        // whatever is on disk.
        kit::KeyedArchive::archiveRootObject(kit::Value(std::move(items)), *path);
    }
    auto root = kit::KeyedArchive::unarchiveObjectWithFile(*path);
    const kit::ValueArray* items = root ? root->asArray() : nullptr;
    if (!items) return std::nullopt;
    std::vector<FriendDict> out;
    for (auto& item : *items) {
        const kit::ValueDict* d = item.asDict();
        // Items that are not dictionaries are skipped, and inside each one only string values are
        // kept.
        if (!d) continue;
        FriendDict f;
        for (auto& [k, v] : *d)
            if (auto* s = v.asString()) f[k] = *s;
        out.push_back(std::move(f));
    }
    return out;
}
