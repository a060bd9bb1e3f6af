/*
 * Drives the post-style screen and the album guide overlay through a ScreenDriver. PostStyle
 * pushes SendBlogStyleViewController over a blank Page and taps its table rows, checking which
 * controller ends up on top, the one-time promotion picture, the share picture name and the
 * recorded events. The AlbumGuide tests open each guide type and record the delegate calls each
 * tap produces. They also check that every label on the taste card fits on the card, in a colour
 * whose contrast with the card is at least 4.5.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Classes/CameraNew/MyImagePickerViewController.h"
#include "Classes/CameraNew/camera_newViewController.h"
#include "Classes/posting/AlbumGuideViewController.h"
#include "Classes/posting/SendBlogStyleViewController.h"
#include "Classes/posting/model/ZorazShared.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextMeasure.h"
#include "tests/posting/PostingFixtures.h"
#include "tests/support/TempHome.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace posting_test;

namespace {

// A bare root page, so the screen under test has something to pop back to.
struct Page : kit::ViewController {};

class PostStyle : public ::testing::Test {
protected:
    void SetUp() override {
        nav = driver.showInNavigation(std::make_shared<Page>());
        screen = std::make_shared<SendBlogStyleViewController>();
        nav->pushViewController(screen, false);
        driver.pump();
    }
    // Lays out first so the row's cell exists, then taps it and pumps so any push has finished
    // before the caller checks the top controller.
    void tapRow(int row) {
        driver.layout();
        auto cell = screen->tableView()->cellForRowAtIndexPath({0, row});
        ASSERT_TRUE(cell);
        ASSERT_TRUE(driver.tap(cell.get()));
        driver.pump();
    }
    // Null when the top controller is not a T, so a truth check on the result also checks the
    // type.
    template <typename T>
    std::shared_ptr<T> top() {
        return std::dynamic_pointer_cast<T>(nav->topViewController());
    }

    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    std::shared_ptr<kit::NavigationController> nav;
    std::shared_ptr<SendBlogStyleViewController> screen;
};

// Turns each delegate call into a string, so one vector comparison checks the order and arguments
// of every call.
struct Answers : AlbumGuideDelegate {
    std::vector<std::string> heard;
    void removeGuideLayer(AlbumGuideViewController*) override { heard.push_back("closed"); }
    void removeGuideLayerFaceType(AlbumGuideViewController*, int f) override { heard.push_back("face " + std::to_string(f)); }
    void removeGuideLayerDish(AlbumGuideViewController*, const std::string& d, const std::string& p) override {
        heard.push_back("dish [" + d + "] [" + p + "]");
    }
    void blogCancelSending() override { heard.push_back("cancel"); }
};

}  // namespace

TEST_F(PostStyle, TitleOnTheBarAndTheBackItemPops) {
    auto* title = dynamic_cast<kit::Label*>(screen->navigationItem().titleView().get());
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), SendBlogStyleViewController::kTitle);
    auto back = screen->navigationItem().leftBarButtonItem();
    ASSERT_TRUE(back && back->customView());
    ASSERT_TRUE(driver.tap(back->customView().get()));
    EXPECT_TRUE(driver.pumpUntil([&] { return nav->topViewController() != screen; }));
}

TEST_F(PostStyle, PromotionPictureOnlyOnTheFirstCameraTap) {
    // The first camera tap shows the promotion picture instead of the camera.
    tapRow(0);
    EXPECT_EQ(top<SendBlogStyleViewController>(), screen);
    ASSERT_TRUE(screen->promotion());
    ASSERT_TRUE(driver.tap(screen->promotion()));
    driver.pump();
    EXPECT_TRUE(top<camera_newViewController>());
    EXPECT_FALSE(screen->promotion());
    // The stored flag keeps the promotion from showing again, as the second tap below checks.
    EXPECT_TRUE(kit::UserDefaults::standard().boolForKey(SendBlogStyleViewController::kPromotionKey));

    // The camera leaves by its own cancel button, which closes its capture controller too.
    ASSERT_TRUE(driver.tapTag(camera_newViewController::kCancelTag));
    driver.pump();
    ASSERT_EQ(top<SendBlogStyleViewController>(), screen);
    tapRow(0);
    EXPECT_FALSE(screen->promotion());
    EXPECT_TRUE(top<camera_newViewController>());
}

TEST_F(PostStyle, AlbumRowsAndTheMissingCamera) {
    // With the camera setting at "0", the camera row opens the album picker with no promotion; the
    // setting is put back to "1" at the end.
    kit::Settings::shared().set(SendBlogStyleViewController::kCameraSetting, "0");
    tapRow(0);
    auto picker = top<MyImagePickerViewController>();
    ASSERT_TRUE(picker);
    EXPECT_FALSE(screen->promotion());
    EXPECT_EQ(events(), std::vector<int>{109003});
    kit::Settings::shared().set(SendBlogStyleViewController::kCameraSetting, "1");
}

TEST_F(PostStyle, CollageRowRewritesTheSharePictureCode) {
    ZorazShared::sharedData().setSharePicName("FI1");
    tapRow(1);
    EXPECT_TRUE(top<MyImagePickerViewController>());
    // The collage row overwrites the earlier "FI1" with the collage share picture name.
    EXPECT_EQ(ZorazShared::sharedData().sharePicName, SendBlogStyleViewController::kCollageSharePicName);
    EXPECT_EQ(events(), std::vector<int>{109004});
}

TEST(AlbumGuide, EachTypeAnswersItsDelegate) {
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    auto answers = std::make_shared<Answers>();
    driver.show(std::make_shared<Page>());
    // Each guide is added to the window and removed after use, so only one is on screen when the
    // driver taps by text.
    auto open = [&](int type) {
        auto guide = AlbumGuideViewController::initWithGuideType(type, answers);
        driver.window().addSubview(guide->view());
        driver.pump();
        return guide;
    };
    // Taste: a verdict row, or a tap outside the card.
    auto face = open(AlbumGuideViewController::kFace);
    ASSERT_TRUE(driver.tapText("令人失望"));
    face->view()->removeFromSuperview();
    face = open(AlbumGuideViewController::kFace);
    // A tap at (20, 20), outside the card, closes the guide without a verdict.
    driver.tapAt({20, 20});
    face->view()->removeFromSuperview();
    // Dish: return moves to the price; confirming sends both texts, even empty ones.
    auto dish = open(AlbumGuideViewController::kDish);
    ASSERT_TRUE(driver.type("宫保鸡丁"));
    // Return moves input to the price field, so the second typed text lands there.
    ASSERT_TRUE(driver.pressReturn());
    ASSERT_TRUE(driver.type("38"));
    ASSERT_TRUE(driver.tapText("确    认"));
    dish->view()->removeFromSuperview();
    dish = open(AlbumGuideViewController::kDish);
    // Confirming with both fields empty still reports two empty strings.
    ASSERT_TRUE(driver.tapText("确    认"));
    dish->view()->removeFromSuperview();
    auto sending = open(AlbumGuideViewController::kSending);
    ASSERT_TRUE(driver.tapText("取 消"));
    // Each action gives exactly one call, in the order the actions were done.
    EXPECT_EQ(answers->heard, (std::vector<std::string>{"face 2", "closed", "dish [宫保鸡丁] [38]", "dish [] []", "cancel"}));
}

namespace {

// Relative luminance of an sRGB colour, channels 0..1.
double luminance(double r, double g, double b) {
    // Undoes the sRGB curve for each channel, because the weights apply to linear values.
    auto lin = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

// The lighter luminance plus 0.05 over the darker plus 0.05; white on black gives 1.05 / 0.05 =
// 21.
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// The mean luminance of an opaque picture's pixels.
double meanLuminance(const kit::Image& image) {
    // Premultiplied bytes equal the plain colour only for opaque pixels, hence the opaque
    // requirement.
    const auto px = image.rgbaPremultipliedBytes();
    double r = 0, g = 0, b = 0;
    const size_t n = px.size() / 4;
    for (size_t i = 0; i < n; ++i) {
        r += px[4 * i];
        g += px[4 * i + 1];
        b += px[4 * i + 2];
    }
    // Averages each channel first and takes the luminance of that mean colour; an image with no
    // pixels counts as white, 1.
    return n ? luminance(r / n / 255, g / n / 255, b / n / 255) : 1;
}

}  // namespace

TEST(AlbumGuide, TheTasteCardShowsEveryAnswerWholeInAColourThatReadsOnIt) {
    razoz::test::TempHome home;
    razoz::test::ScreenDriver driver;
    driver.show(std::make_shared<Page>());
    auto guide = AlbumGuideViewController::initWithGuideType(AlbumGuideViewController::kFace, std::make_shared<Answers>());
    driver.window().addSubview(guide->view());
    driver.pump();
    driver.layout();
    std::vector<std::string> texts(std::begin(AlbumGuideViewController::kFaceTexts),
                                   std::end(AlbumGuideViewController::kFaceTexts));
    texts.push_back("您觉得吃得如何？");
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        auto* label = dynamic_cast<kit::Label*>(driver.findByText(text));
        ASSERT_NE(label, nullptr);
        const kit::Font font = label->fittedFont();
        const kit::Rect b = label->bounds();
        // A single-line label must fit its width without wrapping, so no text is truncated.
        if (label->numberOfLines() == 1) {
            EXPECT_LE(kit::textSize(text, font).width, b.width()) << "nothing is cut";
        }
        // Wrapped to the label's width, the text must fit its height; a multi-line label must also
        // not need more lines than it allows, with 0.5 point of slack.
        const kit::Size wrapped = kit::textSize(text, font, b.width());
        EXPECT_LE(wrapped.height, b.height()) << "every line shows";
        if (label->numberOfLines() > 1) {
            EXPECT_LE(wrapped.height, label->numberOfLines() * font.lineHeight() + 0.5);
        }
        // The whole label lies on the card.
        kit::ImageView* card = nullptr;
        // Walks up the parents to the nearest ImageView, which is taken as the card.
        for (kit::View* v = label->parent(); v && !card; v = v->parent()) card = dynamic_cast<kit::ImageView*>(v);
        ASSERT_NE(card, nullptr);
        ASSERT_NE(card->image(), nullptr);
        // The label's bounds in card coordinates must lie within the card's width.
        const kit::Rect onCard = label->convertRectTo(label->bounds(), card);
        EXPECT_GE(onCard.x(), 0);
        EXPECT_LE(onCard.maxX(), card->bounds().width());
        const kit::Color c = label->currentTextColor();
        // The text colour is compared with the card's mean luminance, not pixel by pixel.
        EXPECT_GE(contrast(luminance(c.r, c.g, c.b), meanLuminance(*card->image())), 4.5) << "the colour reads on the card";
    }
}
