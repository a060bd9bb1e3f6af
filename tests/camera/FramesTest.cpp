// Aspect codes, material lookups and the frames of a photo, with material and bundle files
// of the test's own.
#include "VexaImage/face/ImageBorder.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/OutsidePicture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Snapshot.h"
#include "kit/ui/View.h"
#include "tests/camera/PipelineFixtures.h"
#include "tests/support/FlatPng.h"

using namespace pipelinetest;
using picturetest::at;
using picturetest::solid;

namespace {

const std::string kNone = dealImagePart::kNoEffect;
const Rgba kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255}, kClear{0, 0, 0, 0};

kit::ImagePtr frameStep(const kit::ImagePtr& p, const std::string& key) {
    return dealImagePart::afterDealImageWithSpecialColorFrame(p, kNone, kNone, key);
}

}  // namespace

class Frames : public PipelineTest {};

TEST_F(Frames, AspectCodes) {
    struct Case {
        double w, h;
        int code;
    };
    const Case cases[] = {
        {640, 640, 11}, {300, 400, 34}, {640, 480, 43}, {360, 640, 916}, {640, 360, 169},
        {1000, 1520, 34},  // 0.658 lies in both the 3:4 and the 9:16 band: 3:4 is tested first
        {1000, 1600, 916}, {2, 1, 0}, {1, 2, 916}, {1, 3, 0}, {10, 0, 0}, {0, 10, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(dealImagePart::aspectCode(c.w, c.h), c.code) << c.w << " x " << c.h;
    EXPECT_EQ(dealImagePart::get_rate_by_data(*photo(30, 40)->pngData()), 34);
    EXPECT_EQ(dealImagePart::get_rate_by_data("not a picture"), 0);
    EXPECT_TRUE(dealImagePart::isPingJie(photo(20, 10)));
    EXPECT_FALSE(dealImagePart::isPingJie(photo(40, 30)));
    EXPECT_EQ(dealImagePart::pngForm("a.jpg"), "a.png");
    EXPECT_EQ(dealImagePart::jpgForm("a.png"), "a.jpg");
    EXPECT_EQ(dealImagePart::getBigImageName("a.gif"), "a.gif");
}

TEST_F(Frames, NoMatchingRatio) {
    const kit::ImagePtr wide = photo(40, 20);
    // The layer is the white built-in frame at 640 on the long side, whatever the key.
    for (const char* key : {"fr.png", dealImagePart::kBlackFrame}) {
        const kit::ImagePtr layer = dealImagePart::getVEXAFrame(key, wide);
        ASSERT_TRUE(layer);
        EXPECT_EQ(layer->pixelWidth(), 640);
        EXPECT_EQ(layer->pixelHeight(), 320);
        EXPECT_EQ(at(layer, 0, 100), kWhite);
        EXPECT_EQ(at(layer, 300, 16), kWhite);
        EXPECT_EQ(at(layer, 300, 17), kClear);
    }
    const kit::ImagePtr none = dealImagePart::getVEXAFrame(kNone, wide);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->pixelWidth(), 40);
    EXPECT_EQ(at(none, 0, 0), kClear);
    // The frame step takes the four-piece frame; without pieces the photo stays.
    EXPECT_EQ(frameStep(wide, dealImagePart::kWhiteFrame), wide);
    EXPECT_EQ(frameStep(wide, "fr.png"), wide);
    EXPECT_FALSE(dealImagePart::getVEXAFrame("fr.png", nullptr));
}

TEST_F(Frames, BuiltInFrames) {
    const kit::ImagePtr layer = dealImagePart::getVEXAFrame(dealImagePart::kWhiteFrame, photo(64, 48));
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->pixelWidth(), 640);
    EXPECT_EQ(layer->pixelHeight(), 480);
    EXPECT_EQ(at(layer, 16, 240), kWhite);
    EXPECT_EQ(at(layer, 17, 240), kClear);
    EXPECT_EQ(at(layer, 320, 463), kWhite);
    EXPECT_TRUE(dealImagePart::isMultipleFrame(dealImagePart::kBlackFrame));
    EXPECT_TRUE(dealImagePart::isMultipleFrame(dealImagePart::kWhiteFrame));

    const kit::ImagePtr p = photo(40, 30);
    EXPECT_TRUE(sameBytes(frameStep(p, dealImagePart::kBlackFrame),
                          ImageBorder::createRoundedRectImage(p, {40, 30}, {17, 17}, kit::Color::black())));
    EXPECT_EQ(at(frameStep(p, dealImagePart::kBlackFrame), 0, 0), kBlack);
}

