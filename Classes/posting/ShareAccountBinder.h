#pragma once
// Binding and unbinding the four outside networks a post can go to, shared by the settings,
// the share configuration and the composer's switches: the Devo Zoraz engine's dialog, the
// Tencent Zoraz authorize screen, and the Renren and QQ Zone login dialogs, each result stored
// at once in share_info. Logins run without holding the main thread; the host screen presents
// the dialogs and hears every change.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Classes/posting/TencentZoraz.h"
#include "Classes/posting/model/DevoZorazEngine.h"
#include "Classes/posting/model/ShareInfo.h"

namespace kit {
class AlertView;
class AlertViewDelegate;
class Database;
class HttpRequest;
class QQSession;
class RenrenSession;
class View;
class ViewController;
}  // namespace kit

enum class OutsideNetwork { Devo = 0, Tencent = 1, Renren = 2, QZone = 3 };

class ShareAccountBinder : public DevoZorazEngineDelegate,
                           public TencentVerifyWebViewDelegate,
                           public std::enable_shared_from_this<ShareAccountBinder> {
public:
    static constexpr const char* kProviders[] = {"devo", "qq", "renren", "qzone"};
    static constexpr const char* kDevoExpireTimeKey = "devo-zoraz-oauth-expireTime";
    static constexpr const char* kDevoOAuthDataKey = "devo-zoraz-oauth-data";

    // `changed` runs after every stored change (login or unbind) with the network.
    static std::shared_ptr<ShareAccountBinder> create(std::weak_ptr<kit::ViewController> host,
                                                      std::function<void(OutsideNetwork)> changed);
    ~ShareAccountBinder() override;

    // The stored records (a missing row reads as the default: empty texts, "oauth", both off).
    ShareInfo& info(OutsideNetwork n) { return shareInfo_[static_cast<int>(n)]; }
    void loadShareInfo();
    // Reloads one record from the table (a login made on another screen shows at once).
    void reload(OutsideNetwork n);
    bool store(OutsideNetwork n);

    // Opens the network's login.
    void login(OutsideNetwork n);
    // Off in the table; `sharingOff` also turns sending off (the settings do, the composer keeps
    // it). Devo forgets its expiry default; Renren and QQ Zone sessions log out.
    void unbind(OutsideNetwork n, bool sharingOff);

    // A tap on a share row, as the settings and the share configuration take it: the own
    // community's row (no network) logs in, or asks to log out when logged in; a network's row
    // asks to unbind when bound (tag kUnbindTag + the network), else logs in. The questions
    // answer to `alerts`; the own, Devo and Tencent rows are reported.
    static constexpr int kUnbindTag = 1000;
    void tapRow(std::optional<OutsideNetwork> n, const std::shared_ptr<kit::AlertViewDelegate>& alerts);
    // The answer to a question tapRow asked; false for any other alert. `reload` runs after
    // a logout or an unbind.
    bool answerAlert(kit::AlertView* alert, int index, const std::function<void()>& reload);

    // A share row's look in a cell's content, as the settings and the share configuration
    // show it: the network's icon at `x` and title (the own community's without a network),
    // and the state ("已绑定" is darker) with its tag at `stateX`.
    static void layRow(kit::View& content, std::optional<OutsideNetwork> n, double x, const std::string& state,
                       double stateX, int stateTag);

    // The Renren user id: the kept default, else the token's last 9 characters.
    static std::string renrenUserId(const std::string& token);

    const std::shared_ptr<DevoZorazEngine>& engine() const { return zorAzEngine_; }
    // The composer hands a new Tencent Zoraz token to the own service too.
    void setHandsOverTencentToken(bool on) { handsOverTencent_ = on; }

    void engineDidLogIn(DevoZorazEngine*) override;
    void engineDidFailToLogInWithError(DevoZorazEngine*, const std::string& error) override;
    void TencentVerifySuccesss(const std::map<std::string, std::string>& authInfo) override;
    void TencentVerifyFail() override {}

private:
    ShareAccountBinder() = default;
    std::shared_ptr<kit::Database> db() const;
    void loginRenren();
    void loginQZone();
    void changed(OutsideNetwork n);

    std::weak_ptr<kit::ViewController> host_;
    std::function<void(OutsideNetwork)> changed_;
    ShareInfo shareInfo_[4];
    std::shared_ptr<DevoZorazEngine> zorAzEngine_;
    std::shared_ptr<kit::RenrenSession> renren_;
    std::shared_ptr<kit::QQSession> qqZone_;
    std::shared_ptr<kit::HttpRequest> tencentToken_;
    std::shared_ptr<kit::HttpRequest> handOver_;
    std::shared_ptr<kit::AlertView> logoutAlert_;
    bool handsOverTencent_ = false;
};
