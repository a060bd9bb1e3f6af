/*
 * Provides the topic picker used when writing a post. It offers hot topics, fetched from the
 * server or read from a cache file, and the user's own topics, kept in a keyed archive in
 * Documents. OwnTopics stores own topics under their creation time as text and lists them newest
 * first; both choosers read and add through it. ThemeChooserViewController2 stacks two table
 * views, of which one is visible, and uses a TopicViewBtnBar as each table's section header. It
 * also serves as the tables' shared delegate. Choosing a row, or inserting typed text, passes the
 * keyword to the theme delegate and closes the picker. The older ThemeChooserViewController shows
 * the same topics as flowing buttons in a scroll view.
 */
#include "Classes/posting/ThemeChooserViewController2.h"

#include <algorithm>

#include "Classes/base/NetworkUtils.h"
#include "Classes/widgets/AppUtils.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DateText.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/KeyedArchive.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/graphics/BitmapContext.h"
#include "kit/net/HttpRequest.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextMeasure.h"

namespace {

const kit::Color kPage = kit::Color::fromWords(254, 253, 248);
const kit::Color kLine = kit::Color::fromWords(232, 225, 202);
const kit::Color kRed = kit::Color::fromWords(199, 44, 48);
const kit::Color kSelectedRow = kit::Color::fromWords(246, 243, 233);
// Own topics are keyed by their creation time formatted with this pattern, and the key is parsed
// back with the same pattern when sorting.
constexpr const char* kKeyPattern = "yyyy-MM-dd HH:mm:ss";

std::shared_ptr<kit::View> selectedBackground() {
    auto v = std::make_shared<kit::View>();
    v->setBackgroundColor(kSelectedRow);
    return v;
}

void styleTable(kit::TableView& t) {
    t.setBackgroundColor(kPage);
    t.setSeparatorStyle(kit::TableViewCellSeparatorStyle::SingleLine);
    t.setSeparatorColor(kLine);
}

}  // namespace

// ---- own topics

std::string OwnTopics::path() { return kit::Paths::documents() + "/MyOwnTheme.plist"; }

// A missing file, or a root that is not a dictionary, gives an empty map. Entries whose value is
// not a string are skipped.
std::map<std::string, std::string> OwnTopics::load() {
    std::map<std::string, std::string> topics;
    auto root = kit::KeyedArchive::unarchiveObjectWithFile(path());
    const kit::ValueDict* d = root ? root->asDict() : nullptr;
    if (!d) return topics;
    for (const auto& [key, value] : *d)
        if (auto* text = value.asString()) topics[key] = *text;
    return topics;
}

// Rewrites the whole file from the map and returns whether archiving succeeded.
bool OwnTopics::save(const std::map<std::string, std::string>& topics) {
    kit::ValueDict d;
    for (const auto& [key, text] : topics) d[key] = kit::Value(text);
    return kit::KeyedArchive::archiveRootObject(kit::Value(std::move(d)), path());
}

// Orders the keys by parsed time, newest first. An unparseable key counts as 0 and sinks to the
// end. Example: keys parsing to 100 and 300, plus one that does not parse, come out as 300, 100,
// then the unparseable key. stable_sort keeps equal times in the map's ascending key order. An
// empty map gives nothing rather than an empty list.
std::optional<std::vector<std::string>> OwnTopics::sortOwnTheme(const std::map<std::string, std::string>& topics) {
    if (topics.empty()) return std::nullopt;
    std::vector<std::pair<double, std::string>> keyed;
    for (const auto& [key, text] : topics)
        keyed.emplace_back(kit::DateText::parse(key, kKeyPattern).value_or(0), key);
    std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first > b.first; });
    std::vector<std::string> keys;
    for (auto& k : keyed) keys.push_back(k.second);
    return keys;
}

bool OwnTopics::add(const std::string& text) {
    auto topics = load();
    // The same second replaces the topic made in it.
    topics[kit::DateText::format(kit::Clock::nowSeconds(), kKeyPattern)] = text;
    while (topics.size() > kLimit) topics.erase(sortOwnTheme(topics)->back());
    return save(topics);
}

