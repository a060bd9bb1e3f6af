// The editor's strip builders and catalogue lookups over the colour manager's built-in looks.
#include <gtest/gtest.h>

#include "Classes/beauty_view/BeautyMainViewController.h"
#include "Classes/beauty_view/beauty_camera_color_view.h"
#include "Classes/beauty_view/color_main_manager.h"
#include "Classes/beauty_view/material_strip_maker.h"
#include "Classes/beauty_view/scroll_view_base.h"
#include "Classes/down_load_code/frame_main_manager.h"
#include "kit/ui/Screen.h"
#include "tests/camera/PipelineFixtures.h"
#include "tests/support/ui/ScreenDriver.h"

// Forces a 320×480 screen and creates the editor with material set-up deferred, so no colour or
// frame manager exists until a test sets one.
class StripBuilders : public pipelinetest::PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        kit::Screen::setOverrideSize(kit::Size{320, 480});
        editor_ = BeautyMainViewController::create(BeautyMainViewController::MaterialSetUp::Later);
        driver_.showInNavigation(editor_);
        driver_.pump();
    }
    // Clears any installed strip maker and waits until the progress text is gone before restoring
    // the screen size, so no pending work outlives the test.
    void TearDown() override {
        material_strips::setMaker({});
        ASSERT_TRUE(driver_.pumpUntil([&] { return driver_.findByText(dealImagePart::kProgressText) == nullptr; }));
        kit::Screen::setOverrideSize(std::nullopt);
        PipelineTest::TearDown();
    }

    razoz::test::ScreenDriver driver_;
    std::shared_ptr<BeautyMainViewController> editor_;
};

TEST_F(StripBuilders, ManagersNotYetMadeAnswerNothing) {
    EXPECT_EQ(editor_->color_main(), nullptr);
    EXPECT_EQ(editor_->return_img_color_scroll({}, "beauty_smart.jpg", "_class_1"), nullptr);
    EXPECT_EQ(editor_->return_color_scroll({}, "beauty_smart.jpg", "_class_2"), nullptr);
    EXPECT_EQ(editor_->return_color_name_dic("_class_1"), std::nullopt);
    EXPECT_EQ(editor_->return_color_name_by_key("beauty_smart.jpg"), std::nullopt);
    EXPECT_EQ(editor_->return_name_by_key("beauty_smart.jpg"), std::nullopt);
    EXPECT_EQ(editor_->get_frame_by_color_key("beauty_vale.jpg"), std::nullopt);
    // Even with no manager the tag lookup answers 1 instead of nothing.
    EXPECT_EQ(editor_->colorNameTag("beauty_smart.jpg"), 1);
    EXPECT_EQ(editor_->return_frame_scroll({}, "beauty_SourcePicture.jpg"), nullptr);
    for (const char* cls : {"_class_1", "_class_2", "_class_3", "_class_4", "other"}) {
        EXPECT_EQ(editor_->return_decorate_scroll({}, "beauty_SourcePicture.jpg", cls), nullptr) << cls;
    }
    // The switch clears the strips of whatever managers exist: none is fine.
    editor_->replaceSourceImage(pipelinetest::photo(40, 30));
    editor_->createView(BeautyMainViewController::kColours);
    EXPECT_EQ(editor_->getTraveView(), BeautyMainViewController::kColours);
}

