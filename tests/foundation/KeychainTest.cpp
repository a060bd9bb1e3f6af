/*
 * Tests Keychain: it stores passwords in one file per home, keyed by service and account. The file
 * keeps mode 0600 after every write, and removal succeeds even for absent items. An unreadable
 * store is moved to a ".corrupt" file instead of being overwritten. No secret appears in the log,
 * even at Debug level.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "kit/foundation/Files.h"
#include "kit/foundation/Keychain.h"
#include "kit/foundation/Log.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

using namespace kit;

namespace {
const std::string kService = "WB_12345_ZorAzServiceName";
}

TEST(Keychain, ItemsRoundTripPerServiceAndAccountInAnOwnerOnlyFile) {
    razoz::test::TempHome home;
    // A fresh home has no store, so lookups give nothing.
    EXPECT_FALSE(Keychain::password(kService, "ZorAzAccessToken"));

    ASSERT_TRUE(Keychain::setPassword("2.00abc", kService, "ZorAzAccessToken"));
    ASSERT_TRUE(Keychain::setPassword("1234567", kService, "ZorAzUserID"));
    // The same account under another service is a separate item.
    ASSERT_TRUE(Keychain::setPassword("other", "another-service", "ZorAzUserID"));
    // Setting an existing service and account replaces its password.
    ASSERT_TRUE(Keychain::setPassword("2.00xyz", kService, "ZorAzAccessToken"));  // replaces

    EXPECT_EQ(Keychain::password(kService, "ZorAzAccessToken"), "2.00xyz");
    EXPECT_EQ(Keychain::password(kService, "ZorAzUserID"), "1234567");
    EXPECT_EQ(Keychain::password("another-service", "ZorAzUserID"), "other");
    EXPECT_FALSE(Keychain::password(kService, "ZorAzExpireTime"));

    struct stat st {};
    ASSERT_EQ(::stat(Keychain::filePath().c_str(), &st), 0);
    // Only the owner's read and write bits may be set.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_TRUE(Keychain::removePassword(kService, "ZorAzAccessToken"));
    // Removing an item that is absent still returns true.
    EXPECT_TRUE(Keychain::removePassword(kService, "never-there"));
    EXPECT_FALSE(Keychain::password(kService, "ZorAzAccessToken"));
    EXPECT_EQ(Keychain::password(kService, "ZorAzUserID"), "1234567");
    ASSERT_EQ(::stat(Keychain::filePath().c_str(), &st), 0);
    // Rewriting after a removal keeps the owner-only mode.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Keychain, SecretsNeverReachTheLog) {
    razoz::test::TempHome home;
    {
        // Debug level catches even the most detailed lines.
        razoz::test::LogCapture log(Log::Level::Debug);
        ASSERT_TRUE(files::writeAtomic(Keychain::filePath(), "not json"));
        // An unreadable store gives no password, not an error.
        EXPECT_FALSE(Keychain::password(kService, "ZorAzAccessToken"));
        ASSERT_TRUE(Keychain::setPassword("s3cr3t-token", kService, "ZorAzAccessToken"));
        // The secret must not appear in any captured line.
        EXPECT_FALSE(log.mentions("s3cr3t"));
    }
    // The unreadable store was kept aside, not overwritten.
    EXPECT_EQ(files::read(Keychain::filePath() + ".corrupt"), "not json");
    // The fresh store written over the moved one holds the new secret.
    EXPECT_EQ(Keychain::password(kService, "ZorAzAccessToken"), "s3cr3t-token");
}