// Every built-in frame of the editor's and the free collage's lists is shipped: a photo of each
// aspect gets a frame of its size with a drawn edge and a clear middle, and the frame step
// draws that edge over the photo.
TEST_F(Frames, ShippedFramesCoverEveryAspect) {
    const char* const keys[] = {
        "beauty_frame_sekuai1.jpg",   "beauty_frame_sekuai2.jpg",    "beauty_frame_sekuai3.jpg",
        "beauty_frame_sekuai4.jpg",   "beauty_frame_sekuai5.jpg",    "beauty_frame_sekuai6.jpg",
        "beauty_frame_sekuai7.jpg",   "beauty_frame_sekuai8.jpg",    "beauty_frame_sekuai9.jpg",
        "beauty_frame_sekuai10.jpg",  "beauty_frame_huawen3.jpg",    "beauty_frame_quxian10.jpg",
        "beauty_frameOfDish.jpg",     "beauty_frameOfRecommend.jpg", "beauty_frameOfSeriousSmell.jpg",
        "beauty_frameOfRoundBlack.jpg", "beauty_frameOfLomofi.jpg",  "beauty_frameOfVedio.jpg",
        "beauty_frameOfXiangZhi.jpg", "beauty_frameOfAorui.jpg",     "beauty_frameOfFruit.jpg",
        "beauty_frameOfNatrue.jpg",   "beauty_frameOfChicken.jpg",   "beauty_frameOfJapen.jpg"};
    const std::pair<int, int> sizes[] = {{64, 64}, {48, 64}, {64, 48}, {36, 64}, {64, 36}};
    for (const char* key : keys) {
        for (auto [w, h] : sizes) {
            const kit::ImagePtr p = photo(w, h);
            const kit::ImagePtr layer = dealImagePart::getVEXAFrame(key, p);
            ASSERT_TRUE(layer) << key << " " << w << " x " << h;
            const int lw = layer->pixelWidth(), lh = layer->pixelHeight();
            EXPECT_EQ(dealImagePart::aspectCode(lw, lh), dealImagePart::aspectCode(w, h)) << key << " " << w << " x " << h;
            EXPECT_EQ(at(layer, 2, lh / 2)[3], 255) << key << " " << w << " x " << h;
            EXPECT_EQ(at(layer, lw / 2, lh / 2)[3], 0) << key << " " << w << " x " << h;

            const kit::ImagePtr framed = dealImagePart::afterDealImageWithFrame(p, key, p->size());
            ASSERT_TRUE(framed) << key;
            EXPECT_NE(at(framed, 0, h / 2), at(p, 0, h / 2)) << key << " " << w << " x " << h;
        }
    }
}

TEST_F(Frames, OneRatioOnlyIsUsedUnturned) {
    pipelinetest::offMainThread([&] {
        const kit::ImagePtr landscape = photo(40, 30);  // noisy enough to be over 200 bytes as PNG
        ASSERT_GT(landscape->pngData()->size(), 200u);
        putMaterial("43fr.png", landscape);
        const kit::ImagePtr portrait = photo(30, 40);
        EXPECT_TRUE(sameBytes(dealImagePart::getVEXAFrame("fr.png", portrait), landscape));
        EXPECT_TRUE(sameBytes(frameStep(portrait, "fr.png"),
                              ImageBorder::addBlackBackgroundFixedBorder(portrait, landscape, {30, 40})));
        EXPECT_FALSE(dealImagePart::isMultipleFrame("fr.png"));

        // With a square file as well, the portrait photo gets the landscape file turned.
        putMaterial("11fr.png", photo(8, 8));
        const kit::ImagePtr turned = dealImagePart::rotateImage(landscape, 6);
        EXPECT_TRUE(sameBytes(dealImagePart::getVEXAFrame("fr.png", portrait), turned));
        EXPECT_TRUE(sameBytes(frameStep(portrait, "fr.png"),
                              ImageBorder::addBlackBackgroundFixedBorder(portrait, turned, {30, 40})));
        EXPECT_TRUE(dealImagePart::isMultipleFrame("fr.png"));
        // The file of the photo's own code wins.
        putMaterial("34fr.png", portrait);
        EXPECT_TRUE(sameBytes(dealImagePart::getVEXAFrame("fr.png", portrait), portrait));
    });
}

