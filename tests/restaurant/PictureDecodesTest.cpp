// Outside pictures decoded for a screen on workers: one decode however many ask, answers only
// while the asker lives, every source within its budget, and sizes read from headers alone.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/restaurant/model/PictureDecodes.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/WorkerPool.h"
#include "kit/graphics/Exif.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/net/DiskCache.h"
#include "tests/support/FlatGif.h"
#include "tests/support/FlatPng.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

// A uniform picture with every RGBA byte set to 200.
kit::ImagePtr plain(int w, int h) {
    return kit::Image::createRGBA(w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4, 200));
}
// An empty string stands for a failed encode, so cases built on it see no picture.
std::string png(int w, int h) { return plain(w, h)->pngData().value_or(""); }
// Orientation 0 leaves the JPEG without EXIF. Any other value writes that orientation tag.
std::string jpeg(int w, int h, int orientation = 0) {
    std::string bytes = plain(w, h)->jpegData(0.8).value_or("");
    if (orientation == 0) return bytes;
    kit::ExifProperties turn;
    turn.orientation = orientation;
    return kit::exif::write(bytes, turn).value_or("");
}

struct PictureDecodesTest : ::testing::Test {
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;

    // Every decode asked has answered (or been dropped).
    bool settled() {
        // After the pool is idle, one more pump delivers the answers posted to the asking loop.
        // The comma expression runs the pump only when the wait succeeds, and still yields true.
        return driver.pumpUntil([] { return kit::WorkerPool::shared().busyCount() == 0; }) && (driver.pump(), true);
    }
};

}  // namespace

// Only the first of three equal asks starts a decode and returns true. All three hear the same
// picture, in the order they asked.
TEST_F(PictureDecodesTest, RowsAskingForOneEntryShareOneDecodeAndEachHearsInTurn) {
    kit::DiskCache::shared().storeData("k", png(40, 30));
    PictureDecodes decodes;
    auto shaped = std::make_shared<std::atomic<int>>(0);
    // Counts how often a decoded picture is shaped: once per decode, so two budgets of one entry
    // give two.
    const PictureDecodes::Shape count = [shaped](const kit::ImagePtr& image) {
        ++*shaped;
        return image;
    };
    std::vector<std::pair<int, kit::ImagePtr>> heard;
    for (int asker = 0; asker < 3; ++asker) {
        const bool started = decodes.decodeCached(
            "k", kit::kOutsidePicturePixels,
            [&, asker](const kit::ImagePtr& image) { heard.emplace_back(asker, image); }, count);
        EXPECT_EQ(started, asker == 0);
    }
    // Another budget of the same entry is a decode of its own.
    EXPECT_TRUE(decodes.decodeCached(
        "k", kit::kOutsideIconPixels, [&](const kit::ImagePtr& image) { heard.emplace_back(9, image); }, count,
        "icon"));
    EXPECT_TRUE(decodes.pending("k"));
    EXPECT_TRUE(decodes.pending("icon k"));
    EXPECT_EQ(decodes.pendingCount(), 2u);
    EXPECT_TRUE(heard.empty());  // never at once: on the asking loop, after the worker

    ASSERT_TRUE(settled());
    // Three askers at one budget caused one shaping, and the icon budget caused the other.
    EXPECT_EQ(shaped->load(), 2);
    ASSERT_EQ(heard.size(), 4u);
    std::vector<int> order;
    std::vector<kit::ImagePtr> pictures;
    for (const auto& [asker, image] : heard) {
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), kit::Size(40, 30));
        if (asker == 9) continue;
        order.push_back(asker);
        pictures.push_back(image);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(pictures[0], pictures[1]);  // the very same picture
    EXPECT_EQ(pictures[1], pictures[2]);
    EXPECT_EQ(decodes.pendingCount(), 0u);

    // Once answered, the next ask decodes again.
    EXPECT_TRUE(decodes.decodeCached("k", kit::kOutsidePicturePixels, [](const kit::ImagePtr&) {}));
    ASSERT_TRUE(settled());
}

// Destroying the owner before the pool runs means neither the cached-entry callback nor the bytes
// callback is called.
TEST_F(PictureDecodesTest, AnOwnerGoneBeforeTheAnswerHearsNothing) {
    kit::DiskCache::shared().storeData("k", png(8, 8));
    bool heard = false;
    auto decodes = std::make_unique<PictureDecodes>();
    decodes->decodeCached("k", kit::kOutsidePicturePixels, [&heard](const kit::ImagePtr&) { heard = true; });
    decodes->decodeBytes("b", std::make_shared<const std::string>(png(8, 8)), kit::kOutsidePicturePixels,
                         [&heard](const kit::ImagePtr&) { heard = true; });
    decodes.reset();
    ASSERT_TRUE(settled());
    EXPECT_FALSE(heard);
}