// index counts in newest-first order, the same order newestFirst returns and the own list shows.
// An out-of-range index or an empty store returns false without writing.
bool OwnTopics::removeAt(size_t index) {
    auto topics = load();
    auto keys = sortOwnTheme(topics);
    if (!keys || index >= keys->size()) return false;
    topics.erase((*keys)[index]);
    return save(topics);
}

std::vector<std::string> OwnTopics::newestFirst() {
    auto topics = load();
    std::vector<std::string> out;
    if (auto keys = sortOwnTheme(topics))
        for (auto& k : *keys) out.push_back(topics[k]);
    return out;
}

// ---- tab strip

TopicViewBtnBar::TopicViewBtnBar(std::vector<std::string> items, std::weak_ptr<DRNButtonBarDelegate> delegate,
                                 const kit::Rect& frame)
    : DRNButtonBar(std::move(items), std::move(delegate), frame) {
    setFont(kit::Font::systemFont(16));
    setBackgroundColor(kPage);
    setWithSeparator(false);
}

// Splits the width evenly among the tabs. Example: a width of 320 with two tabs gives 160 each, so
// the second tab starts at x + 160. Each tab gets a grey line one point above the bottom edge, and
// the selected tab gets a red line just above that. Titles are centred horizontally and set within
// the 36-point band above the line, red when selected.
void TopicViewBtnBar::draw(kit::BitmapContext& ctx, const kit::Rect&) {
    const int n = int(btns().size());
    if (n < 1) return;
    const kit::Rect r = bounds();
    const double w = r.width() / n;
    const double bottom = r.maxY() - 1;  // the line's lower edge
    for (int i = 0; i < n; ++i) {
        ctx.setFillColor(kLine);
        ctx.fillRect(kit::Rect(r.x() + w * i, bottom - 1, w, 1));
        if (i == selectedIndex()) {
            ctx.setFillColor(kRed);
            ctx.fillRect(kit::Rect(r.x() + w * i, bottom - 2, w, 1));
        }
        const std::string& title = btns()[size_t(i)];
        const kit::Size ts = kit::measureText(title, font());
        ctx.setFillColor(i == selectedIndex() ? kRed : kit::Color::gray(0.6));
        kit::drawText(ctx, title, {r.x() + w * i + (w - ts.width) / 2, bottom - 36 + (36 - ts.height) / 2 - 2}, font());
    }
}

// ---- the two lists

HotTopicView::HotTopicView(const kit::Rect& frame) : kit::View(frame) {
    tableview = std::make_shared<kit::TableView>(bounds(), kit::TableViewStyle::Plain);
    styleTable(*tableview);
    addSubview(tableview);
}

// Rows outside topicArray come back as blank cells instead of failing.
kit::TableViewCellPtr HotTopicView::tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) {
    auto cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Subtitle, "hottopiccell");
    cell->setBackgroundColor(kit::Color::clear());
    cell->setSelectedBackgroundView(selectedBackground());
    if (ip.row < 0 || size_t(ip.row) >= topicArray.size()) return cell;
    const HotTopic& t = topicArray[size_t(ip.row)];
    cell->textLabel().setText("#" + t.keyword + "#");
    cell->textLabel().setFont(kit::Font::systemFont(16));
    cell->textLabel().setTextColor(kit::Color::gray(0.4));
    if (auto* detail = cell->detailTextLabel()) {
        detail->setText(t.detail);
        detail->setFont(kit::Font::systemFont(12));
        detail->setTextColor(kit::Color::gray(0.6));
    }
    return cell;
}

