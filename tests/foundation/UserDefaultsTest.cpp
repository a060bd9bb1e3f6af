/*
 * Checks the user defaults store: stored values against registered ones, which reads count as
 * absent, strict typing with integers and doubles sharing one number kind, corrupt-file handling,
 * file mode and atomic writes, and sets made from many threads at once. Each test first makes a
 * TempHome, and resetForHome stands in for a restart, so the values a test reads back came from
 * the file rather than from memory.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <thread>
#include <vector>

#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/UserDefaults.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

using namespace kit;

namespace {

// The path the store is expected to use; the atomic-write test compares it with filePath.
std::string defaultsFile() { return files::join(Paths::preferences(), "razoz.json"); }

}  // namespace

TEST(UserDefaults, StoredValuesSurviveARestartButRegisteredOnesDoNot) {
    razoz::test::TempHome home;
    {
        auto& d = UserDefaults::standard();
        // Registered defaults are kept only in memory, so after the reset below these two keys
        // read as absent.
        d.registerDefaults({{"apns-open", true}, {"softwareVersion", "1.0"}});
        d.setString("vexa_uid", "10086");
        d.setBool("token-send", false);
        d.setInteger("user-login-type", 0);
        d.setDouble("devo-zoraz-oauth-expireTime", 1362139200.5);
        d.setDate("rr-expiration_Date", 1362139200.25);
        d.setArray("CurrentCity", {Value("110100000"), Value("北京")});
        d.setDictionary("info", {{"n", 3}, {"$only", "dollar key"}});
        d.setData("blob", Bytes{0, 1, 254, 255});
        // The checks after the reset read only what reached the file, so a failed write stops the
        // test here.
        ASSERT_TRUE(d.synchronize());
    }
    // The next standard() call builds a fresh store from the file, as a newly started process
    // would.
    UserDefaults::resetForHome();  // as a new process would start
    auto& d = UserDefaults::standard();
    EXPECT_FALSE(d.objectForKey("apns-open"));
    EXPECT_FALSE(d.objectForKey("softwareVersion"));
    EXPECT_EQ(d.stringForKey("vexa_uid"), "10086");
    ASSERT_TRUE(d.objectForKey("token-send"));
    EXPECT_FALSE(d.boolForKey("token-send"));
    // Only presence is checked, because integerForKey gives 0 for an absent key too.
    ASSERT_TRUE(d.objectForKey("user-login-type"));
    EXPECT_EQ(d.doubleForKey("devo-zoraz-oauth-expireTime"), 1362139200.5);
    // 1362139200.25 is exactly representable as a double, since the integer part needs 31 bits and
    // the .25 two more, so an exact comparison is sound.
    EXPECT_EQ(d.dateForKey("rr-expiration_Date"), 1362139200.25);
    EXPECT_EQ(d.arrayForKey("CurrentCity"), (ValueArray{Value("110100000"), Value("北京")}));
    EXPECT_EQ(d.dictionaryForKey("info"), (ValueDict{{"n", 3}, {"$only", "dollar key"}}));
    EXPECT_EQ(d.dataForKey("blob"), (Bytes{0, 1, 254, 255}));
}

TEST(UserDefaults, AbsentIsNotFalseZeroOrEmpty) {
    razoz::test::TempHome home;
    auto& d = UserDefaults::standard();
    d.setBool("flag", false);
    d.setInteger("count", 0);
    d.setString("uid", "");
    // False, zero and the empty string are stored values: objectForKey finds each of them.
    for (const char* key : {"flag", "count", "uid"}) EXPECT_TRUE(d.objectForKey(key)) << key;
    EXPECT_EQ(d.stringForKey("uid"), "");
    EXPECT_FALSE(d.objectForKey("missing"));
    // stringForKey and boolForKey report a missing key as empty, but integerForKey cannot, since
    // it returns a plain 0.
    EXPECT_FALSE(d.stringForKey("missing"));
    EXPECT_FALSE(d.boolForKey("missing"));
    EXPECT_EQ(d.integerForKey("missing"), 0);

    // A stored value hides the registered one, even when it is false; removing it shows it again.
    d.registerDefaults({{"flag", true}});
    // The stored false hides the registered true; once it is removed, the registered value shows
    // through.
    EXPECT_FALSE(d.boolForKey("flag"));
    d.removeObjectForKey("flag");
    EXPECT_TRUE(d.boolForKey("flag"));
    d.setObject("count", Value());  // null removes
    EXPECT_FALSE(d.objectForKey("count"));
}

TEST(UserDefaults, AValueOfAnotherTypeReadsAsAbsent) {
    razoz::test::TempHome home;
    auto& d = UserDefaults::standard();
    d.setString("text", "1");
    d.setBool("yes", true);
    d.setInteger("seven", 7);
    d.setDouble("half", 2.5);
    d.setDate("when", 100.0);

    // Each typed getter reads a value of another kind as absent: the string "1" gives neither true
    // nor 1, and a date is not a double.
    EXPECT_FALSE(d.boolForKey("text"));
    EXPECT_EQ(d.integerForKey("text"), 0);
    EXPECT_FALSE(d.stringForKey("yes"));
    EXPECT_EQ(d.integerForKey("yes"), 0);
    EXPECT_FALSE(d.boolForKey("seven"));
    EXPECT_FALSE(d.stringForKey("seven"));
    EXPECT_FALSE(d.arrayForKey("text"));
    EXPECT_FALSE(d.dictionaryForKey("text"));
    EXPECT_FALSE(d.dataForKey("text"));
    EXPECT_FALSE(d.dateForKey("half"));
    EXPECT_EQ(d.doubleForKey("when"), 0.0);
    // Integers and doubles are both numbers.
    EXPECT_EQ(d.doubleForKey("seven"), 7.0);
    // A double read as an integer is cut toward zero: 2.5 gives 2.
    EXPECT_EQ(d.integerForKey("half"), 2);
}

TEST(UserDefaults, ACorruptFileReadsEmptyAndIsKeptUntilARealSet) {
    razoz::test::TempHome home;
    // The text stops partway through a string value, so it cannot be parsed.
    const std::string bad = "{\"vexa_uid\": \"12";  // cut short
    ASSERT_TRUE(files::writeAtomic(defaultsFile(), bad));
    razoz::test::LogCapture log;

    auto& d = UserDefaults::standard();
    EXPECT_FALSE(d.objectForKey("vexa_uid"));
    // With no value set, synchronize reports success and leaves the bad file byte for byte as it
    // was.
    EXPECT_TRUE(d.synchronize());  // nothing was set: nothing to write
    EXPECT_EQ(files::read(defaultsFile()), bad);
    // Reading the unparseable file logs at least one line.
    EXPECT_FALSE(log.empty());

    d.setString("vexa_uid", "7");
    ASSERT_TRUE(d.synchronize());
    // The first real write saves the unreadable content beside the file under a .corrupt suffix
    // before replacing it.
    EXPECT_EQ(files::read(defaultsFile() + ".corrupt"), bad);
    UserDefaults::resetForHome();
    EXPECT_EQ(UserDefaults::standard().stringForKey("vexa_uid"), "7");
}

TEST(UserDefaults, SynchronizeWritesAtomicallyAndOnlyForTheOwner) {
    razoz::test::TempHome home;
    auto& d = UserDefaults::standard();
    d.setString("k", "v");
    ASSERT_TRUE(d.synchronize());
    EXPECT_EQ(d.filePath(), defaultsFile());
    struct stat st {};
    ASSERT_EQ(::stat(defaultsFile().c_str(), &st), 0);
    // Only the owner may read or write the file; group and other bits are all zero.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // No temporary file is left beside it.
    EXPECT_EQ(files::list(Paths::preferences()), std::vector<std::string>{"razoz.json"});
}

TEST(UserDefaults, SetsFromManyThreadsAreAllKeptAndVisibleBeforeSynchronize) {
    razoz::test::TempHome home;
    auto& d = UserDefaults::standard();
    std::vector<std::thread> threads;
    // Four threads each set fifty distinct keys, k<thread>-<i>, so 200 keys are expected in the
    // end.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&d, t] {
            for (int i = 0; i < 50; ++i) {
                const std::string key = "k" + std::to_string(t) + "-" + std::to_string(i);
                d.setInteger(key, i);
                if (d.integerForKey(key) != i) ADD_FAILURE() << key;
                // Every tenth set also writes the file, so writes overlap with sets made on other
                // threads.
                if (i % 10 == 0) d.synchronize();
            }
        });
    }
    for (auto& th : threads) th.join();
    ASSERT_TRUE(d.synchronize());
    UserDefaults::resetForHome();
    // Only set values reach the file, so after the reload the dictionary holds exactly the 4 x 50
    // keys.
    EXPECT_EQ(UserDefaults::standard().dictionaryRepresentation().size(), 200u);
}
