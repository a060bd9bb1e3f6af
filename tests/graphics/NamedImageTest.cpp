/*
 * Tests lookup of pictures by name in a bundle folder taken from the RAZOZ_BUNDLE environment
 * variable. Before each test, the fixture points the variable at a fresh folder, and afterwards it
 * restores the old value or removes the variable. Tests write white PNGs into that folder with
 * put. They check exact-name matching, that lookups return one shared ImagePtr, that a miss lets a
 * later file be found, that concurrent lookups get one picture, and that the @2x form wins.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "kit/foundation/Files.h"
#include "kit/graphics/Image.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"

using namespace kit;

namespace {

// A bundle folder of its own for each test.
class NamedImage : public ::testing::Test {
protected:
    void SetUp() override {
        // The old value is saved before it is overwritten, so TearDown can put it back or unset
        // the variable if there was none.
        const char* old = std::getenv("RAZOZ_BUNDLE");
        previous_ = old ? std::optional<std::string>(old) : std::nullopt;
        bundle = home_.path() + "/bundle";
        ASSERT_TRUE(files::makeDirectories(bundle));
        setenv("RAZOZ_BUNDLE", bundle.c_str(), 1);
    }
    void TearDown() override {
        if (previous_) setenv("RAZOZ_BUNDLE", previous_->c_str(), 1);
        else unsetenv("RAZOZ_BUNDLE");
    }
    void put(const std::string& name, int w, int h) {
        // Every byte is 255, so the picture is opaque white. The file is written atomically under
        // the given name.
        auto png = Image::createRGBA(w, h, std::vector<uint8_t>(size_t(w) * h * 4, 255))->pngData();
        ASSERT_TRUE(files::writeAtomic(files::join(bundle, name), *png));
    }

    razoz::test::TempHome home_;
    std::string bundle;
    std::optional<std::string> previous_;
    razoz::test::LogCapture quiet_;
};

}  // namespace

TEST_F(NamedImage, FoundExactlyByNameAndCached) {
    put("btn_back.png", 3, 2);
    ImagePtr first = Image::named("btn_back.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pixelWidth(), 3);
    EXPECT_EQ(Image::named("btn_back.png"), first);  // the same shared picture
    // Each entry differs from the stored name in one way: letter case, a missing extension, a
    // suffix, a relative path, an absolute path, or being empty. Each one must miss.
    const char* misses[] = {"BTN_back.png", "btn_back", "btn_back.png-I5", "../bundle/btn_back.png", "/btn_back.png", ""};
    for (const char* name : misses) EXPECT_FALSE(Image::named(name)) << name;
}

TEST_F(NamedImage, MissingOrBrokenFilesAreNilAndALaterFileIsFound) {
    // A miss must not be remembered: once the file appears, the same name is found.
    EXPECT_FALSE(Image::named("later.png"));
    put("later.png", 1, 1);
    EXPECT_TRUE(Image::named("later.png"));
    ASSERT_TRUE(files::writeAtomic(files::join(bundle, "broken.png"), "not a png"));
    EXPECT_FALSE(Image::named("broken.png"));
}

TEST_F(NamedImage, ThreadsShareOnePicture) {
    put("shared.png", 8, 8);
    std::vector<ImagePtr> got(8);
    std::vector<std::thread> threads;
    // All eight threads look the name up at once, and all must receive the same pointer.
    for (int i = 0; i < 8; ++i) threads.emplace_back([i, &got] { got[i] = Image::named("shared.png"); });
    for (auto& t : threads) t.join();
    for (const ImagePtr& img : got) EXPECT_EQ(img, got[0]);
    EXPECT_TRUE(got[0]);
}

TEST_F(NamedImage, TheTwiceSizeFormWinsAndMeasuresHalfItsPixelsInPoints) {
    // bar has only a @2x file, so its 100 x 60 pixels at scale 2 measure 50 x 30 points. For both,
    // the 40-pixel @2x file wins over the 10-pixel plain one. plain stays at scale 1.
    put("bar@2x.png", 100, 60);
    put("both.png", 10, 10);
    put("both@2x.png", 40, 20);
    put("plain.png", 50, 30);
    const struct {
        const char* name;
        int pixelWidth;
        double scale;
        Size points;
    } cases[] = {
        {"bar.png", 100, 2, {50, 30}},
        {"both.png", 40, 2, {20, 10}},
        {"plain.png", 50, 1, {50, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImagePtr image = Image::named(c.name);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelWidth(), c.pixelWidth);
        EXPECT_EQ(image->scale(), c.scale);
        EXPECT_EQ(image->size(), c.points);
        EXPECT_EQ(Image::named(c.name), image);
    }
    // The file name itself is not a plain bundle name; a folder is no picture.
    EXPECT_FALSE(Image::named("bar@2x.png"));
    // A folder named like the @2x file is skipped, so dir.png falls back to the plain file at
    // scale 1.
    ASSERT_TRUE(files::makeDirectories(files::join(bundle, "dir@2x.png")));
    put("dir.png", 4, 4);
    ASSERT_TRUE(Image::named("dir.png"));
    EXPECT_EQ(Image::named("dir.png")->scale(), 1);
}
