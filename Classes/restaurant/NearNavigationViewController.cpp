/*
 * Builds the entry screen for the nearby search as one table with two sections: section 0 holds
 * rows of three kind buttons, and section 1 holds rows of four cuisine buttons. Each button
 * carries its own title, and the press handlers turn that title back into a search code or a
 * cuisine id, found in kKinds or allDish, before pushing a NearViewController. While
 * showAllDishFlag is off, section 1 shows the twelve fixed cuisines in three rows plus a "更多菜系"
 * row. Pressing that row sets the flag, fills dishArray with every cuisine from the database (the
 * fixed ones first) and reloads the table.
 */
#include "Classes/restaurant/NearNavigationViewController.h"

#include "Classes/ExceptionReportting/Reporting.h"
#include "Classes/base/AppState.h"
#include "Classes/restaurant/NearViewController.h"
#include "Classes/restaurant/ShopImageViewController.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

using namespace kit;

namespace {

// One entry reachable from section 0, matched by its title against the pressed button's title.
struct Kind {
    const char* title;
    // code is handed to NearViewController::setCurrentVouch, and sortTitle goes to
    // setCurrentVouchName.
    const char* code;  // null: the dish-photo browser
    const char* sortTitle;
};
constexpr Kind kKinds[] = {
    {"推荐餐厅", "7", "按人气排序"}, {"最近餐厅", "0", "按距离排序"}, {"价格便宜", "8", "价格便宜"},
    {"网友推荐", nullptr, nullptr},  {"宴请推荐", "9", "宴请推荐"},   {"家庭聚会", "10", "家庭聚会"},
    {"情侣约会", "11", "情侣约会"},  {"朋友聚会", "12", "朋友聚会"}, {"随便吃吃", "13", "随便吃吃"},
};

}  // namespace

// Twelve cuisines, so with the list collapsed section 1 fills rows 0 to 2 with four each (indices
// 0 to 11), and row 3 is the "更多菜系" button.
std::vector<PickItem> NearNavigationViewController::fixedDishes() {
    return {PickItem::withNameAndId("粤菜", "101001"),   PickItem::withNameAndId("川菜", "101024"),
            PickItem::withNameAndId("湘菜", "101005"),   PickItem::withNameAndId("日本料理", "102006"),
            PickItem::withNameAndId("西餐", "102001"),   PickItem::withNameAndId("海鲜", "107005"),
            PickItem::withNameAndId("韩国菜", "102005"), PickItem::withNameAndId("火锅", "107001"),
            PickItem::withNameAndId("江浙菜", "101008"), PickItem::withNameAndId("上海菜", "101007"),
            PickItem::withNameAndId("茶餐厅", "104002"), PickItem::withNameAndId("潮汕菜", "101002")};
}

NearNavigationViewController::NearNavigationViewController() {
    setTitle(kTitle);
    dishArray = fixedDishes();
    auto app = AppState::shared();
    // allDish stays empty without a database; pressDish then finds no id and does nothing, and
    // showAllDish shows only the fixed twelve.
    if (app && app->db) allDish = TbDishDao(app->db).pickerItems();
}

void NearNavigationViewController::onBack() {
    if (auto* nav = navigationController()) nav->popViewController(true);
}

void NearNavigationViewController::loadView() {
    // The interface file's table, built here.
    const Rect app = Screen::mainScreen().applicationFrame();
    auto root = View::make(Rect(0, 0, app.size.width, app.size.height - 44));
    tableView_ = std::make_shared<TableView>(root->bounds(), TableViewStyle::Plain);
    root->addSubview(tableView_);
    setView(root);
}

void NearNavigationViewController::viewDidLoad() {
    std::weak_ptr<NearNavigationViewController> weak = sharedAs<NearNavigationViewController>();
    navigationItem().setTitleView(MyBarButtonItem::titleView(std::string(kTitle)));
    navigationItem().setLeftBarButtonItem(MyBarButtonItem::navLeftBarButtonItemWithTarget([weak] {
        if (auto s = weak.lock()) s->onBack();
    }));
    view()->setBackgroundColor(Color::fromWords(254, 253, 248));
    tableView_->setBackgroundView(View::make(tableView_->bounds()));
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    tableView_->setSeparatorColor(Color::clear());
    auto self = sharedAs<NearNavigationViewController>();
    tableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
}

int NearNavigationViewController::tableViewNumberOfRowsInSection(TableView*, int section) {
    if (section == 0) return 3;
    if (!showAllDishFlag) return 4;
    // The one to three cuisines past the whole rows get a last, partly filled row.
    return lineOfAllDish() + (dishArray.size() % 4 ? 1 : 0);
}

double NearNavigationViewController::tableViewHeightForRowAtIndexPath(TableView*, const IndexPath& ip) {
    // The same heights apply to the "更多菜系" row and to the expanded cuisine rows.
    return ip.section == 0 ? 53 : 47.5;
}

ViewPtr NearNavigationViewController::tableViewViewForHeaderInSection(TableView*, int section) {
    auto header = View::make(Rect(0, 0, 320, 30));
    header->setBackgroundColor(Color::clear());
    auto label = std::make_shared<Label>(Rect(15, 0, 100, 30));
    label->setBackgroundColor(Color::clear());
    label->setFont(Font::systemFont(18));
    label->setTextColor(Color::fromWords(105, 104, 100));
    label->setText(section == 0 ? "附近餐厅" : "按照菜系");
    header->addSubview(label);
    return header;
}

