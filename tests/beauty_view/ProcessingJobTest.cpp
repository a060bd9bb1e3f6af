// Processing jobs: the steps of each deal type against direct calls, delivery on the
// starting loop, the overlay's life, and the lists read at start only.
#include <gtest/gtest.h>

#include <map>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/beauty_view/deal_image_with_param.h"
#include "VexaImage/face/ImageFilter.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"
#include "tests/camera/PipelineFixtures.h"
#include "tests/support/ui/ScreenDriver.h"

using namespace pipelinetest;

namespace {

// The library's own no-effect key; the expected images below pass it wherever a step must leave
// the image alone, so they match the job only while both use this same key.
const std::string kNone = dealImagePart::kNoEffect;

// Editor state whose colour list, special list and opacity list are public vectors; each starts as
// a single no-effect entry (opacity 1.0), and tests overwrite them before or after start to show
// which values a job captures.
class Editor : public deal_image_editor_state {
public:
    std::vector<std::string> colours{kNone};
    std::vector<std::string> specials{kNone};
    std::vector<float> opacities{1.0f};
    // Returned by reference, so a job that kept the reference instead of copying at start would
    // see later edits; ListsChangedAfterStartChangeNothing relies on this.
    const std::vector<std::string>& return_colorEffectArry() const override { return colours; }
    const std::vector<std::string>& return_specialEffectArry() const override { return specials; }
    const std::vector<float>& get_special_alpha() const override { return opacities; }
};

// Records each delivery in arrival order with its kind, so a test can check which of the four
// callbacks fired and with which image.
class Receiver : public vexa_camera_deal_img_delegate {
public:
    struct Call {
        std::string kind;
        kit::ImagePtr image;
    };
    std::vector<Call> calls;
    void finished_img(const kit::ImagePtr& i) override { calls.push_back({"img", i}); }
    void finished_view(const kit::ImagePtr& i) override { calls.push_back({"view", i}); }
    void finished_pinjie(const kit::ImagePtr& i) override { calls.push_back({"pinjie", i}); }
    void finished_Superimposed(const kit::ImagePtr& i) override { calls.push_back({"superimposed", i}); }
};

// Recomputes the tone step from the same library calls: the brightness/contrast/saturation change
// takes sharpen last and the float-converted saturation before it, then white balance runs on the
// result. For example, tone(p, 10, 5, 23, 7, 0.35f) calls changeBrightnessContrastSaturation2(p,
// 10, 5, 7.0f, 23) and then whiteBalance with 0.35.
kit::ImagePtr tone(const kit::ImagePtr& p, int light, int compare, int sharpen, int bh, float wb) {
    return ImageFilter::whiteBalance(ImageUtil::changeBrightnessContrastSaturation2(p, light, compare, float(bh), sharpen),
                                     wb);
}

}  // namespace

class ProcessingJob : public PipelineTest {
protected:
    // A shown controller gives the driver a window, so a job's overlay has a place to appear and
    // the window's subviews can be counted.
    void SetUp() override {
        PipelineTest::SetUp();
        driver_.show(std::make_shared<kit::ViewController>());
    }
    // Uses tone numbers 10, 5, 23 and 7 and a last float of 0.35, the same values the tests pass
    // to tone(). The slot list goes in by pointer, and the editor is attached only after
    // construction.
    std::shared_ptr<deal_image_with_param> photoJob(const kit::ImagePtr& p, int type) {
        auto job = deal_image_with_param::init_with_img(p, 10, 5, 23, 7, 1.0f, 0.35f, &slots_, receiver_, type);
        job->setiphoneView(editor_);
        return job;
    }
    // Pumps until the job's overlay is gone (its end step ran).
    void finish(const std::shared_ptr<deal_image_with_param>& job) {
        ASSERT_TRUE(driver_.pumpUntil([&] { return !job->alertView(); }));
    }
    // Counts window subviews above the recorded baseline. The default baseline of 1 counts only
    // the shown controller's view, for tests that never record their own.
    size_t overlaysShown() { return driver_.window().subviews().size() - baseViews_; }

    razoz::test::ScreenDriver driver_;
    size_t baseViews_ = 1;
    std::shared_ptr<Editor> editor_ = std::make_shared<Editor>();
    std::shared_ptr<Receiver> receiver_ = std::make_shared<Receiver>();
    // Slot 0 is the colour a single-photo job applies and slot 2 the frame a splice job applies;
    // the other two slots are not checked here.
    std::vector<std::string> slots_{"beauty_HDRRed.jpg", "kandrel_sp_effect_holiday.jpg", dealImagePart::kBlackFrame,
                                    "deco.png"};
};

