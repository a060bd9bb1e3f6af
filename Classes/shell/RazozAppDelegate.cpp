/*
 * Runs the launch: it replaces the catalogue database in Documents with the bundled copy and opens
 * it, writes missing start-up defaults (session secrets go to the keychain instead), installs the
 * bar look, opens the user database and creates its tables, then shows the home page, the
 * first-launch guide over it, or the city list when no city is known. Later, the city choice, the
 * guide's close and the login callbacks swap the window's root or the presented screens. Push and
 * life-cycle events are passed to PushTokenRegistration and ShellServices. makeNavigation applies
 * the bar look only after customNavigationBar has run, so the launch keeps that order.
 */
#include "Classes/shell/RazozAppDelegate.h"

#include "Classes/community/FollowStatusDao.h"

#include "Classes/restaurant/model/HistoryDao.h"

#include <cxxabi.h>

#include <typeinfo>
#include <utility>
#include <vector>

#include "Classes/ExceptionReportting/UncaughtExceptionHandler.h"
#include "Classes/accounts/Login2ViewController.h"
#include "Classes/base/UserDatabase.h"
#include "Classes/beauty_view/material_strip_maker.h"
#include "Classes/posting/model/ShareInfo.h"
#include "Classes/restaurant/CityViewController.h"
#include "Classes/restaurant/model/SearchRecordDao.h"
#include "Classes/shell/AppUpdateManager.h"
#include "Classes/shell/GuideViewController.h"
#include "Classes/shell/OnePageController.h"
#include "Classes/shell/PushTokenRegistration.h"
#include "Classes/shell/ShellServices.h"
#include "Classes/widgets/MyBarButtonItem.h"
#include "Classes/widgets/UserLocationManager.h"
#include "kit/data/Database.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Keychain.h"
#include "kit/foundation/Log.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Window.h"

namespace {

// The bundled resource and the copy in Documents share this file name.
constexpr const char* kCatalogueName = "food.sqlite";
// Stays true until the guide has been shown once; the start-up table seeds it as true.
constexpr const char* kGuideFlag = "showGuideView_1.3";
// Tag put on the guide's view before it is added to the window.
constexpr int kGuideViewTag = 1000;

// The start-up defaults, written only where a key is absent.
const std::vector<std::pair<std::string, kit::Value>>& startupDefaults() {
    // A function-local static, built on the first call and shared by every later call.
    static const std::vector<std::pair<std::string, kit::Value>> table = {
        {"vexa_uid", ""},
        {"vexa_username", ""},
        {"vexa_password", ""},
        {"user-login-type", 0},
        {"softwareVersion", "1.0"},
        {"cityChanged", true},
        {"deviceToken", ""},
        {"token-send", false},
        {"apns-open", true},
        {"apns-version", ""},
        {"ad_2235", ""},
        {"ad_2234", ""},
        {"ShowRelateRestaurantGuideLayer", true},
        {kGuideFlag, true},
        {"reachableVia", 1},
        {"version_not_remind", "1.0"},
        {"show_meihuatishi", true},
        {"show_fabutishi", true},
        {"ios6alert", true},
    };
    return table;
}

// Nothing here saves the defaults later on its own: a guide shown once stays seen even
// when the process ends before the next synchronize.
void guideSeen() {
    auto& defaults = kit::UserDefaults::standard();
    defaults.setBool(kGuideFlag, false);
    defaults.synchronize();
}

// Turns the mangled type name into source form. When demangling fails, the raw name is returned,
// and freeing the null result does nothing.
std::string readableClassName(const std::type_info& t) {
    int status = 0;
    char* name = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : t.name();
    std::free(name);
    return out;
}

// Depth-first, pre-order: the view itself wins, then each subview's subtree in order. Returns null
// when no table view exists anywhere below.
kit::TableView* firstTableView(kit::View* v) {
    if (!v) return nullptr;
    if (auto t = dynamic_cast<kit::TableView*>(v)) return t;
    for (const auto& sub : v->subviews())
        if (auto t = firstTableView(sub.get())) return t;
    return nullptr;
}

}  // namespace