// The text field, its background and the insert button are created once and moved into the first
// row's cell each time that row is built.
OwnTopicView::OwnTopicView(const kit::Rect& frame) : kit::View(frame) {
    tableview = std::make_shared<kit::TableView>(bounds(), kit::TableViewStyle::Plain);
    styleTable(*tableview);
    addSubview(tableview);
    textFieldbg = std::make_shared<kit::ImageView>(kit::Rect(15, 15, 290, 35));
    textFieldbg->setImage(kit::Image::named("thm_ipt.png"));
    textField = std::make_shared<kit::TextField>(kit::Rect(19, 15, 225, 29));
    textField->setFont(kit::Font::systemFont(12));
    textField->traits().returnKeyType = kit::ReturnKeyType::Done;
    textField->setBackgroundColor(kit::Color::clear());
    btn = kit::Button::withType(kit::ButtonType::Custom, kit::Rect(256, 18, 45, 30));
    btn->setTitle(std::string("插入"));
    btn->setFont(kit::Font::systemFont(14));
    btn->setBackgroundImage(kit::Image::named("thm_btn.png"));
}

// Row 0 is the input row, so own topics start at row 1 and use index row - 1.
kit::TableViewCellPtr OwnTopicView::tableViewCellForRowAtIndexPath(kit::TableView*, const kit::IndexPath& ip) {
    if (ip.row == 0) {
        auto cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "textfieldcell");
        cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(kit::Color::clear());
        // Removing each view from its old superview first moves the one shared field into the new
        // cell, instead of leaving it in a cell that is no longer shown.
        for (const kit::ViewPtr& v : {kit::ViewPtr(textFieldbg), kit::ViewPtr(textField), kit::ViewPtr(btn)}) {
            v->removeFromSuperview();
            cell->contentView().addSubview(v);
        }
        return cell;
    }
    auto cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "owntopiccell");
    cell->setBackgroundColor(kit::Color::clear());
    cell->setSelectedBackgroundView(selectedBackground());
    const size_t index = size_t(ip.row - 1);
    if (index >= topicArray.size()) return cell;
    auto label = std::make_shared<kit::Label>(kit::Rect(15, 9, 100, 25));
    label->setText("#" + topicArray[index] + "#");
    label->setFont(kit::Font::systemFont(16));
    label->setTextColor(kit::Color::gray(0.4));
    label->setBackgroundColor(kit::Color::clear());
    cell->contentView().addSubview(label);
    auto remove = kit::Button::withType(kit::ButtonType::Custom, kit::Rect(270, 0, 44, 44));
    remove->setTag(int(index));
    auto cross = std::make_shared<kit::ImageView>(kit::Rect(9, 9, 25, 25));
    cross->setImage(kit::Image::named("thm_remvoe.png"));
    cross->setUserInteractionEnabled(false);
    remove->addSubview(cross);
    std::weak_ptr<kit::View> weak = self();
    // The tag is the topic's index in topicArray. That array comes from OwnTopics::newestFirst, so
    // onRemove can pass the index straight to OwnTopics::removeAt.
    const int tag = int(index);
    remove->addAction(
        [weak, tag] {
            if (auto v = weak.lock(); v && static_cast<OwnTopicView&>(*v).onRemove) static_cast<OwnTopicView&>(*v).onRemove(tag);
        },
        kit::ControlEvent::TouchUpInside);
    cell->contentView().addSubview(remove);
    return cell;
}

// ---- the chooser

ThemeChooserViewController2::ThemeChooserViewController2() { setTitle(kTitle); }

// An unfinished fetch loses its delegates and is cancelled when the controller goes away.
ThemeChooserViewController2::~ThemeChooserViewController2() {
    if (request_) {
        request_->clearDelegates();
        request_->cancel();
    }
}