TEST_F(ProcessingJob, SinglePhotoTakesToneThenSlotZeroAtTheLastOpacity) {
    editor_->colours = {"beauty_nash.jpg", "beauty_vale.jpg"};  // not read by a single-photo job
    editor_->opacities = {0.3f, 0.6f};
    const kit::ImagePtr p = photo(20, 15);
    auto job = photoJob(p, 1);
    // The baseline is taken after the job is made and before start, so only the overlay that start
    // adds is counted.
    baseViews_ = driver_.window().subviews().size();
    ASSERT_TRUE(job->start());
    EXPECT_EQ(overlaysShown(), 1u);
    EXPECT_TRUE(receiver_->calls.empty());  // delivered on a later loop turn
    finish(job);
    EXPECT_EQ(overlaysShown(), 0u);
    ASSERT_EQ(receiver_->calls.size(), 1u);
    EXPECT_EQ(receiver_->calls[0].kind, "img");
    // Sharpen 23 and saturation 7 reach their own arguments; no special step, no frame.
    const kit::ImagePtr expected =
        dealImagePart::afterDealImageWithSpecialColorFrame(tone(p, 10, 5, 23, 7, 0.35f), kNone, "beauty_HDRRed.jpg", kNone, 0.6f);
    EXPECT_TRUE(sameBytes(receiver_->calls[0].image, expected));
    // Once delivery is done, the job no longer holds its delegate.
    EXPECT_FALSE(job->delegate());
}

// The two jobs run at the same time. Their results are looked up by kind, so the order in which
// they arrive is not checked.
TEST_F(ProcessingJob, SpliceAndSuperimposedSteps) {
    const kit::ImagePtr p = photo(20, 15);
    auto splice = photoJob(p, 3);
    auto stacked = photoJob(p, 4);
    ASSERT_TRUE(splice->start());
    ASSERT_TRUE(stacked->start());  // several jobs at once, each with its overlay
    finish(splice);
    finish(stacked);
    ASSERT_EQ(receiver_->calls.size(), 2u);
    std::map<std::string, kit::ImagePtr> got;
    for (auto& c : receiver_->calls) got[c.kind] = c.image;
    // Splice: only the frame of slot 2, no tone step.
    EXPECT_TRUE(sameBytes(got["pinjie"], dealImagePart::afterDealImageWithSpecialColorFrame(p, kNone, kNone,
                                                                                             dealImagePart::kBlackFrame)));
    // Superimposed: the tone step; its four passes with "none" change nothing.
    EXPECT_TRUE(sameBytes(got["superimposed"], tone(p, 10, 5, 23, 7, 0.35f)));
}

TEST_F(ProcessingJob, CollageViewsSkipALabelAndRenderAt640) {
    editor_->colours = {"beauty_nash.jpg", "beauty_HDRRed.jpg"};
    editor_->opacities = {1.0f, 0.5f};
    auto collage = std::make_shared<kit::View>(kit::Rect(0, 0, 40, 30));
    std::vector<kit::ImagePtr> photos;
    for (int i = 0; i < 4; ++i) {
        std::shared_ptr<kit::View> tile;
        // Tile 2 is a label, not an image view, so it has no image to replace. Four photos are
        // still given, one for each subview.
        if (i == 2) tile = std::make_shared<kit::Label>(kit::Rect(20, 0, 20, 15));
        else tile = std::make_shared<kit::ImageView>(kit::Rect((i % 2) * 20, (i / 2) * 15, 20, 15));
        collage->addSubview(tile);
        photos.push_back(photo(20 + i, 15));
    }
    // All tone numbers are zero and the type is 2. The photo list goes in by pointer, and each
    // entry pairs with the subview of the same index.
    auto job = deal_image_with_param::init_with_view(collage, 0, 0, 0, 0, 0.0f, &slots_, receiver_, 2, &photos);
    job->setiphoneView(editor_);
    ASSERT_TRUE(job->start());
    finish(job);

    // The colour list is applied in order, each entry at the opacity of the same index: nash at
    // 1.0, then HDRRed at 0.5 on top of that result.
    auto stackedColour = [&](const kit::ImagePtr& p) {
        kit::ImagePtr out = dealImagePart::afterDealImageWithSpecialColorFrame(p, kNone, "beauty_nash.jpg", kNone, 1.0f);
        return dealImagePart::afterDealImageWithSpecialColorFrame(out, kNone, "beauty_HDRRed.jpg", kNone, 0.5f);
    };
    // Index 2 is left out because it is the label.
    for (int i : {0, 1, 3}) {
        auto* tile = dynamic_cast<kit::ImageView*>(collage->subviews()[i].get());
        // With every number at zero the tone step still runs, so the expected image passes through
        // tone() too.
        EXPECT_TRUE(sameBytes(tile->image(), stackedColour(tone(photos[i], 0, 0, 0, 0, 0)))) << i;
    }
    // The job leaves the collage hidden after it renders.
    EXPECT_TRUE(collage->isHidden());
    ASSERT_EQ(receiver_->calls.size(), 1u);
    EXPECT_EQ(receiver_->calls[0].kind, "view");
    // The expected render is taken with the collage and its tiles visible again, matching the
    // views as the job rendered them.
    collage->setHidden(false);
    for (auto& s : collage->subviews()) s->setHidden(false);
    EXPECT_TRUE(sameBytes(receiver_->calls[0].image, dealImagePart::getImageFromView_640(collage.get())));
    // The render width is 640 whatever the collage's size; here the collage is 40 wide.
    EXPECT_EQ(receiver_->calls[0].image->pixelWidth(), 640);
}

