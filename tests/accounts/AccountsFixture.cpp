/*
 * Records each login success and the session's stored vexa_uid at that moment, or an empty string
 * when it is unset.
 */
#include "tests/accounts/AccountsFixture.h"

#include "kit/foundation/UserDefaults.h"

namespace accounts_test {

void RecordingLoginDelegate::LoginSuccess(const std::string& userId) {
    successes.push_back(userId);
    uidWhenTold = kit::UserDefaults::standard().stringForKey("vexa_uid").value_or("");
}

}  // namespace accounts_test