RazozAppDelegate::RazozAppDelegate() = default;

// Closes each database only if its init step created it; otherwise the pointer stays null.
RazozAppDelegate::~RazozAppDelegate() {
    if (db) db->close();
    if (userDb) userDb->close();
}

// Returns null when the shared application's delegate is not a RazozAppDelegate.
std::shared_ptr<RazozAppDelegate> RazozAppDelegate::shared() {
    return std::dynamic_pointer_cast<RazozAppDelegate>(kit::Application::shared().delegate());
}

// --- Launch and life cycle

bool RazozAppDelegate::applicationDidFinishLaunchingWithOptions(kit::Application* application,
                                                                 const kit::LaunchOptions& options) {
    // A null application argument falls back to the shared one.
    auto& app = application ? *application : kit::Application::shared();
    app.setStatusBarStyle(kit::StatusBarStyle::BlackOpaque);
    app.setStatusBarHidden(false, kit::StatusBarAnimation::None);
    const kit::Size mode = kit::Screen::mainScreen().currentModeSize();
    kit::Log::info("screen mode " + std::to_string(int(mode.width)) + " x " + std::to_string(int(mode.height)));
    // A window given earlier through setWindow is kept; a new one sized to the screen is made only
    // when none exists.
    if (!window_) window_ = std::make_shared<kit::Window>(kit::Screen::mainScreen().bounds());

    // The pack managers build their strips through this maker from now on.
    material_strips::installStrips();
    // Start-up order is catalogue, defaults, bar look, user database. The bar look must come
    // before showHome and showCityList, which build their navigation controllers through
    // makeNavigation.
    initDatabase();
    initializeUserDefaults();
    customNavigationBar();
    initUserDb();

    UserLocationManager::sharedInstance()->loadCurrentCity();
    // With a known current city the home page shows at once. Without one the city list appears,
    // and the user's choice arrives in didSelectCity.
    if (!currentCity.empty()) {
        showHome();
        auto& defaults = kit::UserDefaults::standard();
        // First launch: the flag is cleared and saved before the guide is shown over the home
        // page, so the guide appears only once.
        if (defaults.boolForKey(kGuideFlag)) {
            guideSeen();
            showGuide();
        }
    } else {
        showCityList();
    }

    app.setApplicationIconBadgeNumber(0);
    // A launch from an "update" notification opens the store and ends the process instead of
    // finishing start-up.
    if (ShellServices::openStoreForUpdateLaunch(options)) {
        exitProcess(0);
        return true;  // only reached when the exit was replaced
    }
    // Kept as a member so the update manager lives as long as the delegate.
    appUpdateManager = ShellServices::didFinishLaunching(userDb);
    return true;
}

void RazozAppDelegate::applicationWillEnterForeground(kit::Application*) {
    kit::Log::info("applicationWillEnterForeground");
    // Locates the city again each time the app returns to the foreground.
    UserLocationManager::sharedInstance()->locateCurrentCity();
}

void RazozAppDelegate::applicationDidBecomeActive(kit::Application*) { ShellServices::didBecomeActive(); }

void RazozAppDelegate::applicationDidEnterBackground(kit::Application*) { ShellServices::didEnterBackground(); }

void RazozAppDelegate::applicationWillTerminate(kit::Application*) { ShellServices::willTerminate(); }

void RazozAppDelegate::applicationDidReceiveMemoryWarning(kit::Application*) { kit::Log::info("app 内存警告！"); }

void RazozAppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(kit::Application*,
                                                                                   const std::string& token) {
    // The token bytes are passed on with the default detach, so the upload runs on its own thread.
    PushTokenRegistration::didRegisterWithDeviceToken(token);
}

void RazozAppDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(kit::Application*,
                                                                                   const std::string& error) {
    PushTokenRegistration::didFailToRegister(error);
}