TableViewCellPtr NearNavigationViewController::tableViewCellForRowAtIndexPath(TableView*, const IndexPath& ip) {
    // Rows are rebuilt each time: their buttons carry the titles they stand for.
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "");
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(Color::clear());
    std::weak_ptr<NearNavigationViewController> weak = sharedAs<NearNavigationViewController>();
    auto addButton = [&](const Rect& frame, const std::string& title, const Color& bg, const Font& font,
                         std::optional<Color> textColor, std::function<void(const std::string&)> action) {
        auto b = Button::withType(ButtonType::Custom, frame);
        b->setBackgroundColor(bg);
        b->setTitle(title);
        b->titleLabel().setFont(font);
        if (textColor) b->setTitleColor(*textColor);
        // Each handler receives the button's title, so the press methods work from text rather
        // than row positions.
        b->addAction([action, title] { action(title); }, ControlEvent::TouchUpInside);
        cell->contentView().addSubview(b);
    };
    if (ip.section == 0) {
        const double xs[] = {5, 109, 213};
        for (int i = 0; i < 3; ++i) {
            // Three per row. For example, row 1 and i = 2 give k = 5, and a short typeArray leaves
            // the last row partly empty.
            const size_t k = size_t(ip.row * 3 + i);
            if (k >= typeArray.size()) break;
            addButton(Rect(xs[i], 0, 81.5, 40), typeArray[k], Color::fromWords(240, 68, 48), Font::systemFont(14),
                      std::nullopt, [weak](const std::string& t) {
                          if (auto s = weak.lock()) s->pressType(t);
                      });
        }
        return cell;
    }
    // Only while collapsed, row 3 holds the expand button instead of cuisines.
    if (!showAllDishFlag && ip.row == 3) {
        addButton(Rect(100, 0, 100, 30), "更多菜系", Color::fromWords(206, 206, 206), Font::systemFont(16),
                  std::nullopt, [weak](const std::string&) {
                      if (auto s = weak.lock()) s->showAllDish();
                  });
        return cell;
    }
    const double xs[] = {5, 81.5, 158, 234.5};
    for (int i = 0; i < 4; ++i) {
        // Four per row. For example, row 2 and i = 3 give k = 11, the last fixed cuisine.
        const size_t k = size_t(ip.row * 4 + i);
        if (k >= dishArray.size()) break;
        addButton(Rect(xs[i], 0, 60, 25), dishArray[k].itemName, Color::fromWords(253, 148, 144), Font::systemFont(14),
                  Color::fromWords(166, 68, 65), [weak](const std::string& t) {
                      if (auto s = weak.lock()) s->pressDish(t);
                  });
    }
    return cell;
}

void NearNavigationViewController::pressType(const std::string& title) {
    // A title matching no entry does nothing.
    for (const Kind& kind : kKinds) {
        if (title != kind.title) continue;
        auto* nav = navigationController();
        // The entry with a null code opens the photo browser instead of a search.
        if (!kind.code) {
            auto photos = std::make_shared<ShopImageViewController>();
            photos->setClmbarSelect(1);
            if (nav) nav->pushViewController(photos, true);
            Reporting::sharedInstance()->pushEvent(43522, "");
            return;
        }
        auto near = std::make_shared<NearViewController>();
        near->setCurrentVouch(kind.code);
        near->setCurrentVouchName(kind.sortTitle);
        if (nav) nav->pushViewController(near, true);
        // The search is started after the push, on the controller that was just pushed.
        near->startToLocateAndSearch();
        Reporting::sharedInstance()->pushEvent(43538, "");
        return;
    }
}

// Returns the id of the first item with this exact name, or nullopt if none matches.
std::optional<std::string> NearNavigationViewController::getDishIdByDishName(const std::string& name) const {
    for (const auto& item : allDish) {
        if (item.itemName == name) return item.itemId;
    }
    return std::nullopt;
}

void NearNavigationViewController::pressDish(const std::string& title) {
    const auto id = getDishIdByDishName(title);
    // An empty title or a missing or empty id pushes nothing and sends no event.
    if (title.empty() || !id || id->empty()) return;
    auto near = std::make_shared<NearViewController>();
    near->setCurrentDishName(title);
    near->setCurrentDish(*id);
    if (auto* nav = navigationController()) nav->pushViewController(near, true);
    Reporting::sharedInstance()->pushEvent(109074, "");
}

// The fixed twelve always come first, even those not in allDish. For each fixed id, the first
// match is removed from the database list, so 川菜 (101024) is not shown twice, and the remaining
// items follow in database order.
std::vector<PickItem> NearNavigationViewController::getAllDishInSpecialOrder() const {
    std::vector<PickItem> out = fixedDishes();
    std::vector<PickItem> rest = allDish;
    for (const auto& fixed : fixedDishes()) {
        auto it = std::find_if(rest.begin(), rest.end(), [&](const PickItem& p) { return p.itemId == fixed.itemId; });
        if (it != rest.end()) rest.erase(it);
    }
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

void NearNavigationViewController::showAllDish() {
    // From here on, section 1 loses its expand row and row counts follow dishArray.
    showAllDishFlag = true;
    dishArray = getAllDishInSpecialOrder();
    if (tableView_) tableView_->reloadData();
}
