// Overlays, view captures, turns, codes and path utilities of the pipeline.
#include <sys/xattr.h>

#include "kit/foundation/Clock.h"
#include "kit/ui/Controls.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"
#include "tests/camera/PipelineFixtures.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace pipelinetest;
using picturetest::at;

// Adds nothing to PipelineTest, so each test starts with the random source reset, the index and
// gif counters set up, and the material folder created.
class PipelineUtilities : public PipelineTest {};

TEST_F(PipelineUtilities, TurnsOfAThreeByTwoPicture) {
    // Pixel (x, y) has red 10 * (x + 1) and green 10 * (y + 1).
    const kit::ImagePtr p = picturetest::painted(3, 2, [](int x, int y) { return Rgba{10 * (x + 1), 10 * (y + 1), 0, 255}; });
    // Each result row by row as (x, y) of the source.
    using Grid = std::vector<std::vector<std::pair<int, int>>>;
    // Types 1 to 4 keep the 3x2 shape (1 swaps the rows, 2 is a half turn, 3 mirrors the columns,
    // 4 leaves the picture as it is). Types 5 to 8 give a 2x3 result. For example, type 7 puts
    // source (0, 1) at result (0, 0) and source (0, 0) at result (1, 0).
    const std::vector<std::pair<int, Grid>> cases = {
        {1, {{{0, 1}, {1, 1}, {2, 1}}, {{0, 0}, {1, 0}, {2, 0}}}},
        {2, {{{2, 1}, {1, 1}, {0, 1}}, {{2, 0}, {1, 0}, {0, 0}}}},
        {3, {{{2, 0}, {1, 0}, {0, 0}}, {{2, 1}, {1, 1}, {0, 1}}}},
        {4, {{{0, 0}, {1, 0}, {2, 0}}, {{0, 1}, {1, 1}, {2, 1}}}},
        {5, {{{2, 0}, {2, 1}}, {{1, 0}, {1, 1}}, {{0, 0}, {0, 1}}}},
        {6, {{{2, 1}, {2, 0}}, {{1, 1}, {1, 0}}, {{0, 1}, {0, 0}}}},
        {7, {{{0, 1}, {0, 0}}, {{1, 1}, {1, 0}}, {{2, 1}, {2, 0}}}},
        {8, {{{0, 0}, {0, 1}}, {{1, 0}, {1, 1}}, {{2, 0}, {2, 1}}}},
    };
    // Each pixel is checked through the colour rule above, so a mismatch shows which source
    // coordinate landed in the wrong place.
    for (const auto& [type, grid] : cases) {
        SCOPED_TRACE(type);
        const kit::ImagePtr out = dealImagePart::rotateImage(p, type);
        ASSERT_TRUE(out);
        ASSERT_EQ(out->pixelHeight(), int(grid.size()));
        ASSERT_EQ(out->pixelWidth(), int(grid[0].size()));
        for (size_t y = 0; y < grid.size(); ++y)
            for (size_t x = 0; x < grid[y].size(); ++x)
                EXPECT_EQ(at(out, int(x), int(y)), (Rgba{10 * (grid[y][x].first + 1), 10 * (grid[y][x].second + 1), 0, 255}));
    }
    // Types outside 1 to 8, including zero and negatives, return a null picture instead of falling
    // back to the unturned one.
    for (int bad : {0, 9, -1}) EXPECT_FALSE(dealImagePart::rotateImage(p, bad)) << bad;
    // A picture labelled left or right is mirrored about its width before the turn.
    const kit::ImagePtr mirrored =
        picturetest::painted(3, 2, [](int x, int y) { return Rgba{10 * (3 - x), 10 * (y + 1), 0, 255}; });
    // mirrored gives column 0 the red of source column 2. So a Left or Right label reverses the
    // columns before each of the eight turns, and the result must equal turning the already
    // mirrored picture.
    for (auto label : {kit::ImageOrientation::Left, kit::ImageOrientation::Right})
        for (int type = 1; type <= 8; ++type)
            EXPECT_TRUE(sameBytes(dealImagePart::rotateImage(p->withScaleAndOrientation(1, label), type),
                                  dealImagePart::rotateImage(mirrored, type)))
                << int(label) << " type " << type;
    // Orientation applied: a picture labelled right turns upright.
    const kit::ImagePtr labelled = p->withScaleAndOrientation(1, kit::ImageOrientation::Right);
    // With no type, the picture's own orientation label chooses the turn. Right gives the same
    // bytes as type 7, so the 3x2 source comes out 2 wide and is relabelled Up.
    const kit::ImagePtr upright = dealImagePart::rotateImage(labelled);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->orientation(), kit::ImageOrientation::Up);
    EXPECT_EQ(upright->pixelWidth(), 2);
    EXPECT_TRUE(sameBytes(upright, dealImagePart::rotateImage(p, 7)));
    // An orientation value outside the enumeration gives a null picture.
    EXPECT_FALSE(dealImagePart::rotateImage(p->withScaleAndOrientation(1, kit::ImageOrientation(9))));
}