TEST_F(ProcessingJob, CountMismatchAndBadTypesDeliverNothing) {
    auto collage = std::make_shared<kit::View>(kit::Rect(0, 0, 40, 30));
    collage->addSubview(std::make_shared<kit::ImageView>(kit::Rect(0, 0, 20, 30)));
    // There are two photos for a collage with one subview, and the loop below also passes a null
    // view. Both jobs start and remove their overlay but deliver nothing.
    std::vector<kit::ImagePtr> two{photo(4, 4), photo(4, 4)};
    baseViews_ = driver_.window().subviews().size();
    for (auto view : {collage, std::shared_ptr<kit::View>()}) {
        auto job = deal_image_with_param::init_with_view(view, 0, 0, 0, 0, 0.0f, &slots_, receiver_, 2, &two);
        ASSERT_TRUE(job->start());
        finish(job);
    }
    // Types outside 1 to 4 make start return false, and no overlay appears.
    for (int type : {0, 5, -1}) {
        auto job = photoJob(photo(4, 4), type);
        EXPECT_FALSE(job->start()) << type;
        EXPECT_FALSE(job->alertView());
    }
    EXPECT_EQ(overlaysShown(), 0u);
    EXPECT_TRUE(receiver_->calls.empty());
    // A count mismatch leaves the collage's tiles as they were: not hidden, not replaced.
    EXPECT_FALSE(collage->subviews()[0]->isHidden());
}

TEST_F(ProcessingJob, ListsChangedAfterStartChangeNothing) {
    editor_->opacities = {0.4f};
    const kit::ImagePtr p = photo(20, 15);
    auto job = photoJob(p, 1);
    ASSERT_TRUE(job->start());
    // Each edit after start must not reach the result, which the expectation below checks by using
    // the start-time values 0.4 and HDRRed.
    editor_->opacities = {1.0f};
    editor_->colours = {"beauty_nash.jpg", "beauty_vale.jpg"};
    slots_[0] = "beauty_nash.jpg";  // the job holds its own slots
    finish(job);
    ASSERT_EQ(receiver_->calls.size(), 1u);
    EXPECT_TRUE(sameBytes(receiver_->calls[0].image,
                          dealImagePart::afterDealImageWithSpecialColorFrame(tone(p, 10, 5, 23, 7, 0.35f), kNone,
                                                                             "beauty_HDRRed.jpg", kNone, 0.4f)));
}

TEST_F(ProcessingJob, GoneDelegateGetsNothingAndNilPhotoDeliversNil) {
    auto job = photoJob(photo(20, 15), 1);
    baseViews_ = driver_.window().subviews().size();
    ASSERT_TRUE(job->start());
    // Watches the receiver without keeping it alive.
    std::weak_ptr<Receiver> watch = receiver_;
    // With the test's strong reference dropped, the receiver's lifetime depends only on what the
    // job holds.
    receiver_.reset();
    finish(job);
    // After finish nothing keeps the receiver alive, and the overlay is still removed with no one
    // to receive the result.
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(overlaysShown(), 0u);

    receiver_ = std::make_shared<Receiver>();
    // A null photo and a null slot list, with no editor attached: the job must still start and
    // deliver.
    auto empty = deal_image_with_param::init_with_img(nullptr, 0, 0, 23, 0, 1.0f, 0.0f, nullptr, receiver_, 1);
    ASSERT_TRUE(empty->start());  // no editor either: the start state's lists are not needed
    finish(empty);
    ASSERT_EQ(receiver_->calls.size(), 1u);
    // A null photo comes back as a null image, not as a missing call.
    EXPECT_FALSE(receiver_->calls[0].image);
}
