// The restaurant page's post pictures: a page of posts is read and measured without decoding
// any picture the disk cache holds, each shows once a worker has decoded it, and none comes with
// more pixels than its row shows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Classes/base/ImageCache.h"
#include "Classes/restaurant/FeedCellForOrlimo.h"
#include "Classes/widgets/DRNButtonBar.h"
#include "kit/graphics/Exif.h"
#include "kit/net/DiskCache.h"
#include "kit/net/OutsidePictures.h"
#include "kit/ui/Screen.h"
#include "tests/restaurant/DetailFixture.h"

using namespace detail_test;

namespace {

std::string jpeg(int width, int height) {
    auto image = kit::Image::createRGBA(width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 150));
    return image ? image->jpegData(0.8).value_or("") : std::string();
}

}  // namespace

TEST_F(DetailTest, CachedPostPicturesAreMeasuredFromHeadersAndShowOnceDecodedOnAWorker) {
    server.route("GET", kPosts, CannedReply::xml(postsXml(1, 0, 0)));
    auto d = open(record());
    DRNButtonBar bar(std::vector<std::string>{"a", "b", "c"}, {}, kit::Rect(0, 0, 320, 50));
    bar.setSelectedIndex(1);
    d->valueChange(&bar);
    ASSERT_TRUE(driver.pumpUntil([&] { return server.requestCount(kPosts) == 1 && !d->isRequestingPosts(); }));
    driver.pump();

    // A JPEG stored 300 x 200 that shows turned a quarter, and a small icon, both on disk.
    auto plain = kit::Image::createRGBA(300, 200, std::vector<uint8_t>(300 * 200 * 4, 90));
    kit::ExifProperties turn;
    turn.orientation = 6;
    const std::string picture = server.url("/post.jpg"), icon = server.url("/icon.png");
    ASSERT_TRUE(ImageCache::cacheImageImageData(picture, *kit::exif::write(*plain->jpegData(0.8), turn)));
    ASSERT_TRUE(ImageCache::cacheImageImageData(icon, png(40, 40)));
    const std::string page = "<xml><result>0000</result><total>1</total><state><id>1</id><user-id>9</user-id>"
                             "<user-icon>" + icon + "</user-icon><content>帖</content><date>2013-03-01 11:00:00</date>"
                             "<image-url>" + picture + "</image-url></state></xml>";

    // Read as the reply's handler reads it: measured, shown loading, nothing decoded.
    ASSERT_TRUE(d->parseBlogXml(page));
    EXPECT_TRUE(d->stateImages().empty());
    const kit::IndexPath row = kit::IndexPath::forRow(2, 0);
    const double measured = d->tableViewHeightForRowAtIndexPath(d->table().get(), row);
    auto cell = std::dynamic_pointer_cast<FeedCellForOrlimo>(d->table()->cellForRowAtIndexPath(row));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->statusImageView->image(), kit::Image::named("blogImageLoading.png"));
    EXPECT_EQ(cell->headerIcon->image(), kit::Image::named("bloglist_default_icon.png"));

    // After the workers: the picture as it shows, the row at the height its header gave.
    ASSERT_TRUE(driver.pumpUntil([&] {
        auto shown = std::dynamic_pointer_cast<FeedCellForOrlimo>(d->table()->cellForRowAtIndexPath(row));
        return d->stateImages().count(picture) && shown &&
               shown->statusImageView->image() == d->stateImages().at(picture) &&
               shown->headerIcon->image() != kit::Image::named("bloglist_default_icon.png");
    }));
    EXPECT_EQ(d->stateImages().at(picture)->size(), kit::Size(200, 300));
    EXPECT_EQ(d->tableViewHeightForRowAtIndexPath(d->table().get(), row), measured);
    EXPECT_EQ(server.requestCount("/post.jpg") + server.requestCount("/icon.png"), 0u);
}