TEST_F(PipelineUtilities, OverlayBoxesAndDismissal) {
    razoz::test::ScreenDriver driver;
    driver.show(std::make_shared<kit::ViewController>());
    // The default overlay attaches to the window of the shown controller, and its tagged box is
    // 100x100 at (110, 150).
    auto standard = dealImagePart::showProgressView();
    ASSERT_TRUE(standard);
    EXPECT_EQ(standard->superview().get(), static_cast<kit::View*>(driver.windowPtr().get()));
    kit::View* box = standard->viewWithTag(dealImagePart::kProgressBoxTag);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->frame(), kit::Rect(110, 150, 100, 100));
    EXPECT_TRUE(driver.findByText(dealImagePart::kProgressText));

    struct Case {
        std::string text;
        kit::Rect box, spinner, label;
    };
    // With empty text the box shrinks to 87 and the spinner to 37. In both rows the spinner is
    // centred across the box, (87 - 37) / 2 = 25 and (100 - 40) / 2 = 30, and the label spans the
    // full box width below it.
    const Case cases[] = {
        {"", {116.5, 150, 87, 87}, {25, 21, 37, 37}, {0, 57, 87, 20}},
        {"提交中...", {110, 150, 100, 100}, {30, 27.5, 40, 40}, {0, 70, 100, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto overlay = dealImagePart::showProgressViewWithText(c.text);
        kit::View* b = overlay->viewWithTag(dealImagePart::kProgressBoxTag);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->frame(), c.box);
        // The box holds exactly the spinner and then the label; the index checks below rely on
        // that order.
        ASSERT_EQ(b->subviews().size(), 2u);
        EXPECT_EQ(b->subviews()[0]->frame(), c.spinner);
        EXPECT_EQ(b->subviews()[1]->frame(), c.label);
        EXPECT_EQ(dynamic_cast<kit::Label*>(b->subviews()[1].get())->text(), c.text);
        // Each overlay is dismissed before the next case is shown.
        dealImagePart::dismissProgressionAlter(overlay);
    }

    auto host = std::make_shared<kit::View>(kit::Rect(0, 0, 320, 480));
    // Showing from a given view attaches the overlay to that view instead of the window, and it
    // builds an 87-wide box with only the spinner.
    auto plain = dealImagePart::showProgressViewFromView(host.get());
    EXPECT_EQ(plain->superview().get(), host.get());
    ASSERT_EQ(plain->subviews().size(), 1u);
    EXPECT_EQ(plain->subviews()[0]->frame(), kit::Rect(116.5, 161.5, 87, 87));
    EXPECT_EQ(plain->subviews()[0]->subviews().size(), 1u);  // the spinner, no label

    // A second dismissal of the same field does nothing.
    dealImagePart::dismissProgressionAlter(standard);
    // Dismissal takes the handle by reference and resets it, so the second call below receives an
    // empty handle and changes nothing.
    EXPECT_FALSE(standard);
    EXPECT_FALSE(driver.findByText(dealImagePart::kProgressText));
    dealImagePart::dismissProgressionAlter(standard);
    // After dismissal no overlay is left for getAlertView to return.
    EXPECT_FALSE(dealImagePart::getAlertView());
}

TEST_F(PipelineUtilities, ViewCaptures) {
    struct Case {
        double w, h;
        int pw, ph;
    };
    // The longer side is scaled to 640 and the other side follows and is truncated. For example,
    // 320x240 gives 640x480, and 100x300 gives 100 * 640 / 300 = 213.3, so 213x640.
    for (const Case& c : {Case{320, 240, 640, 480}, Case{310, 310, 640, 640}, Case{100, 300, 213, 640}}) {
        auto view = std::make_shared<kit::View>(kit::Rect(0, 0, c.w, c.h));
        view->setBackgroundColor(kit::Color::red());
        const kit::ImagePtr big = dealImagePart::getImageFromView_640(view.get());
        ASSERT_TRUE(big);
        EXPECT_EQ(big->pixelWidth(), c.pw);
        EXPECT_EQ(big->pixelHeight(), c.ph);
        EXPECT_EQ(at(big, 5, 5)[3], 0);  // the background was cleared first
    }
    auto view = std::make_shared<kit::View>(kit::Rect(5, 5, 31, 20));
    auto tile = std::make_shared<kit::ImageView>(kit::Rect(0, 0, 31, 20));
    tile->setImage(picturetest::solid(2, 2, {0, 0, 255, 255}));
    view->addSubview(tile);
    // The plain capture uses one pixel per point here, so a 31-wide view gives 31 pixels. The 2x2
    // tile is stretched to fill the image view, so the middle pixel is the tile's blue.
    const kit::ImagePtr shot = dealImagePart::getImageFromView(view.get());
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->pixelWidth(), 31);
    EXPECT_EQ(at(shot, 15, 10), (Rgba{0, 0, 255, 255}));
    const kit::ImagePtr source = dealImagePart::getSourceView(view.get());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->pixelWidth(), 64);
    // A null view, or a view of zero size for the 640 capture, gives no picture.
    EXPECT_FALSE(dealImagePart::getImageFromView(nullptr));
    EXPECT_FALSE(dealImagePart::getImageFromView_640(std::make_shared<kit::View>().get()));
}

