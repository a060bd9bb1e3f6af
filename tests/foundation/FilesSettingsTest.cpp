/*
 * Tests files::isSafeName and safeJoin, which accept only one plain name of ASCII letters, digits,
 * dots, underscores and hyphens, up to 255 bytes. It also tests how join handles slashes at the
 * seam. Settings is tested too: a corrupt file leaves the defaults, is logged once and stays
 * untouched. A good file overrides only the keys it has, and saving still works with invalid
 * UTF-8.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

using namespace kit;

TEST(Files, SafeNamesAndJoins) {
    struct Case {
        std::string name;
        // nullopt means the name is refused, and then isSafeName must be false.
        std::optional<std::string> joined;  // under "/root"
    };
    // A leading dot is allowed, but "..", a slash, a backslash, a space, non-ASCII bytes, NUL and
    // 256 bytes are refused.
    const Case cases[] = {
        {"food.sqlite", "/root/food.sqlite"},
        {"recommendMD5_3", "/root/recommendMD5_3"},
        {"FI000000000000000000-11-000000.jpg", "/root/FI000000000000000000-11-000000.jpg"},
        {".hidden", "/root/.hidden"},
        {"", std::nullopt},
        {".", std::nullopt},
        {"..", std::nullopt},
        {"a..b", std::nullopt},
        {"../etc/passwd", std::nullopt},
        {"sub/file", std::nullopt},
        {"/abs", std::nullopt},
        {"back\\slash", std::nullopt},
        {"space name", std::nullopt},
        {"中文.png", std::nullopt},
        {std::string("nul\0x", 5), std::nullopt},
        {std::string(255, 'a'), "/root/" + std::string(255, 'a')},
        {std::string(256, 'a'), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(files::isSafeName(c.name), c.joined.has_value()) << c.name;
        EXPECT_EQ(files::safeJoin("/root", c.name), c.joined) << c.name;
        // A trailing slash on the root does not change the result.
        EXPECT_EQ(files::safeJoin("/root/", c.name), c.joined) << c.name;
    }
    // Slashes merge at the seam only: "/a//" and "/b" give "/a/b"; a relative base stays relative,
    // and an empty name leaves a trailing slash.
    const std::pair<std::pair<std::string, std::string>, std::string> joins[] = {
        {{"/a", "b"}, "/a/b"},   {{"/a/", "b"}, "/a/b"},   {{"/a//", "/b"}, "/a/b"},
        {{"/", "b"}, "/b"},      {{"a", "b/c"}, "a/b/c"},  {{"/a", ""}, "/a/"},
    };
    for (const auto& [in, out] : joins) EXPECT_EQ(files::join(in.first, in.second), out) << in.first << " + " << in.second;
}

TEST(Settings, ACorruptFileLeavesTheDefaultsAndIsNotOverwritten) {
    razoz::test::TempHome home;
    const std::string path = files::join(home.path(), "settings.json");
    // The JSON is cut off inside a string.
    const std::string bad = "{\"apiHostWifi\": \"127.0.0.1:80";  // cut short
    ASSERT_TRUE(files::writeAtomic(path, bad));
    razoz::test::LogCapture log;
    EXPECT_FALSE(Settings::shared().reload());
    // Lines are taken right after the reload, so the count covers only the failure.
    const auto logged = log.lines();
    EXPECT_EQ(Settings::shared().get(Settings::kApiHostWifi), "wifi.api.razoz.cn");
    EXPECT_EQ(Settings::shared().get(Settings::kNetworkState), "wifi");
    EXPECT_EQ(logged.size(), 1u);
    // The corrupt file is left byte for byte as it was.
    EXPECT_EQ(files::read(path), bad);

    // A good file is read over the defaults; numbers and booleans become texts.
    ASSERT_TRUE(files::writeAtomic(path, R"({"apiHostWifi": "127.0.0.1:8080", "screen": 3.5, "flag": true})"));
    EXPECT_TRUE(Settings::shared().reload());
    EXPECT_EQ(Settings::shared().get(Settings::kApiHostWifi), "127.0.0.1:8080");
    // A JSON number comes back through getDouble unchanged.
    EXPECT_EQ(Settings::shared().getDouble(Settings::kScreen), 3.5);
    EXPECT_TRUE(Settings::shared().getBool("flag"));
    // A key the file does not name keeps its default.
    EXPECT_EQ(Settings::shared().get(Settings::kApiHostCellular), "api.razoz.cn");
}

TEST(Settings, SavingAValueWithBrokenUtf8StillWritesTheFile) {
    razoz::test::TempHome home;
    // 0xff is not valid UTF-8.
    Settings::shared().set(Settings::kCameraPictureFolder, "/pics/\xff");
    Settings::shared().set(Settings::kApiHostWifi, "127.0.0.1:9");
    ASSERT_TRUE(Settings::shared().save());
    EXPECT_TRUE(Settings::shared().reload());
    // The invalid byte comes back as U+FFFD, encoded as EF BF BD.
    EXPECT_EQ(Settings::shared().get(Settings::kCameraPictureFolder), "/pics/\xEF\xBF\xBD");
    EXPECT_EQ(Settings::shared().get(Settings::kApiHostWifi), "127.0.0.1:9");
}
