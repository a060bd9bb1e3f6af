// The pick strip on its own, as the camera's album tray uses it: its own button, cells that
// report their photo's place when touched, the gap closed after a deletion.
#include <gtest/gtest.h>

#include "Classes/beauty_view/PickStrip.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "tests/camera/PipelineFixtures.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

// Tray stands in as the strip's delegate: a touched cell calls deleteImageWithTag with its photo's
// place, and the tray keeps the photo list, the strip's cells and the count in step.
struct Tray : picker_imageClassDelegate {
    std::shared_ptr<PickedPhotoList> photos = std::make_shared<PickedPhotoList>();
    std::unique_ptr<PickStrip> strip;
    std::vector<int> deleted;
    void deleteImageWithTag(int& index) override {
        deleted.push_back(index);
        // Order matters: erase first, then close the gap, then recount. Deleting place 1 of three
        // leaves two photos, so the label reads 2.
        photos->erase(photos->begin() + index);
        strip->closeGapAfter(index);
        strip->setCount(photos->size());
    }
};

TEST(PickStrip, ATrayOfItsOwnDeletesByPlaceAndClosesTheGap) {
    razoz::test::ScreenDriver driver;
    driver.show(std::make_shared<kit::ViewController>());
    // The tray is shared because addCell receives it as each cell's delegate.
    auto tray = std::make_shared<Tray>();
    int inserts = 0;
    tray->strip = std::make_unique<PickStrip>(driver.window(), 443, "插入", [&] { ++inserts; });
    tray->strip->setCount(0);
    // Hidden, the strip hides its button but keeps the count label showing.
    tray->strip->setShown(false);
    EXPECT_EQ(tray->strip->label()->text(), "当前选中0张(最多8张)");
    EXPECT_TRUE(tray->strip->button()->isHidden());
    EXPECT_FALSE(tray->strip->label()->isHidden());

    for (int i = 0; i < 3; ++i) {
        tray->photos->push_back(pipelinetest::photo(30 + i, 20));
        tray->strip->addCell(size_t(i), tray->photos->back(), tray->photos, tray);
    }
    tray->strip->setCount(3);
    tray->strip->setShown(true);
    EXPECT_EQ(tray->strip->scrollView()->frame(), kit::Rect(0, 483, 320, 95));
    ASSERT_TRUE(driver.tapText("插入"));
    EXPECT_EQ(inserts, 1);

    auto thumbs = tray->strip->thumbnails();
    ASSERT_EQ(thumbs.size(), 3u);
    ASSERT_TRUE(driver.tap(thumbs[1]));
    EXPECT_EQ(tray->deleted, std::vector<int>{1});
    EXPECT_EQ(tray->strip->label()->text(), "当前选中2张(最多8张)");
    thumbs = tray->strip->thumbnails();
    ASSERT_EQ(thumbs.size(), 2u);
    // The former third cell slides into place 1, one kCellStep from the left, and shows the photo
    // now at place 1.
    EXPECT_EQ(thumbs[1]->superview()->frame().x(), PickStrip::kCellStep);
    EXPECT_EQ(thumbs[1]->getImg(), (*tray->photos)[1]);

    // Destroying the strip must take its button out of the window.
    tray->strip.reset();  // the views leave the window
    EXPECT_EQ(driver.findByText("插入"), nullptr);
}

}  // namespace