// Both lists share one frame, and the own list starts hidden. The controller is the delegate of
// both tables and tells them apart by pointer, while each list view serves as its own table's data
// source.
void ThemeChooserViewController2::loadView() {
    kit::ViewController::loadView();
    std::weak_ptr<kit::ViewController> weak = selfController();
    auto self = sharedAs<ThemeChooserViewController2>();
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto s = weak.lock()) static_cast<ThemeChooserViewController2&>(*s).back();
    }));
    navigationItem().setTitleView(MyBarButtonItem::titleView(std::string(kTitle)));
    const kit::Rect b = view()->bounds();
    const kit::Rect frame(0, 0, b.width(), b.height() - 44);
    hotView_ = std::make_shared<HotTopicView>(frame);
    ownView_ = std::make_shared<OwnTopicView>(frame);
    ownView_->setHidden(true);
    for (auto* t : {hotView_->tableview.get(), ownView_->tableview.get()})
        t->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    hotView_->tableview->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(hotView_));
    ownView_->tableview->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(ownView_));
    view()->addSubview(hotView_);
    view()->addSubview(ownView_);
    // On first use this creates an empty archive, so later loads find a file.
    if (!kit::files::exists(OwnTopics::path())) OwnTopics::save({});
    ownView_->topicArray = OwnTopics::newestFirst();
    ownView_->tableview->reloadData();
    ownView_->textField->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(self));
    ownView_->btn->addAction(
        [weak] {
            if (auto s = weak.lock()) static_cast<ThemeChooserViewController2&>(*s).createOwnTheme();
        },
        kit::ControlEvent::TouchUpInside);
    ownView_->onRemove = [weak](int index) {
        if (auto s = weak.lock()) static_cast<ThemeChooserViewController2&>(*s).removeOwnTopicTheme(index);
    };
}

void ThemeChooserViewController2::viewDidLoad() { get_topic_list(); }

// An existing cache file is used with no network request. Otherwise the request is kept in
// request_ so the destructor can cancel it.
void ThemeChooserViewController2::get_topic_list() {
    const std::string cache = AppUtils::topicListPath();
    if (HotTopics::exists(cache)) {
        hotThemeArray_ = HotTopics::read(cache).value_or(std::vector<HotTopic>{});
        updateView();
        return;
    }
    auto request = kit::HttpRequest::create(NetworkUtils::creatOtherRequestUrl(AppUtils::kTopicListPath));
    request->setTimeOutSeconds(kTimeOutSeconds);
    std::weak_ptr<kit::ViewController> weak = selfController();
    request->setCompletionCallback([weak](kit::HttpRequest& r) {
        if (auto s = weak.lock())
            static_cast<ThemeChooserViewController2&>(*s).requestFinished(r.responseStatusCode(), r.responseData());
    });
    // A failed fetch only drops the request, and the hot list stays as it was.
    request->setFailedCallback([weak](kit::HttpRequest&) {
        if (auto s = weak.lock()) static_cast<ThemeChooserViewController2&>(*s).request_.reset();
    });
    request_ = request;
    request->startAsynchronous();
}

// The status code is ignored. If a cache file appeared meanwhile, it wins over the body. Otherwise
// a reply that does not parse as topics ends here, and a good one is written to the cache before
// being shown. An empty list leaves the view untouched.
void ThemeChooserViewController2::requestFinished(int, const std::string& body) {
    request_.reset();
    const std::string cache = AppUtils::topicListPath();
    std::vector<HotTopic> topics;
    if (HotTopics::exists(cache)) {
        topics = HotTopics::read(cache).value_or(std::vector<HotTopic>{});
    } else {
        auto reply = HotTopics::parse(body);
        if (reply.kind != HotTopics::Reply::Topics) return;
        topics = std::move(reply.topics);
        HotTopics::write(cache, topics);
    }
    if (topics.empty()) return;
    hotThemeArray_ = std::move(topics);
    updateView();
}

// Appends the hot topics to the hot view's list and reloads it. With nothing fetched, it does
// nothing.
void ThemeChooserViewController2::updateView() {
    if (hotThemeArray_.empty()) return;
    hotView_->topicArray.insert(hotView_->topicArray.end(), hotThemeArray_.begin(), hotThemeArray_.end());
    hotView_->tableview->reloadData();
}

// Hot rows are 60 points high. In the own list, the input row is 60 and each topic row is 45.
double ThemeChooserViewController2::tableViewHeightForRowAtIndexPath(kit::TableView* t, const kit::IndexPath& ip) {
    if (t == hotView_->tableview.get()) return 60;
    return ip.row == 0 ? 60 : 45;
}