TEST_F(Frames, ShortTurnedFileFallsBackToTheBundleInTheFrameStep) {
    pipelinetest::offMainThread([&] {
        useOwnBundle();
        const kit::ImagePtr tiny = solid(2, 2, {9, 9, 9, 255});
        ASSERT_LE(tiny->pngData()->size(), 200u);
        putMaterial("43sh.png", tiny);
        putMaterial("11sh.png", tiny);
        const kit::ImagePtr shipped = photo(30, 40);
        putBundle("34sh.png", shipped);
        const kit::ImagePtr p = photo(30, 40);
        // Two codes in the folder, one in the bundle: three found, so no single file decides.
        EXPECT_TRUE(sameBytes(frameStep(p, "sh.png"), ImageBorder::addBlackBackgroundFixedBorder(p, shipped, {30, 40})));
        // The layer lookup has no 200-byte rule: the short file, turned.
        EXPECT_TRUE(sameBytes(dealImagePart::getVEXAFrame("sh.png", p), dealImagePart::rotateImage(tiny, 6)));
    });
}

TEST_F(Frames, BundleFallbacksAndThePlainFrame) {
    pipelinetest::offMainThread([&] {
        useOwnBundle();
        const kit::ImagePtr p = photo(30, 40);
        const kit::ImagePtr landscape = photo(40, 30);
        putBundle("43bf.png", landscape);  // the key's PNG form under the turned code
        putBundle("11bf.png", photo(8, 8));
        EXPECT_TRUE(sameBytes(dealImagePart::getVEXAFrame("bf.jpg", p), dealImagePart::rotateImage(landscape, 6)));
        putBundle("bplain.png", landscape);
        EXPECT_TRUE(sameBytes(dealImagePart::getVEXAFrame("plain.jpg", p), landscape));
        EXPECT_FALSE(dealImagePart::getVEXAFrame("missing.jpg", p));
        // A frame file that does not decode leaves the photo on black, unframed.
        putMaterialBytes("34broken.png", std::string(300, 'x'));
        EXPECT_TRUE(sameBytes(frameStep(p, "broken.png"), ImageBorder::addBlackBackgroundFixedBorder(p, nullptr, {30, 40})));
        // A key that is no plain name finds nothing anywhere.
        putMaterial("34..png", landscape);
        EXPECT_FALSE(dealImagePart::getVEXAFrame("../34fr.png", p));
    });
}

TEST_F(Frames, MaterialLookup) {
    pipelinetest::offMainThread([&] {
        useOwnBundle();
        const kit::ImagePtr a = solid(2, 2, {255, 0, 0, 255}), b = solid(3, 3, {0, 255, 0, 255});
        putBundle("only.png", a);
        putBundle("both.png", a);
        putMaterial("both.png", b);
        EXPECT_TRUE(sameBytes(dealImagePart::get_img_by_key("only.jpg"), a));  // the other extension
        EXPECT_TRUE(sameBytes(dealImagePart::get_img_by_key("both.png"), b));  // the folder first
        EXPECT_FALSE(dealImagePart::get_img_by_key("only.gif"));
        EXPECT_FALSE(dealImagePart::get_img_by_key("none.jpg"));
        EXPECT_TRUE(dealImagePart::_is_file_exist("only.jpg"));
        EXPECT_TRUE(dealImagePart::_is_file_exist("both.png"));
        EXPECT_FALSE(dealImagePart::_is_file_exist("only.gif"));
        for (const char* bad : {"../only.png", "sub/only.png", "..", ""}) {
            EXPECT_FALSE(dealImagePart::_is_file_exist(bad)) << bad;
            EXPECT_FALSE(dealImagePart::get_img_by_key(bad)) << bad;
        }
        // Ratios 9:16 and 16:9 do not make a frame multiple.
        putMaterial("916m.png", a);
        putMaterial("169m.png", a);
        putBundle("11m.jpg", a);
        EXPECT_FALSE(dealImagePart::isMultipleFrame("m.png"));
        putMaterial("43m.jpg", a);
        EXPECT_TRUE(dealImagePart::isMultipleFrame("m.png"));  // 11 in the bundle, 43 under the other extension
    });
}

