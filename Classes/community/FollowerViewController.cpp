/*
 * Shows a member's follow or fan list through PagedListScreen's hooks. It builds each page address
 * from the listed member's id, the viewer's id and the list type, parses each XML page into
 * FollowerModel rows, and supplies the count row and the member rows. Icons enter the base's icon
 * map with a placeholder as members arrive, and a member row shows its icon rounded once the map
 * holds one. The follow toggle keeps one request at a time; a result of 0000 flips the member's
 * flag and reloads the table, and any other outcome raises an alert naming the act tried.
 */
#include "Classes/community/FollowerViewController.h"

#include "Classes/base/HtmlEntities.h"
#include "Classes/base/ImageScale.h"
#include "Classes/base/NetworkUtils.h"
#include "Classes/base/ScreenOpener.h"
#include "Classes/base/ShellXml.h"
#include "Classes/base/VexaUtils.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"

namespace {
kit::Color grey102() { return kit::Color::rgba(102 / 255.0, 102 / 255.0, 102 / 255.0); }
}  // namespace

// A Value1 cell with a 50-point avatar at (10,10), the name label starting at x 70 and a 57 by 31
// button ending at x 310. The avatar shows the loading header picture until itemCell sets a
// rounded icon.
FollowerCell::FollowerCell(std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Value1, std::move(reuseIdentifier)) {
    auto selected = std::make_shared<kit::View>(frame());
    selected->setBackgroundColor(kit::Color::rgba(246 / 255.0, 243 / 255.0, 233 / 255.0));
    setSelectedBackgroundView(selected);
    iconView_ = std::make_shared<kit::ImageView>(kit::Rect(10, 10, kIconSide, kIconSide));
    iconView_->setImage(kit::Image::named("load_header_imge.png"));
    nameLabel_ = std::make_shared<kit::Label>(kit::Rect(70, 10, 60, 15));
    nameLabel_->setFont(kit::Font::boldSystemFont(18));
    nameLabel_->setTextColor(grey102());
    nameLabel_->setBackgroundColor(kit::Color::clear());
    button_ = std::make_shared<kit::Button>(kit::Rect(253, 19, 57, 31));
    contentView().addSubview(iconView_);
    contentView().addSubview(nameLabel_);
    contentView().addSubview(button_);
}

// The type is "0" only when the title equals kFollowTitle, else "1". The uid argument (the viewer)
// becomes vid_ and vid (the listed member) becomes beVisitedId_. title is copied into title_
// before it is moved into setTitle.
FollowerViewController::FollowerViewController(std::string title, std::string uid, std::string vid)
    : type_(title == kFollowTitle ? "0" : "1"), beVisitedId_(std::move(vid)), vid_(std::move(uid)) {
    title_ = title;
    setTitle(std::move(title));
}

void FollowerViewController::viewDidLoad() {
    // A stored, non-empty login id replaces the viewer id given to the constructor, before the
    // base's load step runs, so any address built from then on carries it.
    const auto login = kit::UserDefaults::standard().stringForKey("vexa_uid");
    if (login && !login->empty()) vid_ = *login;
    PagedListScreen::viewDidLoad();
}

std::string FollowerViewController::listUrl() const { return NetworkUtils::creatRequestUrl("DizeVude/follower.php"); }

std::string FollowerViewController::firstPageUrl() const {
    // The first page always asks from 0 with a limit of 10 written out. Later pages start at the
    // count held, e.g. s=20 with twenty members held, and ask kPageSize.
    return listUrl() + "?uid=" + beVisitedId_ + "&vid=" + vid_ + "&s=0&l=10&followed=" + type_;
}

std::string FollowerViewController::pageUrl(size_t held) const {
    return listUrl() + "?uid=" + beVisitedId_ + "&vid=" + vid_ + "&s=" + std::to_string(held) +
           "&l=" + std::to_string(kPageSize) + "&followed=" + type_;
}

// Answers false only when the body is not XML; a document without user nodes still counts as read
// and appends nothing. Only the first page sets the total, and an empty or missing total gives 0.
// Members are always appended after those held.
bool FollowerViewController::readPage(const std::string& body, bool first) {
    auto doc = ShellXml::parse(body);
    if (!doc) return false;
    if (first) {
        const std::string t = doc->firstText("//xml/total").value_or("");
        setTotal(t.empty() ? 0 : std::atoi(t.c_str()));
    }
    for (const auto& u : doc->selectNodes("//xml/user")) {
        FollowerModel m;
        m.userid = u.childText("user-id").value_or("");
        m.username = HtmlEntities::decode(u.childText("user-name").value_or(""));
        m.usericon = u.childText("user-icon").value_or("");
        m.usersign = u.childText("user-sign").value_or("");
        m.city = u.childText("city").value_or("");
        m.isFollowed = u.childText("is-followed").value_or("");
        // A new icon address enters the map with the placeholder. An address already there, loaded
        // or not, is left as it is, so a later page naming the same member does not replace a
        // fetched icon.
        if (!m.usericon.empty() && !iconFor(m.usericon)) icons()[m.usericon] = kit::Image::named("load_header_imge.png");
        followers_.push_back(std::move(m));
    }
    return true;
}

void FollowerViewController::firstPageFailed() {
    kit::AlertView::create("", kRequestFailed, {}, std::string("确定"))->show();
}

void FollowerViewController::firstPageUnreadable() {
    kit::AlertView::create("", kNotXml, {}, std::string("确定"))->show();
}

