/*
 * Lists the dish or cuisine names the service returns for a city and opens a shop result list for
 * the chosen name. loadView builds a plain table and a centred spinner; viewDidLoad sets the
 * navigation bar and makes the screen the table's data source and delegate. getDishList records
 * the query, makes the CatalogueListFetch on first use with a client that reaches the screen
 * through a weak pointer, and fetches; the client's parse step appends each reply node to items_
 * as a Food holding its id and name.
 */
#include "Classes/restaurant/DishListViewController.h"

#include "Classes/base/AppState.h"
#include "Classes/base/ShellXml.h"
#include "Classes/restaurant/ShopListTableCell.h"
#include "Classes/restaurant/ShopListViewController.h"
#include "Classes/widgets/TitledScreen.h"
#include "kit/net/UrlEncoding.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

using namespace kit;

DishListViewController::DishListViewController() = default;

DishListViewController::~DishListViewController() = default;

void DishListViewController::loadView() {
    const Rect app = Screen::mainScreen().applicationFrame();
    auto root = View::make(Rect(0, 0, app.size.width, app.size.height - 44));
    root->setBackgroundColor(Color::fromWords(254, 253, 248));
    // What the screen needs of its interface file: a plain table and a grey spinner.
    tableView_ = std::make_shared<TableView>(root->bounds(), TableViewStyle::Plain);
    root->addSubview(tableView_);
    spinner_ = std::make_shared<ActivityIndicatorView>(Rect(0, 0, 24, 24), ActivityIndicatorStyle::Gray);
    spinner_->setCenter(tableView_->center());
    root->addSubview(spinner_);
    setView(root);
}

void DishListViewController::viewDidLoad() {
    titled_screen::setNavigationBar(*this);
    auto self = sharedAs<DishListViewController>();
    tableView_->setBackgroundView(View::make(tableView_->bounds()));
    tableView_->backgroundView()->setBackgroundColor(Color::clear());
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    tableView_->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
}

// Only the views are dropped; items_ and the fetch survive, so a reloaded view lists the same
// names again.
void DishListViewController::viewDidUnload() {
    tableView_.reset();
    spinner_.reset();
}

void DishListViewController::getDishList(const std::string& city, const std::string& type, int from, int count) {
    cityKey = city;
    listType = type;
    // The fetch and its behaviour options are set only on the first call; later calls reuse them.
    if (!fetch_) {
        std::weak_ptr<DishListViewController> weak = sharedAs<DishListViewController>();
        auto client = CatalogueListFetch::clientOf(
            weak, [](DishListViewController& self, const std::string& bytes) { return self.parseDishList(bytes); });
        CatalogueListFetch::Behaviour quiet;
        quiet.alertOnBadReply = false;
        quiet.reloadOnFailure = false;
        quiet.reloadOfflineBadCache = true;
        fetch_ = std::make_unique<CatalogueListFetch>(std::move(client), quiet);
    }
    // Forces the view to load so the table exists before any reply arrives.
    view();
    url::QueryBuilder q;
    // Example: type "1", city "sh", from 0, count 20 give the query c=1&cd=sh&s=0&l=20 appended to
    // the dish path.
    q.add("c", type).add("cd", city).add("s", from).add("l", count);
    fetch_->fetch(q.appendTo("MobileAPI/FoodSearch/dish.php"));
}

// Items are appended and never cleared here, so successive pages accumulate in items_.
int DishListViewController::parseDishList(const std::string& bytes) {
    return readCatalogueReply(bytes, "//xml/dish", [this](const ShellXmlNode& node) {
        auto food = std::make_shared<Food>();
        food->foodID = node.childText("id");
        food->name = node.childText("name");
        items_.push_back(std::move(food));
    });
}

int DishListViewController::tableViewNumberOfRowsInSection(TableView*, int) { return int(items_.size()); }

TableViewCellPtr DishListViewController::tableViewCellForRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    const size_t row = size_t(ip.row);
    // A row past the end gets no name, and a dish without a name shows as empty.
    return SearchViewCell::nameRow(*tv, row < items_.size() ? std::optional(items_[row]->name.value_or("")) : std::nullopt);
}

// The result list is pushed before its search starts. Style 2 passes "ALL" as the second search
// argument and the name as the sixth; any other style passes the name second. The city comes from
// the app state when there is one, else from the last getDishList.
void DishListViewController::tableViewDidSelectRowAtIndexPath(TableView* tv, const IndexPath& ip) {
    tv->deselectRowAtIndexPath(ip, true);
    if (size_t(ip.row) >= items_.size()) return;
    const std::string name = items_[size_t(ip.row)]->name.value_or("");
    auto list = ShopListViewController::create();
    list->setTitle(name);
    list->setHiddenTabView(true);
    if (auto* nav = navigationController()) nav->pushViewController(list, true);
    auto app = AppState::shared();
    const std::string city = app ? app->currentCity : cityKey;
    if (style == 2) list->search(city, "ALL", "", "", "", name, 0, ShopListViewController::kPageSize);
    else list->search(city, name, "", "", "", "", 0, ShopListViewController::kPageSize);
}