TEST_F(StripBuilders, ColourNamesFramesAndTagsFollowTheLoadedClass) {
    editor_->set_color_main(std::make_shared<color_main_manager>());
    // Before any strip is built nothing is loaded: no names, no frames.
    EXPECT_EQ(editor_->return_color_name_by_key("beauty_smart.jpg"), "无");
    EXPECT_EQ(editor_->return_name_by_key("beauty_smart.jpg"), " ");
    EXPECT_EQ(editor_->get_frame_by_color_key("beauty_vale.jpg"), "beauty_SourcePicture.jpg");

    // Opening the colour tool builds the "_class_1" strip with the look of slot 0 selected.
    editor_->replaceSourceImage(pipelinetest::photo(40, 30));
    editor_->createView(BeautyMainViewController::kColours);
    auto* tool = dynamic_cast<beauty_camera_color_view*>(editor_->currentScreen().get());
    ASSERT_NE(tool, nullptr);
    ASSERT_NE(tool->strip(), nullptr);
    EXPECT_EQ(tool->currentKey(), "beauty_smart.jpg");

    // For each key: the name from the loaded dictionary, the name shown to the user (a blank for
    // an unknown key), and the frame paired with the look.
    struct Row {
        const char* key;
        const char* name;
        const char* shown;
        const char* frame;
    };
    // Three known looks, then the source picture, then "beauty_Smart.jpg", which differs from a
    // known key only in letter case and is still treated as unknown, so the lookup is
    // case-sensitive.
    for (const Row& r : {Row{"beauty_smart.jpg", "智能特效", "智能特效", "beauty_frameOfRoundBlack.jpg"},
                         Row{"beauty_vale.jpg", "夏日风", "夏日风", "beauty_frameOfWhite.jpg"},
                         Row{"beauty_simpleElegant3.jpg", "朴素", "朴素", "beauty_frameOfVedio.jpg"},
                         Row{"beauty_SourcePicture.jpg", "无", " ", "beauty_SourcePicture.jpg"},
                         Row{"beauty_Smart.jpg", "无", " ", "beauty_SourcePicture.jpg"}}) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(editor_->return_color_name_by_key(r.key), r.name);
        EXPECT_EQ(editor_->return_name_by_key(r.key), r.shown);
        EXPECT_EQ(editor_->get_frame_by_color_key(r.key), r.frame);
        // Only "_class_1" holds looks: every key is in class 1 or in none, both give 1.
        EXPECT_EQ(editor_->colorNameTag(r.key), 1);
    }
    // Building the class 1 strip loaded 8 names into its dictionary, while class 2's dictionary is
    // present but empty.
    EXPECT_EQ(editor_->return_color_name_dic("_class_1")->size(), 8u);
    EXPECT_TRUE(editor_->return_color_name_dic("_class_2")->empty());

    // Another class: its strip holds the source cell only, its frames are none, while the
    // names loaded so far stay.
    auto other = std::dynamic_pointer_cast<scroll_view_base>(editor_->return_color_scroll({}, "beauty_smart.jpg", "_class_3"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->cells().size(), 1u);
    // Building another class clears the frame pairing, but the names loaded before are kept.
    EXPECT_EQ(editor_->get_frame_by_color_key("beauty_vale.jpg"), "beauty_SourcePicture.jpg");
    EXPECT_EQ(editor_->return_name_by_key("beauty_vale.jpg"), "夏日风");
}

TEST_F(StripBuilders, FrameStripTypeFollowsSpliceMode) {
    auto frames = frame_main_manager::create("http://127.0.0.1:1/f.php", editor_, "http://127.0.0.1:1/");
    editor_->set_frame_main(frames);
    // Installs the strip makers, so return_frame_scroll can build a real frame_scroll_view.
    material_strips::installStrips();
    for (bool splice : {false, true}) {
        // Splice mode must be set before the strip is built, since the builder reads it then.
        editor_->set_is_pinjie(splice);
        // A spliced collage's frame strip offers no downloads.
        auto strip = std::dynamic_pointer_cast<frame_scroll_view>(editor_->return_frame_scroll({}, "beauty_SourcePicture.jpg"));
        ASSERT_NE(strip, nullptr);
        // The download button is missing only in splice mode.
        EXPECT_EQ(strip->downloadButton() == nullptr, splice);
        EXPECT_NE(strip->cellForKey("beauty_noframe.png"), nullptr);
        // The type is 1 when spliced and 2 otherwise, and both the manager and the editor report
        // the same value.
        EXPECT_EQ(frames->lastStripType(), splice ? 1 : 2);
        EXPECT_EQ(editor_->frameStripType(), splice ? 1 : 2);
    }
}

TEST_F(StripBuilders, VariantStripsSetTheManagersVariantAndServeTheEditor) {
    // With no colour manager set, both variant builders return null.
    EXPECT_EQ(editor_->return_2_color_scroll({}, "beauty_smart.jpg", "_class_2"), nullptr);
    EXPECT_EQ(editor_->return_4_color_scroll({}, "beauty_smart.jpg", "_class_2"), nullptr);
    auto manager = std::make_shared<color_main_manager>();
    editor_->set_color_main(manager);
    using Builder = std::shared_ptr<kit::View> (BeautyMainViewController::*)(
        BeautyMainViewController::StripDelegate, const std::string&, const std::string&);
    const struct {
        Builder build;
        int variant;
    } cases[] = {{&BeautyMainViewController::return_2_color_scroll, 1},
                 {&BeautyMainViewController::return_4_color_scroll, 2},
                 {&BeautyMainViewController::return_img_color_scroll, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        // The class argument is not used: the strip is always "_class_1"'s.
        auto strip = std::dynamic_pointer_cast<scroll_view_base>(
            (editor_.get()->*c.build)({}, "beauty_smart.jpg", "_class_3"));
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(manager->colorType(), c.variant);
        EXPECT_EQ(manager->strip(), strip);
        // The editor itself is the strip's change delegate.
        EXPECT_EQ(strip->stripDelegate(), std::dynamic_pointer_cast<scroll_base_view_change_delegate>(editor_));
        // Cells are added while the strip builds, so the lookup below waits until building ends.
        ASSERT_TRUE(driver_.pumpUntil([&] { return !strip->isBuilding(); }));
        EXPECT_NE(strip->cellForKey("beauty_SourcePicture.jpg"), nullptr);
        EXPECT_EQ(editor_->return_color_name_dic("_class_1")->size(), 8u);
    }
}
