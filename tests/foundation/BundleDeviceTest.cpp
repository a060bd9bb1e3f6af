/*
 * Tests for the main bundle and the device facts, each run inside a temporary home. BundleAt
 * points the bundle at a folder through the RAZOZ_BUNDLE variable. Resources are then found only
 * by their exact name and extension, and only as regular files inside that folder. Info.json and
 * other .json property lists are read when asked, so files written later in a test are seen. The
 * Device test reads the system version from the shared Settings. It also checks that the
 * identifier is made once and stored in the library folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Digest.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/Settings.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempHome.h"

using namespace kit;

namespace {

// Points the bundle at a folder of the temporary home for one test.
class BundleAt {
public:
    // The folder is made at once, so the test can write resources into it before it asks the
    // bundle anything.
    explicit BundleAt(const std::string& dir) : variable_("RAZOZ_BUNDLE", dir) { files::makeDirectories(dir); }

private:
    // Held as a member, so the variable's setting lasts exactly as long as the BundleAt.
    razoz::test::ScopedEnv variable_;
};

}  // namespace

TEST(Bundle, ResourcesByExactPlainName) {
    razoz::test::TempHome home;
    const std::string dir = files::join(home.path(), "bundle");
    // Declared after home, so it is destroyed first and the variable stops naming the folder
    // before the home goes away.
    BundleAt at(dir);
    ASSERT_TRUE(files::writeAtomic(files::join(dir, "food.sqlite"), "db"));
    ASSERT_TRUE(files::writeAtomic(files::join(dir, "README"), "r"));
    // A folder named like a resource shows that only regular files count.
    ASSERT_TRUE(files::makeDirectories(files::join(dir, "folder.png")));
    // This file sits one level above the bundle, and the escape attempts below aim at it.
    ASSERT_TRUE(files::writeAtomic(files::join(home.path(), "secret.txt"), "outside"));

    // Asked after the variable is set; the bundlePath check shows that main() follows it.
    auto& b = Bundle::main();
    EXPECT_EQ(b.bundlePath(), dir);
    EXPECT_EQ(b.pathForResource("food", "sqlite"), files::join(dir, "food.sqlite"));
    // An empty extension means the bare name, with no trailing dot.
    EXPECT_EQ(b.pathForResource("README", ""), files::join(dir, "README"));
    EXPECT_FALSE(b.pathForResource("Food", "sqlite"));         // case matters
    EXPECT_FALSE(b.pathForResource("food", "SQLITE"));
    EXPECT_FALSE(b.pathForResource("missing", "png"));
    EXPECT_FALSE(b.pathForResource("folder", "png"));          // not a file
    EXPECT_FALSE(b.pathForResource("../secret", "txt"));       // no way out of the bundle
    // Traversal is refused in the name and in the extension alike, even when the path would end
    // outside the bundle.
    EXPECT_FALSE(b.pathForResource("x/../../secret", "txt"));
    EXPECT_FALSE(b.pathForResource("secret", "txt/../../x"));
    // No strings table was written, so the key itself comes back unchanged.
    EXPECT_EQ(b.localizedString("确定"), "确定");
}

TEST(Bundle, VersionAndPropertyLists) {
    razoz::test::TempHome home;
    const std::string dir = files::join(home.path(), "bundle");
    BundleAt at(dir);
    auto& b = Bundle::main();
    EXPECT_EQ(b.version(), Bundle::kDefaultVersion);  // no Info.json
    EXPECT_TRUE(b.infoDictionary().empty());

    // Written after the first reads, and still seen by the next line, so Info.json is not kept
    // from an earlier call.
    ASSERT_TRUE(files::writeAtomic(files::join(dir, "Info.json"), R"({"CFBundleVersion": "2.3.1", "n": 4})"));
    EXPECT_EQ(b.version(), "2.3.1");
    EXPECT_EQ(b.objectForInfoDictionaryKey("n"), Value(4));
    EXPECT_FALSE(b.objectForInfoDictionaryKey("missing"));

    ASSERT_TRUE(files::writeAtomic(files::join(dir, "topics.json"), R"({"2013-03-01 20:00:00": "话题"})"));
    EXPECT_EQ(b.propertyListForResource("topics"), Value::dict({{"2013-03-01 20:00:00", "话题"}}));
    // Broken JSON yields the default version and no property list rather than an error.
    ASSERT_TRUE(files::writeAtomic(files::join(dir, "Info.json"), "[not a dictionary"));
    EXPECT_EQ(b.version(), Bundle::kDefaultVersion);
    EXPECT_FALSE(b.propertyListForResource("Info"));
}

TEST(Device, VersionModelAndAnIdentifierMadeOnce) {
    razoz::test::TempHome home;
    EXPECT_EQ(Device::model(), "iPhone");
    EXPECT_TRUE(Device::isMultitaskingSupported());
    // Only the major and minor parts count: "6.1.3" gives 6.1 and "4.3." gives 4.3, while "" and
    // "beta" give 0.0.
    const std::pair<std::string, double> versions[] = {
        {"6.1", 6.1}, {"6.1.3", 6.1}, {"7", 7.0}, {"4.3.", 4.3}, {"", 0.0}, {"beta", 0.0}, {"10.0.2", 10.0},
    };
    for (auto& [text, number] : versions) {
        // The version comes from this Settings key, so each set is seen by the very next call.
        Settings::shared().set(Settings::kSystemVersion, text);
        EXPECT_EQ(Device::systemVersion(), text);
        EXPECT_DOUBLE_EQ(Device::systemVersionNumber(), number) << text;
    }
    // Rereads the settings, so the version texts set in the loop do not stay in the shared
    // Settings.
    Settings::shared().reload();

    std::string id = Device::identifier();
    EXPECT_TRUE(Digest::isUuid(id)) << id;
    // A second call returns the same identifier, and the file holds it with no extra bytes.
    EXPECT_EQ(Device::identifier(), id);
    EXPECT_EQ(files::read(files::join(Paths::library(), "device-identifier")), id);
}

TEST(Device, IdentifierIsKeptAcrossRunsOfTheSameHome) {
    razoz::test::TempHome home;
    const std::string kept = "0F3C9A4E-5B1D-4C2A-9E7F-1A2B3C4D5E6F";
    // The trailing newline is dropped when the file is read back, so an identifier made in an
    // earlier run is reused as it is.
    ASSERT_TRUE(files::writeAtomic(files::join(Paths::library(), "device-identifier"), kept + "\n"));
    EXPECT_EQ(Device::identifier(), kept);
}