TEST_F(PictureDecodesTest, EverySourceDecodesWithinItsBudgetOrGivesNothing) {
    const std::string folder = kit::Paths::tmp();
    ASSERT_TRUE(kit::files::makeDirectories(folder));
    struct Case {
        const char* name;
        std::string bytes;
        uint64_t budget;
        std::optional<kit::Size> shape;  // as declared; nothing: no picture
    };
    // 4000 x 2000 fits the icon budget only after reduction, and its 2.0 ratio must survive. 8000
    // x 8000 exceeds even the picture budget, and a bare header decodes to nothing.
    const Case cases[] = {
        {"small PNG", png(40, 30), kit::kOutsideIconPixels, kit::Size(40, 30)},
        // A few kilobytes declaring 4000 x 2000: reduced while it decodes, the same shape.
        {"large flat PNG", razoz::test::flatPng(4000, 2000), kit::kOutsideIconPixels, kit::Size(4000, 2000)},
        {"8000 x 8000 flat PNG", razoz::test::flatPng(8000, 8000), kit::kOutsidePicturePixels, std::nullopt},
        {"not a picture", "<html>404</html>", kit::kOutsidePicturePixels, std::nullopt},
        {"a header and nothing after", png(40, 30).substr(0, 40), kit::kOutsidePicturePixels, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::DiskCache::shared().storeData("entry", c.bytes);
        // decodeFile with true deletes the file after reading it. With false, the file is left
        // alone.
        const std::string kept = folder + "/kept", taken = folder + "/taken";
        ASSERT_TRUE(kit::files::writeAtomic(kept, c.bytes));
        ASSERT_TRUE(kit::files::writeAtomic(taken, c.bytes));
        std::vector<kit::ImagePtr> answers;
        PictureDecodes decodes;
        auto into = [&answers](const kit::ImagePtr& image) { answers.push_back(image); };
        // The same bytes arrive four ways: cache entry, shared bytes, a kept file and a taken
        // file. Each way must answer exactly once.
        decodes.decodeCached("entry", c.budget, into);
        decodes.decodeBytes("bytes", std::make_shared<const std::string>(c.bytes), c.budget, into);
        decodes.decodeFile("kept", kept, false, c.budget, into);
        decodes.decodeFile("taken", taken, true, c.budget, into);
        ASSERT_TRUE(settled());
        ASSERT_EQ(answers.size(), 4u);
        for (const auto& image : answers) {
            if (!c.shape) {
                EXPECT_FALSE(image);
                continue;
            }
            ASSERT_TRUE(image);
            // The product is taken in 64 bits so that large sides cannot overflow.
            EXPECT_LE(uint64_t(image->pixelWidth()) * uint64_t(image->pixelHeight()), c.budget);
            EXPECT_NEAR(image->size().width / image->size().height, c.shape->width / c.shape->height, 0.01);
        }
        EXPECT_TRUE(kit::files::exists(kept));
        EXPECT_FALSE(kit::files::exists(taken));  // read once, then gone, picture or not
    }
    // An entry the disk cache does not hold gives nothing.
    kit::DiskCache::shared().remove("entry");
    bool heard = false;
    // Starting with a 1x1 picture shows that a null answer was really delivered, rather than
    // nothing arriving.
    kit::ImagePtr got = plain(1, 1);
    PictureDecodes decodes;
    decodes.decodeCached("entry", kit::kOutsidePicturePixels, [&](const kit::ImagePtr& image) {
        heard = true;
        got = image;
    });
    ASSERT_TRUE(settled());
    EXPECT_TRUE(heard);
    EXPECT_FALSE(got);
}

TEST(PictureShownSize, TheHeaderAloneGivesTheSizeAsShown) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<kit::Size> shown;
    };
    // Orientations 5 and 6 swap width and height, and 3 keeps them. 8000 x 8000 is refused from
    // its header alone.
    const Case cases[] = {
        {"PNG", png(40, 30), kit::Size(40, 30)},
        {"JPEG", jpeg(300, 200), kit::Size(300, 200)},
        {"JPEG turned a quarter", jpeg(300, 200, 6), kit::Size(200, 300)},
        {"JPEG turned upside down", jpeg(300, 200, 3), kit::Size(300, 200)},
        {"JPEG turned a quarter, mirrored", jpeg(300, 200, 5), kit::Size(200, 300)},
        {"GIF", razoz::test::flatGif(50, 20, {{0, 0, 50, 20}}), kit::Size(50, 20)},
        {"a PNG larger than any shown", razoz::test::flatPng(8000, 8000), std::nullopt},
        {"a header cut short", png(40, 30).substr(0, 20), std::nullopt},
        {"not a picture", "<html></html>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pictureShownSize(c.bytes), c.shown);
        // It is the size a decode gives, within the budget.
        if (auto decoded = kit::decodeOutsidePicture(c.bytes, kit::kOutsidePicturePixels); decoded && c.shown) {
            EXPECT_EQ(decoded->size(), *c.shown);
        }
    }
}
