/*
 * Lists the ways into a city's rankings as a two-section table, each section a heading row and
 * three links. Section 0 opens restaurant lists from FoodSearch paths; section 1 opens hot areas,
 * cuisines and dishes. viewDidLoad derives isSupport from cityId, so cityId must be set before the
 * view loads. When the city is unsupported the table is hidden and reports no sections, and a
 * coming-soon panel shows instead. Each selection pushes the next screen, starts its fetch and
 * reports an event number.
 */
#include "Classes/restaurant/FoodRankEntryViewController.h"

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/restaurant/AreaViewController.h"
#include "Classes/restaurant/DishListViewController.h"
#include "Classes/restaurant/ShopListViewController.h"
#include "Classes/restaurant/TopicFilterSheets.h"
#include "Classes/widgets/TitledScreen.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

using namespace kit;

namespace {
// Tag by which a reused cell's label is found again.
constexpr int kLabelTag = 1000;
}

FoodRankEntryViewController::FoodRankEntryViewController() { setTitle(kTitle); }

bool FoodRankEntryViewController::isSupported(const std::string& key) {
    // Keys are matched exactly, so an empty or unlisted key gives false.
    for (const char* city : {"101029001", "101001001", "101003001", "101022001"}) {
        if (key == city) return true;
    }
    return false;
}

void FoodRankEntryViewController::loadView() {
    // The interface file's table, built here.
    const Rect app = Screen::mainScreen().applicationFrame();
    auto root = View::make(Rect(0, 0, app.size.width, app.size.height - 44));
    tableView_ = std::make_shared<TableView>(root->bounds(), TableViewStyle::Plain);
    root->addSubview(tableView_);
    setView(root);
}

void FoodRankEntryViewController::viewDidLoad() {
    titled_screen::setNavigationBar(*this);
    view()->setBackgroundColor(Color::fromWords(254, 253, 248));
    auto self = sharedAs<FoodRankEntryViewController>();
    tableView_->setBackgroundView(View::make(tableView_->bounds()));
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    // numberOfSectionsInTableView reads isSupport; when it is false the table has no sections and
    // no row is ever built.
    isSupport = isSupported(cityId);
    if (isSupport) return;
    tableView_->setHidden(true);
    auto panel = TopicFilterSheets::comingSoonPanel(Color::white());
    view()->addSubview(panel);
}

// Two sections of four rows each: row 0 is the heading, and rows 1 to 3 are the three entries of
// itemA or itemB.
int FoodRankEntryViewController::numberOfSectionsInTableView(TableView*) { return isSupport ? 2 : 0; }

int FoodRankEntryViewController::tableViewNumberOfRowsInSection(TableView*, int) { return 4; }

TableViewCellPtr FoodRankEntryViewController::tableViewCellForRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    const bool heading = ip.row == 0;
    const char* id = heading ? "titleCell" : "Cell";
    // Headings and entries use different reuse identifiers, so a heading's styling is never reused
    // for an entry row.
    auto cell = tv->dequeueReusableCellWithIdentifier(id);
    Label* label = cell ? dynamic_cast<Label*>(cell->contentView().viewWithTag(kLabelTag)) : nullptr;
    // A dequeued cell without the tagged label is replaced rather than patched. The new cell gets
    // a 290-wide label at x 10; entry cells also get the highlight background and the arrow at x
    // 297.
    if (!cell || !label) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, id);
        auto l = std::make_shared<Label>(Rect(10, 0, 290, 44));
        l->setTag(kLabelTag);
        l->setBackgroundColor(Color::clear());
        cell->contentView().addSubview(l);
        label = l.get();
        if (heading) {
            cell->setSelectionStyle(TableViewCellSelectionStyle::None);
            l->setFont(Font::systemFont(16));
            l->setTextColor(Color::rgba(0, 0, 0, 0.6));
            // The pattern background is set only if the image loads; otherwise the heading keeps
            // its default colour.
            if (auto bg = Image::named("searchOneCellBg.jpg")) cell->setBackgroundColor(Color::withPattern(bg));
        } else {
            auto selected = View::make(Rect(0, 0, 320, 44));
            selected->setBackgroundColor(Color::fromWords(246, 243, 233));
            cell->setSelectedBackgroundView(selected);
            l->setFont(Font::named("Arial", 16));
            l->setTextColor(Color::fromWords(176, 62, 0));
            auto arrow = std::make_shared<ImageView>(Rect(297, 15, 13, 13));
            arrow->setImage(Image::named("cellRight.png"));
            cell->contentView().addSubview(arrow);
            cell->setBackgroundColor(Color::clear());
        }
    }
    if (heading) label->setText(ip.section == 0 ? "综合推荐榜" : "近期热门推荐榜");
    else label->setText((ip.section == 0 ? itemA : itemB)[size_t(ip.row - 1)]);
    return cell;
}

void FoodRankEntryViewController::tableViewDidSelectRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    // The row is deselected first so the highlight fades even when the row opens nothing, as a
    // heading row does.
    tv->deselectRowAtIndexPath(ip, true);
    if (ip.section == 0) {
        if (ip.row == 1) enterDayRecommand();
        else if (ip.row == 2) enterWeekRecommand();
        else if (ip.row == 3) enterMonthRecommand();
        return;
    }
    if (ip.row == 1) {
        // The area list is pushed before getHotArea runs. Without a navigation controller the push
        // is skipped, but the fetch and the event still happen.
        auto areas = std::make_shared<AreaViewController>();
        areas->setTitle(itemB[0]);
        if (auto* nav = navigationController()) nav->pushViewController(areas, true);
        areas->getHotArea(cityId, true);
        Reporting::sharedInstance()->pushEvent(109082, "");
    } else if (ip.row == 2) {
        // Cuisines and dishes share DishListViewController and are told apart by style (2 or 0)
        // and type ("food" or "dish").
        openDishes(2, itemB[1], "food", 109083);
    } else if (ip.row == 3) {
        openDishes(0, itemB[2], "dish", 109084);
    }
}

void FoodRankEntryViewController::enterDayRecommand() { openRanking(itemA[0], "day_recommend", 109063); }
void FoodRankEntryViewController::enterWeekRecommand() { openRanking(itemA[1], "user_recommend", 109064); }
void FoodRankEntryViewController::enterMonthRecommand() { openRanking(itemA[2], "editor_recommend", 109081); }

void FoodRankEntryViewController::openRanking(const std::string& title, const char* page, int event) {
    auto list = ShopListViewController::create();
    list->setHiddenTabView(true);
    list->setTitle(title);
    if (auto* nav = navigationController()) nav->pushViewController(list, true);
    // Example: cityId 101001001 on the week ranking asks
    // FoodSearch/user_recommend.php?cd=101001001 for page 0 with kPageSize rows. The city key is
    // escaped before it goes into the query.
    list->searchByPath(std::string("FoodSearch/") + page + ".php?cd=" + url::escapeValue(cityId), 0,
                       ShopListViewController::kPageSize);
    Reporting::sharedInstance()->pushEvent(event, "");
}

void FoodRankEntryViewController::openDishes(int style, const std::string& title, const char* type, int event) {
    auto dishes = std::make_shared<DishListViewController>();
    dishes->setStyle(style);
    dishes->setTitle(title);
    if (auto* nav = navigationController()) nav->pushViewController(dishes, true);
    dishes->getDishList(cityId, type, 0, 10);
    Reporting::sharedInstance()->pushEvent(event, "");
}