// A new strip is built for every header request. Its selected tab follows the table that asked: 0
// for the hot list, 1 for the own list.
kit::ViewPtr ThemeChooserViewController2::tableViewViewForHeaderInSection(kit::TableView* t, int) {
    auto bar = std::make_shared<TopicViewBtnBar>(std::vector<std::string>{"热门话题", "自定义话题"},
                                                 std::static_pointer_cast<DRNButtonBarDelegate>(
                                                     sharedAs<ThemeChooserViewController2>()),
                                                 kit::Rect(0, 0, 320, 44));
    bar->setSelectedIndex(t == hotView_->tableview.get() ? 0 : 1);
    return bar;
}

// Only the hot list uses the row index directly. In the own list, row 0 is the input row and
// selects nothing.
void ThemeChooserViewController2::tableViewDidSelectRowAtIndexPath(kit::TableView* t, const kit::IndexPath& ip) {
    t->deselectRowAtIndexPath(ip, true);
    if (t == hotView_->tableview.get()) {
        if (ip.row >= 0 && size_t(ip.row) < hotView_->topicArray.size()) choose(hotView_->topicArray[size_t(ip.row)].keyword);
        return;
    }
    if (ip.row >= 1 && size_t(ip.row - 1) < ownView_->topicArray.size()) choose(ownView_->topicArray[size_t(ip.row - 1)]);
}

// keep holds the controller while the delegate runs and back dismisses it.
void ThemeChooserViewController2::choose(const std::string& keyword) {
    auto keep = selfController();
    if (auto d = themeDelegate_.lock()) d->addTheme(keyword);
    back();
}

void ThemeChooserViewController2::valueChange(DRNButtonBar* bar) {
    if (bar->selectedIndex() != 0) {
        bar->setSelectedIndex(0);
        hotView_->setHidden(true);
        ownView_->setHidden(false);
    } else {
        bar->setSelectedIndex(1);
        hotView_->setHidden(false);
        ownView_->setHidden(true);
        // Leaving the own tab also closes its keyboard.
        ownView_->textField->resignFirstResponder();
    }
}

// Empty text is ignored. The topic is stored before it is chosen, so the own list shows it next
// time.
void ThemeChooserViewController2::createOwnTheme() {
    const std::string text = ownView_->textField->text();
    if (text.empty()) return;
    OwnTopics::add(text);
    choose(text);
}

// A negative index or a failed removal changes nothing. After a removal, the list is reloaded from
// the file, so row order matches the stored order.
void ThemeChooserViewController2::removeOwnTopicTheme(int index) {
    if (index < 0 || !OwnTopics::removeAt(size_t(index))) return;
    ownView_->topicArray = OwnTopics::newestFirst();
    ownView_->tableview->reloadData();
}

bool ThemeChooserViewController2::textFieldShouldReturn(kit::TextField* f) {
    f->resignFirstResponder();
    return true;
}

// Dismisses only when this controller or its navigation controller was presented modally. When
// simply pushed, it does nothing.
void ThemeChooserViewController2::back() {
    if (presentingViewController() || (navigationController() && navigationController()->presentingViewController()))
        dismissViewController(true);
}

// ---- the earlier chooser