TEST_F(Frames, FourPieceFrame) {
    pipelinetest::offMainThread([&] {
        const kit::ImagePtr top = solid(4, 3, {255, 0, 0, 255}), middle = solid(4, 5, {0, 255, 0, 255}),
                            bottom = solid(4, 2, {0, 0, 255, 255}), pattern = solid(2, 2, {255, 255, 0, 255});
        putMaterial("up_n.jpg", top);  // the folder holds the JPG form of the key
        putMaterial("center_n.jpg", middle);
        putMaterial("down_n.jpg", bottom);
        putMaterial("bf_n.jpg", pattern);
        const kit::ImagePtr p = photo(20, 16);
        const kit::ImagePtr framed = dealImagePart::makeImageFromNine("n.png", p);
        ASSERT_TRUE(framed);
        // 16 - 3 - 2 = 11 left: three middles (11, 6, 1 are each at least a fifth of 5).
        EXPECT_EQ(framed->pixelWidth(), 20);
        EXPECT_EQ(framed->pixelHeight(), 20);

        auto container = std::make_shared<kit::View>(kit::Rect(0, 0, 20, 20));
        container->setBackgroundColor(kit::Color::withPattern(pattern));
        auto place = [&](const kit::ImagePtr& image, kit::Rect frame) {
            auto v = std::make_shared<kit::ImageView>(frame);
            v->setImage(image);
            container->addSubview(v);
        };
        place(p, {0, 2, 20, 16});
        place(top, {0, 0, 20, 3});
        for (int i = 0; i < 3; ++i) place(middle, {0, 3.0 + i * 5, 20, 5});
        place(bottom, {0, 18, 20, 2});
        EXPECT_LE(maxDifference(framed, kit::snapshot(container.get(), 1.0)), 1);
        EXPECT_EQ(at(framed, 10, 0), (Rgba{255, 0, 0, 255}));
        EXPECT_EQ(at(framed, 10, 19), (Rgba{0, 0, 255, 255}));

        // A photo whose ratio matches no code takes this frame in the frame step.
        const kit::ImagePtr wide = photo(40, 16);
        EXPECT_TRUE(sameBytes(frameStep(wide, "n.png"), dealImagePart::makeImageFromNine("n.png", wide)));
        // A missing piece leaves the photo.
        ASSERT_TRUE(kit::files::remove(kit::files::join(dealImagePart::materialFolder(), "center_n.jpg")));
        EXPECT_EQ(dealImagePart::makeImageFromNine("n.png", p), p);
    });
}

// Frame files were downloaded: one declaring more than the picture budget decodes reduced to
// it in every lookup (the one code present, the turned code, the key itself), and still frames
// a photo at the photo's size, since a frame is drawn to the size it frames. The service's and
// the shipped frames, a few hundred pixels a side, are far within it and stay whole.
TEST_F(Frames, ADownloadedFrameDecodesWithinThePictureBudget) {
    pipelinetest::offMainThread([&] {
        const std::string large = razoz::test::flatPng(2400, 1800);
        EXPECT_EQ(dealImagePart::get_rate_by_data(large), 43);
        putMaterialBytes("43big.png", large);
        const auto withinBudget = [](const kit::ImagePtr& p) {
            return p && uint64_t(p->pixelWidth()) * uint64_t(p->pixelHeight()) <= kit::kOutsidePicturePixels;
        };
        const kit::ImagePtr landscape = photo(40, 30), portrait = photo(30, 40);

        const kit::ImagePtr layer = dealImagePart::getVEXAFrame("big.png", landscape);
        ASSERT_TRUE(withinBudget(layer));
        EXPECT_EQ(dealImagePart::aspectCode(layer->size().width, layer->size().height), 43);
        const kit::ImagePtr framed = frameStep(landscape, "big.png");
        ASSERT_TRUE(framed);
        EXPECT_EQ(framed->size(), landscape->size());
        EXPECT_TRUE(sameBytes(framed, ImageBorder::addBlackBackgroundFixedBorder(landscape, layer, {40, 30})));
        EXPECT_TRUE(withinBudget(dealImagePart::get_img_by_key("43big.png")));

        // With a second code, a portrait photo takes the landscape file turned.
        putMaterial("11big.png", photo(8, 8));
        const kit::ImagePtr turned = dealImagePart::getVEXAFrame("big.png", portrait);
        ASSERT_TRUE(withinBudget(turned));
        EXPECT_EQ(dealImagePart::aspectCode(turned->size().width, turned->size().height), 34);
        EXPECT_TRUE(sameBytes(frameStep(portrait, "big.png"),
                              ImageBorder::addBlackBackgroundFixedBorder(portrait, turned, {30, 40})));
    });
}

TEST_F(Frames, ThreeByFourCrop) {
    struct Case {
        int w, h;
        kit::Size crop;
    };
    const Case cases[] = {{40, 30, {22.5, 30}}, {30, 60, {30, 40}}, {30, 35, {26.25, 35}}, {30, 30, {22.5, 30}}};
    for (const Case& c : cases) {
        const kit::ImagePtr p = photo(c.w, c.h);
        EXPECT_TRUE(sameBytes(dealImagePart::fillImageTo34(p), ImageUtil::centerInSize(p, c.crop))) << c.w << "x" << c.h;
    }
    EXPECT_FALSE(dealImagePart::fillImageTo34(nullptr));
}
