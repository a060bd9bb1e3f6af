/*
 * Drives the album picker screen through a screen driver in a temporary home. Photos are saved
 * into the shared album, the picker is pushed onto a fresh navigation stack, and picks are made
 * through its embedded picker's pickPhotoAtIndex. In collage mode each pick adds a cell to the
 * strip, the count label follows the picks up to eight, and the start button pushes the collage
 * screen with resized photos; in single mode a pick goes straight to the crop screen. Views are
 * found by text, tag and accessibility label, and alerts are read from the driver. The last test
 * checks a strip thumbnail alone, with a delegate that records deletion indices.
 */
#include <gtest/gtest.h>

#include "Classes/CameraNew/MyImagePickerViewController.h"
#include "Classes/CameraNew/PickerImageController.h"
#include "Classes/CameraNew/PintuViewController.h"
#include "Classes/beauty_view/picker_imageClass.h"
#include "kit/foundation/Settings.h"
#include "kit/media/PhotoAlbum.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

using Picker = MyImagePickerViewController;

// Encodes a w by h RGBA image whose every byte is 120 as PNG data; size_t(w) makes the buffer
// length size_t arithmetic, e.g. 1000 x 500 x 4 = 2,000,000 bytes.
std::string png(int w, int h) {
    return *kit::Image::createRGBA(w, h, std::vector<uint8_t>(size_t(w) * h * 4, 120))->pngData();
}

class AlbumPicker : public ::testing::Test {
protected:
    // Each size becomes one photo in the shared album; an ASSERT inside a void helper only returns
    // from the helper, so the calling test goes on after a failed save.
    void addPhotos(const std::vector<std::pair<int, int>>& sizes) {
        for (auto [w, h] : sizes) ASSERT_TRUE(kit::PhotoAlbum::shared().saveImageData(png(w, h)));
    }
    // Replaces root and nav on every call, so a loop over modes starts from a new stack; the push
    // is unanimated and one pump lets the picker present its embedded picker before the tests look
    // at it.
    std::shared_ptr<Picker> open(bool collage) {
        root = std::make_shared<kit::ViewController>();
        nav = driver.showInNavigation(root);
        auto picker = std::make_shared<Picker>("MyImagePickerViewController");
        picker->set_is_come_from_cover_pin(collage);
        nav->pushViewController(picker, false);
        driver.pump();
        return picker;
    }
    // The strip's cells in the row, in order.
    std::vector<kit::View*> cells() {
        std::vector<kit::View*> out;
        // Keeps every view the driver finds that carries kCellTag; the deletion test relies on
        // this order running left to right.
        for (auto* v : driver.findAll<kit::View>())
            if (v->tag() == Picker::kCellTag) out.push_back(v);
        return out;
    }
    // Returns an empty string when no label containing 当前选中 is shown, e.g. after the strip is
    // gone; a match is assumed to be a Label.
    std::string countText() {
        auto* label = driver.findByTextContaining("当前选中");
        return label ? static_cast<kit::Label*>(label)->text() : "";
    }

    // Declared before driver, so it is constructed first and destroyed last.
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<kit::ViewController> root;
    std::shared_ptr<kit::NavigationController> nav;
};

}  // namespace

TEST_F(AlbumPicker, CollageStripSitsAboveTheBottomOfEitherScreen) {
    addPhotos({{8, 6}});
    // "3.5" puts the strip top at 355 and "4" at 443; each value is checked against stripTop
    // before the picker opens.
    for (auto [tall, top] : {std::pair{false, 355.0}, std::pair{true, 443.0}}) {
        SCOPED_TRACE(top);
        kit::Settings::shared().set("screen", tall ? "4" : "3.5");
        EXPECT_EQ(Picker::stripTop(), top);
        auto picker = open(true);
        ASSERT_NE(picker->picker(), nullptr);
        // Before any pick only the count shows.
        EXPECT_EQ(driver.findByText("开始拼图"), nullptr);
        EXPECT_EQ(countText(), "当前选中0张(最多8张)");
        ASSERT_TRUE(picker->picker()->pickPhotoAtIndex(0));
        auto* title = driver.findByText("开始拼图");
        ASSERT_NE(title, nullptr);
        // The text may be found on the button itself or on a label inside it; in the second case
        // its parent is the button.
        auto* start = dynamic_cast<kit::Button*>(title) ? title : title->parent();
        // The start button sits 5 points below the strip top at x 240, so on the "3.5" screen its
        // frame is (240, 360, 70, 30).
        EXPECT_EQ(start->frame(), kit::Rect(240, top + 5, 70, 30));
        EXPECT_EQ(picker->picker()->view()->frame(), kit::Rect(0, 0, 320, top));
        ASSERT_EQ(cells().size(), 1u);
        EXPECT_EQ(cells()[0]->frame(), kit::Rect(0, 0, 70, 70));
    }
}

