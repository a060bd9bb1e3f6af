// The restaurant page's post pictures that the disk cache holds: a page of posts is read and
// measured without decoding any, and each shows once a worker has decoded it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/base/ImageCache.h"
#include "Classes/restaurant/FeedCellForOrlimo.h"
#include "Classes/widgets/DRNButtonBar.h"
#include "kit/graphics/Exif.h"
#include "kit/net/DiskCache.h"
#include "tests/restaurant/DetailFixture.h"

using namespace detail_test;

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