void RazozAppDelegate::applicationDidReceiveRemoteNotification(kit::Application*, const kit::UserInfo& info) {
    PushTokenRegistration::didReceiveRemoteNotification(info);
}

// --- Local databases and defaults

void RazozAppDelegate::initDatabase() {
    const std::string documents = kit::Paths::documents();
    const std::string catalogue = kit::files::join(documents, kCatalogueName);
    bool copied = false;
    // An existing catalogue is deleted and replaced by the bundled copy on every launch, so
    // changes made to it do not carry over.
    if (kit::files::exists(catalogue)) {
        kit::files::remove(catalogue);
        copied = copyResource(kCatalogueName, catalogue, 0600);
    }
    // Reached when no catalogue existed or the replacement copy did not succeed. The file is
    // created readable and writable by the owner only (0600).
    if (!copied) copyResource(kCatalogueName, catalogue, 0600);

    copyFriendDatabase();

    // Statement caching is turned on only after a successful open; a failed open leaves db set but
    // not open.
    db = std::make_shared<kit::Database>(catalogue);
    if (db->open(kit::Database::OpenMode::ReadWrite)) db->setShouldCacheStatements(true);
}

void RazozAppDelegate::initializeUserDefaults() {
    auto& defaults = kit::UserDefaults::standard();
    bool added = false;
    // Session-secret keys go to the keychain, written only when no entry exists and the default is
    // a string. Every other key is written only when absent, so values already stored are never
    // overwritten.
    for (const auto& [key, value] : startupDefaults()) {
        if (isSessionSecret(key)) {
            if (!kit::Keychain::password(kSessionKeychainService, key) && value.asString())
                kit::Keychain::setPassword(*value.asString(), kSessionKeychainService, key);
            continue;
        }
        if (defaults.objectForKey(key)) continue;
        defaults.setObject(key, value);
        added = true;
    }
    // Saved once for all of them: one durable write instead of one per key.
    if (added) defaults.synchronize();
}

void RazozAppDelegate::customNavigationBar() {
    // Every bar, the ones screens make included, draws the picture through the appearance
    // default; the controllers the delegate makes also get it as their own.
    NavigationBarCategory::installAppearance();
    // From now on, each makeNavigation call also applies the look directly to its own bar.
    customBarLook_ = true;
}

std::shared_ptr<kit::NavigationController> RazozAppDelegate::makeNavigation(
    const std::shared_ptr<kit::ViewController>& root) {
    auto nav = kit::NavigationController::create(root);
    if (customBarLook_) NavigationBarCategory::apply(nav->navigationBar());
    return nav;
}