TEST_F(AlbumPicker, ANinthPickIsRefusedAndANeighbourDeletionShiftsTheRest) {
    addPhotos({{4, 4}});
    auto picker = open(true);
    // The same album photo is picked nine times; the ninth call still returns true but raises the
    // kTooManyText alert instead of adding a cell.
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(picker->picker()->pickPhotoAtIndex(0));
    ASSERT_NE(driver.alert(), nullptr);
    EXPECT_EQ(driver.alert()->message(), Picker::kTooManyText);
    EXPECT_TRUE(driver.pressAlertButton("确定"));
    EXPECT_EQ(cells().size(), 8u);
    EXPECT_EQ(picker->getImageArray()->size(), 8u);

    // Delete the second: the third and later move left by one cell.
    auto photos = *picker->getImageArray();
    // Tapping the thumbnail inside the second cell deletes that cell.
    ASSERT_TRUE(driver.tap(cells()[1]->viewWithTag(Picker::kThumbTag)));
    driver.pump();
    auto after = cells();
    ASSERT_EQ(after.size(), 7u);
    // Cells are 70 wide and 80 apart, so after the deletion cell i sits at x = 80 * i, e.g. the
    // former third cell moves to 80.
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i]->frame().x(), 80.0 * double(i));
    EXPECT_EQ(countText(), "当前选中7张(最多8张)");
    EXPECT_EQ((*picker->getImageArray())[1], photos[2]);
    EXPECT_EQ(picker->getImageArray()->size(), 7u);
}

TEST_F(AlbumPicker, CollageStartsWithResizedPhotosAndComesBackWithThem) {
    // 1000 x 500 and 300 x 600 come out as 640 x 320 and 320 x 640: the long side becomes 640 with
    // the ratio kept.
    addPhotos({{1000, 500}, {300, 600}});
    auto picker = open(true);
    ASSERT_TRUE(picker->picker()->pickPhotoAtIndex(0));
    // One pick is too few: start shows kTooFewText and the picker stays on top.
    ASSERT_TRUE(driver.tapText("开始拼图"));
    ASSERT_NE(driver.alert(), nullptr);
    EXPECT_EQ(driver.alert()->message(), Picker::kTooFewText);
    driver.pressAlertButton("确定");

    ASSERT_TRUE(picker->picker()->pickPhotoAtIndex(1));
    ASSERT_TRUE(driver.tapText("开始拼图"));
    // The collage screen may arrive after some pumps, so the test waits for it instead of checking
    // at once.
    ASSERT_TRUE(driver.pumpUntil([&] { return std::dynamic_pointer_cast<PintuViewController>(nav->topViewController()) != nullptr; }));
    auto collage = std::static_pointer_cast<PintuViewController>(nav->topViewController());
    // The collage holds the very array the picker built, not a copy of it.
    EXPECT_EQ(collage->getImageArray(), picker->getImageArray());
    const auto& photos = *collage->getImageArray();
    ASSERT_EQ(photos.size(), 2u);
    EXPECT_EQ(photos[0]->size(), kit::Size(640, 320));
    EXPECT_EQ(photos[1]->size(), kit::Size(320, 640));
    EXPECT_EQ(picker->presentedViewController(), nullptr);
    EXPECT_TRUE(cells().empty());

    // Cancel: the picker and the strip return with the same (resized) photos.
    driver.pump();
    kit::View* cancel = nullptr;
    // The visitor returns whether to keep walking, so the walk stops at the first view labelled
    // senior_delete.png.
    kit::walkViews(collage->view().get(), [&](kit::View* v) {
        if (v->accessibilityLabel() == "senior_delete.png") cancel = v;
        return !cancel;
    });
    ASSERT_TRUE(driver.tap(cancel));
    driver.pump();
    EXPECT_EQ(nav->topViewController(), picker);
    EXPECT_NE(picker->presentedViewController(), nullptr);
    ASSERT_EQ(cells().size(), 2u);
    EXPECT_EQ(countText(), "当前选中2张(最多8张)");
    // The thumbnail in the second cell holds the same resized image object the collage had.
    auto* tile = dynamic_cast<picker_imageClass*>(cells()[1]->viewWithTag(Picker::kThumbTag));
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->getImg(), photos[1]);
}