TEST_F(PipelineUtilities, CodesAndTexts) {
    // The leading decimal digits are read and written as two lowercase hex digits of the low byte.
    // So 300 (0x12c) gives 2c, 256 gives 00, 12ab reads 12 and gives 0c, and text with no digits
    // gives 00. Both -1 and 99999999999, whose hex form ends in ff, give ff.
    const std::pair<const char*, const char*> hex[] = {{"0", "00"},   {"255", "ff"}, {"256", "00"}, {"171", "ab"},
                                                       {"5", "05"},   {"300", "2c"}, {"x", "00"},   {"12ab", "0c"},
                                                       {"-1", "ff"}, {"99999999999", "ff"}};
    for (auto [in, out] : hex) EXPECT_EQ(dealImagePart::getFFfromStr(in), out) << in;
    EXPECT_EQ(dealImagePart::getFFfromInt(171), "ab");
    // Negative integers also give their low byte: -2 becomes fe.
    EXPECT_EQ(dealImagePart::getFFfromInt(-2), "fe");

    // Only the first run of digits is returned; ab12c34 stops at the c.
    EXPECT_EQ(dealImagePart::getNumberFromString("ab12c34"), "12");
    EXPECT_EQ(dealImagePart::getNumberFromString("none"), "");
    const std::string longRun(150, '7');
    // A run of 150 digits comes back whole, and the later 9 is ignored.
    EXPECT_EQ(dealImagePart::getNumberFromString("x" + longRun + "y9"), longRun);

    // The manual clock fixes the time the date script reads. The script is year, month, day, hour,
    // minute and second with no separators.
    kit::ManualClock clock(kit::Clock::fromSeconds(1362139200.0 + 3723));  // 2013-03-01 13:02:03 UTC
    EXPECT_EQ(dealImagePart::getPrefixDateScript(), "20130301130203");
    // The gif code asks the random source with an upper value of 10000. It appends the answer
    // unpadded, 42 rather than 0042, after MI and the date script.
    dealImagePart::setRandomSource([](int upper) {
        EXPECT_EQ(upper, 10000);
        return 42;
    });
    EXPECT_EQ(dealImagePart::getGifRandomPrefixCode(), "MI2013030113020342");
}

TEST_F(PipelineUtilities, PathUtilities) {
    using Opt = std::optional<std::string>;
    // getFileNameFromOneCD keeps the text from the first slash, but only when a second slash
    // follows. getFileNameFromTwoCD keeps the text from the second slash.
    EXPECT_EQ(dealImagePart::getFileNameFromOneCD("a/b/c.jpg"), Opt("/b/c.jpg"));
    EXPECT_EQ(dealImagePart::getFileNameFromOneCD("/b/c.jpg"), Opt("/b/c.jpg"));
    EXPECT_EQ(dealImagePart::getFileNameFromOneCD("b/c.jpg"), std::nullopt);
    EXPECT_EQ(dealImagePart::getFileNameFromOneCD("c.jpg"), std::nullopt);
    EXPECT_EQ(dealImagePart::getFileNameFromTwoCD("a/b/c.jpg"), Opt("/c.jpg"));
    EXPECT_EQ(dealImagePart::getFileNameFromTwoCD("c.jpg"), std::nullopt);
    // The separator form keeps the text from the first separator and needs at least two
    // separators; a_b gives nothing.
    EXPECT_EQ(dealImagePart::getSeperateNameFromFileNameByTwo("a_b_c", '_'), Opt("_b_c"));
    EXPECT_EQ(dealImagePart::getSeperateNameFromFileNameByTwo("a_b", '_'), std::nullopt);
    std::vector<int> empty, one{1};
    // A null pointer counts as empty, as does a vector with no elements.
    EXPECT_TRUE(dealImagePart::isEmptyArray<int>(nullptr));
    EXPECT_TRUE(dealImagePart::isEmptyArray(&empty));
    EXPECT_FALSE(dealImagePart::isEmptyArray(&one));
}

TEST_F(PipelineUtilities, BackupMark) {
    const std::string folder = dealImagePart::materialFolder();
    // Given a file URL, the call marks the plain folder path. The attribute is read back only when
    // the call reports success, and then it holds the single byte 1.
    if (dealImagePart::do_not_backup_to_icloud("file://" + folder)) {
        char value = 0;
        ASSERT_EQ(::getxattr(folder.c_str(), dealImagePart::kBackupAttribute, &value, 1), 1);
        EXPECT_EQ(value, 1);
    }
    // A refusal is a value, not a failure of the caller.
    EXPECT_FALSE(dealImagePart::do_not_backup_to_icloud(folder + "/missing"));
}