void RazozAppDelegate::initUserDb() {
    kit::Log::info("db:" + UserDatabase::path());
    userDb = UserDatabase::open();
    // After a failed open nothing below runs, so no table is created.
    if (!userDb->isOpen()) {
        kit::Log::warning("Could not open db.");
        return;
    }
    // One transaction: the schema checks commit (and sync to disk) once, not per statement.
    const bool batched = userDb->beginTransaction();
    SearchRecordDao::createTable(*userDb);
    userDb->executeStatements(
        "CREATE TABLE IF NOT EXISTS share_info (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE, provider VARCHAR "
        "NOT NULL UNIQUE,token VARCHAR, tokenSec VARCHAR, authType VARCHAR, uid VARCHAR, shareOn VARCHAR,sharing "
        "VARCHAR )");
    userDb->executeStatements(
        "CREATE TABLE IF NOT EXISTS collectionFull (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE, shopId "
        "VARCHAR NOT NULL UNIQUE, title VARCHAR, discount VARCHAR, address TEXT, vouch VARCHAR, average VARCHAR, area "
        "VARCHAR, star VARCHAR, dish VARCHAR, card VARCHAR, location VARCHAR, maindish TEXT, tel TEXT, intro TEXT, "
        "recomment TEXT, comment VARCHAR, blogCnt VARCHAR, pepsi VARCHAR, distance VARCHAR, service VARCHAR, produce "
        "VARCHAR, selected BOOLEAN, upDown VARCHAR, traffic VARCHAR, park VARCHAR, hours VARCHAR, seat VARCHAR)");
    // Tables from before the traffic column are replaced; their rows go.
    if (!userDb->columnExists("traffic", "browsinghistory"))
        userDb->executeStatements("drop table if exists browsinghistory");
    userDb->executeStatements(
        "CREATE TABLE IF NOT EXISTS browsinghistory (id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE, shopId "
        "VARCHAR NOT NULL UNIQUE, title VARCHAR, discount VARCHAR, address TEXT, vouch VARCHAR, average VARCHAR, area "
        "VARCHAR, star VARCHAR, dish VARCHAR, card VARCHAR, location VARCHAR, maindish TEXT, tel TEXT, intro TEXT, "
        "recomment TEXT, comment VARCHAR, blogCnt VARCHAR, pepsi VARCHAR, distance VARCHAR, service VARCHAR, produce "
        "VARCHAR, selected BOOLEAN, upDown VARCHAR, traffic VARCHAR, park VARCHAR, hours VARCHAR, seat VARCHAR)");
    // The second history: one row per restaurant, so that "replace into" replaces it.
    userDb->executeStatements(HistoryDao::kCreateTable);
    // The community tables are created inside the same transaction.
    createCommunityPostTables(*userDb);
    if (batched && !userDb->commit()) kit::Log::warning("Could not set up the user db tables.");
}

void RazozAppDelegate::installUncaughtExceptionHandler() { installCrashHandlers(); }

// --- City choice and guide

void RazozAppDelegate::didSelectCity() {
    // The list reports from inside its own row handler: it stays alive in
    // cityNavigationController, only its view leaves the window.
    if (window_ && cityNavigationController && window_->rootViewController() == cityNavigationController)
        window_->setRootViewController(nullptr);
    reflashCity = false;
    auto& defaults = kit::UserDefaults::standard();
    // Same one-time guide rule as at launch. Without the flag, the home page replaces the list
    // directly.
    if (!defaults.boolForKey(kGuideFlag)) {
        showHome();
        return;
    }
    guideSeen();
    showGuide();
}

void RazozAppDelegate::hideViewControllerWithBtnClicked(bool clicked) {
    auto& app = kit::Application::shared();
    app.setStatusBarHidden(false, kit::StatusBarAnimation::Slide);
    // std::exchange clears gc before the view is removed, so a second call finds no guide and
    // skips this block.
    if (auto guide = std::exchange(gc, nullptr)) {
        guide->beginAppearance(false, false);
        if (guide->isViewLoaded()) guide->view()->removeFromSuperview();
        guide->endAppearance();
        // The guide called us from its own handler: let it go once that has returned.
        kit::RunLoop::main().post([guide] {});
    }
    // After the launch path the home page is already under the guide: keep that one.
    if (iphoneMain)
        window_->makeKeyAndVisible();
    else
        showHome();
    // The button path hides the status bar again and runs the home page's action. iphoneMain
    // exists by this point, because the branch above made it when it was missing.
    if (clicked) {
        app.setStatusBarHidden(true, kit::StatusBarAnimation::Slide);
        iphoneMain->xcButAction();
    }
}

void RazozAppDelegate::showGuide() {
    // Four-inch screens use the images with the "-I5" suffix, e.g. guide1-I5.jpg instead of
    // guide1.jpg.
    const bool fourInch = kit::Screen::mainScreen().isFourInch();
    gc = std::make_shared<GuideViewController>();
    for (const char* name : {"guide1", "guide2", "guide3"})
        gc->imageArray.push_back(kit::Image::named(std::string(name) + (fourInch ? "-I5.jpg" : ".jpg")));
    // The delegate is held weakly, so the guide does not keep it alive.
    gc->myDelegate = weak_from_this();
    const auto& view = gc->view();
    view->setTag(kGuideViewTag);
    // The view is added straight onto the window, above the current root, with the appearance
    // calls wrapped around it by hand.
    gc->beginAppearance(true, false);
    window_->addSubview(view);
    gc->endAppearance();
}