TEST_F(AlbumPicker, SingleModeHandsAnUprightPhotoToTheCropStepAndCancelReturns) {
    addPhotos({{6, 4}});
    kit::Settings::shared().set(kit::Settings::kScreen, "3.5");
    auto picker = open(false);
    ASSERT_TRUE(picker->picker()->pickPhotoAtIndex(0));
    driver.pump();
    auto crop = std::dynamic_pointer_cast<PickerImageController>(nav->topViewController());
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ(crop->nibName(), "PickerImageView");
    ASSERT_NE(crop->getSourceImage(), nullptr);
    // The crop step receives the photo with an upright orientation.
    EXPECT_EQ(crop->getSourceImage()->orientation(), kit::ImageOrientation::Up);
    EXPECT_EQ(picker->presentedViewController(), nullptr);

    ASSERT_TRUE(driver.tap(crop->cancelButton()));
    driver.pump();
    EXPECT_EQ(nav->topViewController(), picker);
    EXPECT_NE(picker->presentedViewController(), nullptr);
}

// A pick is made in collage mode so that a non-empty strip must also go away when 取消 is tapped.
TEST_F(AlbumPicker, CancelLeavesThePickerInEitherMode) {
    addPhotos({{4, 4}});
    for (bool collage : {false, true}) {
        SCOPED_TRACE(collage);
        auto picker = open(collage);
        if (collage) picker->picker()->pickPhotoAtIndex(0);
        ASSERT_TRUE(driver.tapText("取消"));
        driver.pump();
        EXPECT_EQ(nav->topViewController(), root);
        EXPECT_EQ(picker->presentedViewController(), nullptr);
        EXPECT_TRUE(cells().empty());
    }
}

TEST_F(AlbumPicker, WithoutAPhotoLibraryNothingIsPresented) {
    // With the photo library setting off, opening presents no picker at all.
    kit::Settings::shared().set(kit::ImagePickerController::kPhotoLibrarySetting, "false");
    auto picker = open(true);
    EXPECT_EQ(picker->picker(), nullptr);
    EXPECT_EQ(picker->presentedViewController(), nullptr);
    EXPECT_TRUE(cells().empty());
    // Set back to true so later tests find a library.
    kit::Settings::shared().set(kit::ImagePickerController::kPhotoLibrarySetting, "true");
}

namespace {
struct DeleteRecorder : picker_imageClassDelegate {
    std::vector<int> indices;
    // Copies the index it is given, in call order.
    void deleteImageWithTag(int& index) override { indices.push_back(index); }
};
}  // namespace

TEST(PickStripThumbnail, ReportsThePhotosPlaceThenLeavesWithItsCell) {
    // Each call makes a new 1 x 1 image, so the pictures are equal in pixels but distinct objects.
    auto photo = [] { return kit::Image::createRGBA(1, 1, {1, 2, 3, 255}); };
    struct Case {
        const char* name;
        int hashTag;       // -1: none
        bool replaced;     // the list holds an equal but different picture
        int expected;
    };
    // own is the list's third object: it reports index 2; when the list slot was replaced it is
    // not found and 4, the list size, is reported; a hash tag of 5 is reported as given.
    const Case cases[] = {
        {"third of four", -1, false, 2},
        {"replaced in the list", -1, true, 4},
        {"fixed index", 5, false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = std::make_shared<PickedPhotoList>(PickedPhotoList{photo(), photo(), photo(), photo()});
        auto delegate = std::make_shared<DeleteRecorder>();
        auto row = kit::View::make();
        auto cell = kit::View::make();
        row->addSubview(cell);
        // Taken before any replacement, so own may no longer be in the list.
        auto own = (*list)[2];
        if (c.replaced) (*list)[2] = photo();
        auto tile = kit::View::make<picker_imageClass>(kit::Rect(10, 10, 64, 64), list, own, cell, delegate);
        cell->addSubview(tile);
        if (c.hashTag != -1) tile->setHashTag(c.hashTag);
        EXPECT_EQ(tile->layer().borderWidth, 2);
        // One touch reports the index to the delegate and removes the tile from its cell and the
        // cell from the row.
        tile->touchesBegan({}, kit::Event{});
        EXPECT_EQ(delegate->indices, std::vector<int>{c.expected});
        EXPECT_EQ(tile->parent(), nullptr);
        EXPECT_EQ(cell->parent(), nullptr);
    }
}