// Large pictures, from the disk cache or sent by the service, come to the rows with no more
// pixels than the rows show them in at the screen's scale, their sizes in points as the rows
// were measured; rows showing one picture at one size share its decode.
TEST_F(DetailTest, PostPicturesComeWithNoMorePixelsThanTheirRowsShow) {
    const double scale = kit::Screen::mainScreen().scale();
    const auto within = [scale](const kit::ImagePtr& image, const kit::Rect& frame) {
        // Covering the frame may round each side up by a pixel.
        return image->pixelWidth() <= std::ceil(frame.width() * scale) + 1 &&
               image->pixelHeight() <= std::ceil(frame.height() * scale) + 1;
    };
    for (const bool cached : {true, false}) {
        SCOPED_TRACE(cached ? "cached" : "sent");
        server.route("GET", kPosts, CannedReply::xml(postsXml(1, 0, 0)));
        auto d = open(record());
        DRNButtonBar bar(std::vector<std::string>{"a", "b", "c"}, {}, kit::Rect(0, 0, 320, 50));
        bar.setSelectedIndex(1);
        d->valueChange(&bar);
        ASSERT_TRUE(driver.pumpUntil([&] { return !d->isRequestingPosts(); }));
        driver.pump();

        // Every post shows one wide picture (short rows: several show at once) and one icon.
        const std::string tag = cached ? "cached" : "sent";
        const std::string picture = server.url("/wide-" + tag + ".jpg"), icon = server.url("/face-" + tag + ".jpg");
        const std::string wide = jpeg(1600, 400), face = jpeg(900, 900);
        if (cached) {
            ASSERT_TRUE(ImageCache::cacheImageImageData(picture, wide));
            ASSERT_TRUE(ImageCache::cacheImageImageData(icon, face));
        } else {
            server.route("GET", "/wide-sent.jpg", CannedReply::text(wide).withContentType("image/jpeg"));
            server.route("GET", "/face-sent.jpg", CannedReply::text(face).withContentType("image/jpeg"));
        }
        std::string page = "<xml><result>0000</result><total>3</total>";
        for (int i = 1; i <= 3; ++i)
            page += "<state><id>" + std::to_string(i) + "</id><user-id>9</user-id><user-icon>" + icon +
                    "</user-icon><content>帖</content><date>2013-03-01 11:00:00</date><image-url>" + picture +
                    "</image-url></state>";
        page += "</xml>";

        kit::outside_pictures::resetCounts();
        ASSERT_TRUE(d->parseBlogXml(page));
        const auto shownRows = [&] {
            std::vector<std::shared_ptr<FeedCellForOrlimo>> rows;
            for (int row = 2; row < 5; ++row)
                if (auto cell = std::dynamic_pointer_cast<FeedCellForOrlimo>(
                        d->table()->cellForRowAtIndexPath(kit::IndexPath::forRow(row, 0))))
                    rows.push_back(cell);
            return rows;
        };
        ASSERT_TRUE(driver.pumpUntil([&] {
            const auto rows = shownRows();
            if (rows.size() < 2) return false;
            if (!d->stateImages().count(picture)) return false;
            for (const auto& cell : rows)
                if (cell->statusImageView->image() != d->stateImages().at(picture) ||
                    cell->headerIcon->image() == kit::Image::named("bloglist_default_icon.png"))
                    return false;
            return true;
        }));
        for (const auto& cell : shownRows()) {
            cell->layoutIfNeeded();
            const kit::ImagePtr& shown = cell->statusImageView->image();
            EXPECT_EQ(shown->size(), kit::Size(1600, 400));
            EXPECT_TRUE(within(shown, cell->statusImageView->frame()))
                << shown->pixelWidth() << " x " << shown->pixelHeight() << " pixels";
            const kit::ImagePtr& author = cell->headerIcon->image();
            EXPECT_EQ(author->size(), kit::Size(900, 900));
            EXPECT_TRUE(within(author, cell->headerIcon->frame()))
                << author->pixelWidth() << " x " << author->pixelHeight() << " pixels";
        }
        // One decode for the picture and one for the icon, however many rows asked.
        const auto counts = kit::outside_pictures::counts();
        EXPECT_EQ(counts.started, 2u);
        EXPECT_EQ(counts.asked, counts.started + counts.shared);
        if (cached) {
            EXPECT_GE(counts.shared, 2u);
        }
        nav->popViewController(false);
        driver.pump();
    }
}