void RazozAppDelegate::showHome() {
    // Each call makes a new home page and navigation controller, replacing any earlier pair.
    iphoneMain = std::make_shared<OnePageController>();
    onePageNavController = makeNavigation(iphoneMain);
    // The home and what it opens run without the status bar: take the whole window.
    onePageNavController->setWantsFullScreenLayout(true);
    window_->setRootViewController(onePageNavController);
    window_->makeKeyAndVisible();
}

void RazozAppDelegate::showCityList() {
    auto list = std::make_shared<CityViewController>();
    list->setOneLocationCity(false);
    list->setCitySelectDelegate(weak_from_this());
    list->setDisplayStyle(1);
    list->getCityFromDb();
    // Kept in cityNavigationController so the list outlives its removal from the window in
    // didSelectCity.
    cityNavigationController = makeNavigation(list);
    window_->setRootViewController(cityNavigationController);
    window_->makeKeyAndVisible();
}

// --- Login session

void RazozAppDelegate::loginFromCtl(const std::shared_ptr<kit::ViewController>& from) {
    // Nothing happens without a presenting screen. loginFromController keeps that screen for
    // LoginSuccess.
    if (!from) return;
    loginFromController = from;
    loginController = std::make_shared<Login2ViewController>();
    loginController->setLoginDelegate(weak_from_this());
    // The login screen is presented modally inside a navigation controller with the app's bar
    // look.
    from->presentViewController(makeNavigation(loginController), true);
}

void RazozAppDelegate::LoginSuccess(const std::string&) {
    auto from = loginFromController;
    if (!from) return;
    const auto& controller = *from;
    // The name is compared in demangled form. Only those two screens get a table reload, and only
    // when their view is already loaded: the first table found depth-first is reloaded.
    const std::string name = readableClassName(typeid(controller));
    if ((name == "SettingViewController" || name == "ShareViewController") && from->isViewLoaded())
        if (auto table = firstTableView(from->view().get())) table->reloadData();
    // A screen inside a container is dismissed through its parent; otherwise it dismisses itself.
    if (auto parent = from->parentViewController())
        parent->dismissViewController(true);
    else
        from->dismissViewController(true);
}

void RazozAppDelegate::devoLoginSuccess(const std::shared_ptr<ShareInfo>& info) {
    // A null info is ignored.
    if (info) ShareInfoDao(userDb).insert(*info);
}

void RazozAppDelegate::saveUserId(const std::string& uid, const std::string& password, const std::string& userName,
                                  const std::string& loginType) {
    auto& defaults = kit::UserDefaults::standard();
    // The user id, name and login type go to the defaults; the password goes to the keychain under
    // the account "vexa_psw".
    defaults.setString("vexa_uid", uid);
    kit::Keychain::setPassword(password, kSessionKeychainService, "vexa_psw");
    defaults.setString("vexa_name", userName);
    defaults.setString("vexa_type", loginType);
    defaults.synchronize();
}

void RazozAppDelegate::saveUserId(const std::string& uid, const std::string& password) {
    auto& defaults = kit::UserDefaults::standard();
    defaults.setString("vexa_uid", uid);
    // This form keeps the password under the account "vexa_password", a different keychain entry
    // from the one the four-argument form writes.
    kit::Keychain::setPassword(password, kSessionKeychainService, "vexa_password");
    defaults.synchronize();
}

void RazozAppDelegate::logOut() {
    auto& defaults = kit::UserDefaults::standard();
    // Only the stored user id is cleared; names and keychain passwords stay.
    defaults.setString("vexa_uid", "");
    defaults.synchronize();
}

// Timer callback that locates the current city again.
void RazozAppDelegate::autoRelocationTimer(kit::Timer*) { UserLocationManager::sharedInstance()->locateCurrentCity(); }