void ThemeChooserViewController::viewDidLoad() {
    // Builds the input row, then the own topics as buttons under their label. ownBottom_ records
    // where that section ends, so updateView can place the hot topics below it.
    std::weak_ptr<kit::ViewController> weak = selfController();
    navigationItem().setTitleView(MyBarButtonItem::titleView(std::string("标签")));
    auto backItem = std::make_shared<MyBarButtonItem>(kit::Image::named("goBackImg.png"), nullptr, std::string("返回"),
                                                      kit::Size{50, 30},
                                                      [weak] {
                                                          if (auto s = weak.lock(); s && s->navigationController())
                                                              s->navigationController()->popViewController(true);
                                                      },
                                                      0);
    navigationItem().setLeftBarButtonItem(backItem);
    view()->setBackgroundColor(kit::Color::withPattern(kit::Image::named("contentViewBgColor.png")));
    scroll_ = std::make_shared<kit::ScrollView>(kit::Rect(0, 0, 320, 436));
    scroll_->setTag(201);
    scroll_->setContentSize({320, 440});
    view()->addSubview(scroll_);
    field_ = std::make_shared<kit::TextField>(kit::Rect(20, 15, 200, 30));
    field_->setTag(200);
    field_->setPlaceholder("输入自定义标签");
    field_->traits().returnKeyType = kit::ReturnKeyType::Done;
    if (auto tab = kit::Image::named("tab.png")) field_->setBackground(kit::stretchableImage(tab, 5, 0));
    scroll_->addSubview(field_);
    auto add = kit::Button::withType(kit::ButtonType::Custom, kit::Rect(230, 15, 70, 30));
    add->setTitle(std::string("添加"));
    add->setBackgroundImage(kit::Image::named("addTheme.png"));
    add->addAction([weak] { if (auto s = weak.lock()) static_cast<ThemeChooserViewController&>(*s).createOwnTheme(); },
                   kit::ControlEvent::TouchUpInside);
    scroll_->addSubview(add);
    auto quick = std::make_shared<kit::Label>(kit::Rect(20, 55, 280, 20));
    quick->setText("快速选择标签");
    quick->setBackgroundColor(kit::Color::clear());
    scroll_->addSubview(quick);
    double y = 85;
    const auto own = OwnTopics::newestFirst();
    if (!own.empty()) {
        auto label = std::make_shared<kit::Label>(kit::Rect(20, y, 280, 20));
        label->setText("自定义标签");
        label->setBackgroundColor(kit::Color::clear());
        scroll_->addSubview(label);
        y = layoutButtons(own, y + 28);
    }
    ownBottom_ = y;
}

// Does nothing until viewDidLoad has built the scroll view. The hot-topics label goes 20 points
// below the own section, and its buttons go 28 points below the label.
void ThemeChooserViewController::updateView() {
    if (!scroll_) return;
    auto label = std::make_shared<kit::Label>(kit::Rect(20, ownBottom_ + 20, 280, 20));
    label->setText("热门推荐标签");
    label->setBackgroundColor(kit::Color::clear());
    scroll_->addSubview(label);
    std::vector<std::string> titles;
    for (auto& t : hotThemeArray_) titles.push_back(t.keyword);
    layoutButtons(titles, ownBottom_ + 48);
}

// Lays the titles out left to right. Each width is measured within an 85 by 28 box, so a button is
// at most 95 wide, and the next button starts 20 to the right of the previous title's width. A
// title that would pass x 300 wraps to a new row 38 lower. Example: three 85-wide titles from x 20
// go at 20 and 125, then the third wraps because 230 + 85 = 315 exceeds 300. The returned bottom
// is one row below the last row, and the content grows when that passes 440.
double ThemeChooserViewController::layoutButtons(const std::vector<std::string>& titles, double y) {
    const kit::Font font = kit::Font::systemFont(14);
    double x = 20;
    std::weak_ptr<kit::ViewController> weak = selfController();
    for (const auto& title : titles) {
        const kit::Size ts = kit::measureText(title, font, {85, 28}, kit::text::LineBreak(0));
        if (x + ts.width > 300) {
            x = 20;
            y += 38;
        }
        auto b = kit::Button::withType(kit::ButtonType::RoundedRect, kit::Rect(x, y, ts.width + 10, 28));
        b->setTitle(title);
        b->setFont(font);
        b->addAction([weak, title] { if (auto s = weak.lock()) static_cast<ThemeChooserViewController&>(*s).choose(title); },
                     kit::ControlEvent::TouchUpInside);
        scroll_->addSubview(b);
        x += ts.width + 20;
    }
    const double bottom = y + 38;
    if (bottom > 440) scroll_->setContentSize({320, bottom});
    return bottom;
}

void ThemeChooserViewController::createOwnTheme() {
    // With no field built, the text counts as empty and nothing happens.
    const std::string text = field_ ? field_->text() : "";
    if (text.empty()) return;
    OwnTopics::add(text);
    choose(text);
}

// Unlike the newer chooser, this one pops itself from the navigation stack after informing the
// delegate.
void ThemeChooserViewController::choose(const std::string& keyword) {
    auto keep = selfController();
    if (auto d = themeDelegate_.lock()) d->addTheme(keyword);
    if (auto* nav = navigationController()) nav->popViewController(true);
}
