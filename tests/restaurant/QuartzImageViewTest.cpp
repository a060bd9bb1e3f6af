// The photo card fed from outside: a reply or a disk-cache file decodes off the main thread
// within a budget and shows when the main loop runs; the latest call wins.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>

#include "Classes/restaurant/QuartzImageView.h"
#include "kit/foundation/Files.h"
#include "kit/foundation/RunLoop.h"
#include "kit/graphics/OutsidePicture.h"
#include "tests/support/Background.h"
#include "tests/support/FlatPng.h"
#include "tests/support/TempHome.h"

namespace {

kit::ImagePtr filled(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = r, px[i + 1] = g, px[i + 2] = b, px[i + 3] = 255;
    return kit::Image::createRGBA(w, h, std::move(px));
}

// The colour of the card photo's middle pixel.
std::array<int, 3> middle(const kit::ImagePtr& card) {
    const auto rgba = card->rgbaPremultipliedBytes();
    const size_t at = (size_t(card->pixelHeight() / 2) * size_t(card->pixelWidth()) + size_t(card->pixelWidth() / 2)) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2]};
}

bool runUntil(const std::function<bool()>& done) {
    return kit::RunLoop::main().runUntil(done, kit::Clock::Duration(30.0));
}

const std::array<int, 3> kBlue{0, 0, 255}, kWhite{255, 255, 255};

}  // namespace

// Each outside source: the card keeps its photo when the call returns, and the new one (a
// white picture of 4096 x 4096, within what a PNG may declare) arrives once the pool has run.
TEST(QuartzImageViewOutside, ARepliesOrAFilesPhotoArrivesAfterTheCallReturns) {
    razoz::test::TempHome home;
    const std::string white = razoz::test::flatPng(1200, 1200);
    ASSERT_TRUE(kit::isOutsidePicture(white));
    const std::string path = kit::files::join(home.path(), "cached");
    ASSERT_TRUE(kit::files::writeAtomic(path, white));
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "file" : "reply");
        auto card = std::make_shared<QuartzImageView>(kit::Rect(0, 0, 250, 260));
        card->setCustImg(filled(10, 10, 0, 0, 255));
        if (fromFile) card->setCustImgPath(path);
        else card->setCustImgData(white);
        ASSERT_TRUE(card->image());
        EXPECT_EQ(middle(card->image()), kBlue);
        ASSERT_TRUE(runUntil([&] { return card->image() && middle(card->image()) == kWhite; }));
        EXPECT_EQ(card->image()->size(), (kit::Size{QuartzImageView::kPhotoSide, QuartzImageView::kPhotoSide}));
    }
}

// Runs the decodes and their answers to the end.
bool settle() {
    return kit::RunLoop::main().runUntil(
        [] { return razoz::test::backgroundIdle() && kit::RunLoop::main().pendingWork({}) == 0; },
        kit::Clock::Duration(30.0));
}

// A reply that declares more than a PNG may is no picture by its header: the card is cleared at
// once, nothing is decoded. A photo set after an outside one was asked for stays when the
// outside one arrives.
TEST(QuartzImageViewOutside, RefusedByTheHeaderAtOnceAndALaterPhotoStays) {
    auto card = std::make_shared<QuartzImageView>(kit::Rect(0, 0, 250, 260));
    card->setCustImg(filled(10, 10, 0, 0, 255));
    card->setCustImgData(razoz::test::flatPng(8000, 8000));
    EXPECT_EQ(card->image(), nullptr);

    card->setCustImgData(razoz::test::flatPng(64, 64));
    card->setCustImg(filled(10, 10, 0, 0, 255));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(card->image());
    EXPECT_EQ(middle(card->image()), kBlue);
}

// A card that no shared_ptr holds is told later like any other (it never decodes on the calling
// thread); one that goes before its photo comes hears nothing.
TEST(QuartzImageViewOutside, ACardOnTheStackIsToldLaterAndAGoneCardHearsNothing) {
    const std::string white = razoz::test::flatPng(300, 300);
    {
        QuartzImageView card(kit::Rect(0, 0, 250, 260));
        card.setCustImg(filled(10, 10, 0, 0, 255));
        card.setCustImgData(white);
        EXPECT_EQ(middle(card.image()), kBlue);
        ASSERT_TRUE(runUntil([&] { return middle(card.image()) == kWhite; }));
    }
    for (int i = 0; i < 4; ++i) {
        auto card = std::make_shared<QuartzImageView>(kit::Rect(0, 0, 250, 260));
        card->setCustImgData(white);
    }
    ASSERT_TRUE(settle());
}