kit::TableViewCellPtr FollowerViewController::countCell(kit::TableView* tv) {
    auto cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "CountCell");
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    // Until the first reply arrives the count row stays blank. After it, an empty list shows a
    // centred message chosen by list type; otherwise the row shows the first page's total on the
    // patterned background.
    if (!firstReplyArrived()) return cell;
    (void)tv;
    if (followers_.empty()) {
        auto& label = cell->textLabel();
        label.setText(isFollowList() ? "暂时没有关注用户呢！" : "暂时没有粉丝呢！");
        label.setFont(kit::Font::systemFont(14));
        label.setTextAlignment(kit::TextAlignment::Center);
        label.setTextColor(grey102());
        return cell;
    }
    auto background = std::make_shared<kit::View>(kit::Rect(0, 0, 320, 53));
    if (auto image = kit::Image::named("searchOneCellBg.jpg")) background->setBackgroundColor(kit::Color::withPattern(image));
    cell->setBackgroundView(background);
    auto label = std::make_shared<kit::Label>(kit::Rect(10, 18, 100, 33));
    label->setBackgroundColor(kit::Color::clear());
    label->setText(isFollowList() ? "共关注了" + std::to_string(total()) + "名美食达人"
                                  : "共有" + std::to_string(total()) + "名粉丝");
    label->setFont(kit::Font::systemFont(18));
    label->setTextColor(kit::Color::rgba(0, 0, 0, 0.6));
    label->sizeToFit();
    cell->contentView().addSubview(label);
    return cell;
}

kit::TableViewCellPtr FollowerViewController::itemCell(kit::TableView* tv, size_t index) {
    auto cell = std::dynamic_pointer_cast<FollowerCell>(tv->dequeueReusableCellWithIdentifier("FollowerCell"));
    if (!cell) cell = std::make_shared<FollowerCell>("FollowerCell");
    cell->setBackgroundColor(kit::Color::clear());
    const FollowerModel& m = followers_[index];
    if (auto icon = iconFor(m.usericon)) cell->iconView()->setImage(ImageScale::createRoundedRectImage(icon, {100, 100}));
    cell->nameLabel()->setText(m.username);
    cell->nameLabel()->sizeToFit();
    auto& button = *cell->button();
    // Tag and action both carry index plus one, since row 0 is the count row. Old targets go
    // first, so a reused cell's button answers only for its current member.
    button.setTag(int(index) + 1);
    button.removeAllTargets();
    // The action holds the screen weakly; a press after the screen is gone does nothing.
    std::weak_ptr<FollowerViewController> weak = weakAs<FollowerViewController>();
    const int row = int(index) + 1;
    button.addAction([weak, row] {
        if (auto self = weak.lock()) self->setFollower(row);
    }, kit::ControlEvent::TouchUpInside);
    button.setHidden(true);
    return cell;
}

void FollowerViewController::itemSelected(size_t index) {
    // The member's page opens for the logged-in id, or an empty id when there is none, and only
    // when a navigation stack is at hand.
    auto page = ScreenOpener::userPage(followers_[index].userid, VexaUtils::loginId().value_or(""));
    if (auto nav = pushingNavigation()) nav->pushViewController(page, true);
}

void FollowerViewController::setFollower(int row) {
    // Following and unfollowing are a logged-in member's acts.
    if (!VexaUtils::isLogin() || vid_.empty()) return;
    if (row < 1 || size_t(row) > followers_.size()) return;
    const size_t index = size_t(row - 1);
    const FollowerModel& m = followers_[index];
    const bool wasFollowed = m.isFollowed == "1";
    // add=0 unfollows a member marked "1"; any other flag asks add=1. A pending toggle is
    // cancelled before the new request starts.
    const std::string url = NetworkUtils::creatRequestWWAN("DizeVude/set_follow.php") + "?uid=" + vid_ +
                            "&fid=" + m.userid + "&add=" + (wasFollowed ? "0" : "1");
    if (toggleRequest_) toggleRequest_->cancel();
    toggleRequest_ = kit::HttpRequest::create(url);
    toggleRequest_->setUserInfo({{"row", std::to_string(row)}, {"followid", m.userid}});
    std::weak_ptr<FollowerViewController> weak = weakAs<FollowerViewController>();
    // Both outcomes go to one handler, which tells success from the reply body. Index and prior
    // state are captured at send time, not read back from the user info.
    toggleRequest_->setCompletionCallback([weak, index, wasFollowed](kit::HttpRequest& r) {
        if (auto self = weak.lock()) self->setFollowerEnded(r, index, wasFollowed);
    });
    toggleRequest_->setFailedCallback([weak, index, wasFollowed](kit::HttpRequest& r) {
        if (auto self = weak.lock()) self->setFollowerEnded(r, index, wasFollowed);
    });
    toggleRequest_->startAsynchronous();
}

void FollowerViewController::setFollowerEnded(kit::HttpRequest& r, size_t index, bool wasFollowed) {
    std::string result;
    if (!r.error())
        if (auto doc = ShellXml::parse(r.responseData())) result = doc->firstText("//xml/result").value_or("");
    // The index is checked against the list as it is now. The flag becomes the opposite of its
    // state at sending, and the visible cell gets the matching button image before the whole table
    // reloads.
    if (result == "0000" && index < followers_.size()) {
        followers_[index].isFollowed = wasFollowed ? "0" : "1";
        if (tv()) {
            if (auto cell = std::dynamic_pointer_cast<FollowerCell>(
                    tv()->cellForRowAtIndexPath(kit::IndexPath::forRow(int(index) + 1, 0))))
                cell->button()->setImage(kit::Image::named(wasFollowed ? "guanzuSelectImg.png" : "guanzuSelectOk.png"));
            tv()->reloadData();
        }
        return;
    }
    // The alert names the act that was tried.
    if (wasFollowed)
        kit::AlertView::create("取消关注", "取消关注失败", {}, std::string("重新尝试取消关注"))->show();
    else
        kit::AlertView::create("添加关注", "添加关注失败", {}, std::string("重新尝试关注"))->show();
}
