// The item-strip views through a small owner that lays out a photo view, its frame overlay and
// their container, and shares the slots, marks and picture dictionaries with its items.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "Classes/CameraNew/model/dealImagePart.h"
#include "Classes/beauty_view/BaseImageView.h"
#include "Classes/beauty_view/SpecialView.h"
#include "Classes/beauty_view/beauty_decorate.h"
#include "Classes/beauty_view/colorView.h"
#include "Classes/beauty_view/frameView.h"
#include "Classes/down_load_code/database_manager/DealImageDatabase.h"
#include "kit/foundation/Files.h"
#include "kit/graphics/Snapshot.h"
#include "kit/ui/ImageView.h"
#include "tests/camera/PipelineFixtures.h"
#include "tests/support/ui/ScreenDriver.h"

namespace {

using pipelinetest::photo;
using pipelinetest::sameBytes;
// The key of the empty choice, used both for unchosen slots and as the key of the none colour
// item.
const std::string kNone = BaseImageView::kNone;

// What a strip's owner holds and shares with its items.
struct StripOwner {
    // The container and both layers are sized to the photo, with the container 40 points down in a
    // 320x480 root. The shared pictures are seeded with a 64x48 origin.
    explicit StripOwner(kit::Size photoSize) {
        root = kit::View::make(kit::Rect(0, 0, 320, 480));
        allView = kit::View::make(kit::Rect(0, 40, photoSize.width, photoSize.height));
        photoView = kit::View::make<kit::ImageView>(kit::Rect(0, 0, photoSize.width, photoSize.height));
        frameOverlay = kit::View::make<kit::ImageView>(kit::Rect(0, 0, photoSize.width, photoSize.height));
        allView->addSubview(photoView);
        allView->addSubview(frameOverlay);
        root->addSubview(allView);
        pictures->set("origin", photo(64, 48));
    }
    template <typename Item>
    std::shared_ptr<Item> item(const std::string& key, const std::shared_ptr<ItemMarks>& marks) {
        auto v = kit::View::make<Item>(photo(8, 8));
        auto mark = kit::View::make(kit::Rect(0, 0, 10, 10));
        mark->setHidden(true);
        mark->setTag(int(marks->size()) + 1);
        (*marks)[key] = mark;
        v->setStringId(key);
        v->setButton(mark);
        v->setImageView(photoView);
        v->setFrameImageView(frameOverlay);
        v->setAllView(allView);
        v->setEffectArray(slots);
        v->setImageDic(pictures);
        v->setColorImageDic(colours);
        v->setCameraImageArray(tiles);
        v->setButtonArray(specialMarks, colourMarks, frameMarks);
        v->setImage1(nullptr);
        root->addSubview(v);
        return v;
    }
    // Hidden flags in the map's iteration order, compared as a whole before and after touches.
    std::vector<bool> hidden(const ItemMarks& marks) const {
        std::vector<bool> out;
        for (const auto& [k, m] : marks) out.push_back(m->isHidden());
        return out;
    }

    std::shared_ptr<kit::View> root, allView;
    std::shared_ptr<kit::ImageView> photoView, frameOverlay;
    // Slot 0 is the colour, 1 the special and 2 the frame; the colour starts on beauty_vale.jpg
    // and every other slot starts on none.
    std::shared_ptr<BaseImageView::Slots> slots =
        std::make_shared<BaseImageView::Slots>(BaseImageView::Slots{"beauty_vale.jpg", kNone, kNone, kNone});
    std::shared_ptr<ItemMarks> colourMarks = std::make_shared<ItemMarks>(), specialMarks = std::make_shared<ItemMarks>(),
                               frameMarks = std::make_shared<ItemMarks>(), decorationMarks = std::make_shared<ItemMarks>();
    std::shared_ptr<SharedPictures> pictures = std::make_shared<SharedPictures>(), colours = std::make_shared<SharedPictures>();
    std::shared_ptr<BaseImageView::Photos> tiles = std::make_shared<BaseImageView::Photos>();
};

// A touch with no touch points and a default event is enough to trigger an item.
void touch(kit::View& v) { v.touchesBegan({}, kit::Event{}); }

class ItemStripViews : public pipelinetest::PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        driver_.show(std::make_shared<kit::ViewController>());
    }
    void TearDown() override {
        // Clears the pass gate so a blocking gate from one test cannot hold passes in the next.
        BaseImageView::setPassGate({});
        PipelineTest::TearDown();
    }
    bool overlayShown() const { return driver_.findByText(dealImagePart::kProgressText) != nullptr; }
    bool settle() { return driver_.pumpUntil([&] { return !overlayShown(); }); }
    void frameFile(const std::string& name, int w, int h) {
        ASSERT_TRUE(kit::files::makeDirectories(DealImageDatabase::frameCacheFolder()));
        ASSERT_TRUE(kit::writePngFile(photo(w, h), kit::files::join(DealImageDatabase::frameCacheFolder(), name)));
    }

    razoz::test::ScreenDriver driver_;
};

TEST_F(ItemStripViews, TouchingTheChosenItemStartsNoPassAndChangesNoMark) {
    StripOwner owner({320, 240});
    *owner.slots = {"beauty_vale.jpg", "sp.png", "fr.png", kNone};
    std::shared_ptr<BaseImageView> items[] = {owner.item<colorView>("beauty_vale.jpg", owner.colourMarks),
                                              owner.item<SpecialView>("sp.png", owner.specialMarks),
                                              owner.item<frameView>("fr.png", owner.frameMarks)};
    owner.item<colorView>("beauty_smart.jpg", owner.colourMarks);
    (*owner.colourMarks)["beauty_smart.jpg"]->setHidden(false);
    const auto before = owner.hidden(*owner.colourMarks);
    for (const auto& item : items) {
        touch(*item);
        EXPECT_EQ(item->passesStarted(), 0) << item->stringId();
    }
    EXPECT_EQ(owner.hidden(*owner.colourMarks), before);
    EXPECT_FALSE(overlayShown());
}

TEST_F(ItemStripViews, AColourTouchMarksItWritesItsSlotAndShowsTheLookAndCachesIt) {
    StripOwner owner({320, 240});
    auto smart = owner.item<colorView>("beauty_smart.jpg", owner.colourMarks);
    auto vale = owner.item<colorView>("beauty_vale.jpg", owner.colourMarks);
    (*owner.colourMarks)["beauty_vale.jpg"]->setHidden(false);
    // A touch on an unchosen colour moves the mark from vale to smart, writes slot 0 and shows the
    // overlay while the pass runs.
    touch(*smart);
    EXPECT_FALSE((*owner.colourMarks)["beauty_smart.jpg"]->isHidden());
    EXPECT_TRUE((*owner.colourMarks)["beauty_vale.jpg"]->isHidden());
    EXPECT_EQ((*owner.slots)[0], "beauty_smart.jpg");
    EXPECT_TRUE(overlayShown());
    ASSERT_TRUE(settle());
    // The expected look is the origin with only the smart colour applied, at the photo view's
    // 320x240.
    const auto expected = dealImagePart::afterDealImageWithSpecialColorFrame(owner.pictures->get("origin"), kNone,
                                                                            "beauty_smart.jpg", kNone, kit::Size{320, 240});
    EXPECT_TRUE(sameBytes(owner.photoView->image(), expected));
    // The result is kept under the colour's key for a later touch and under "color" for the frame
    // worker.
    EXPECT_TRUE(sameBytes(owner.colours->get("beauty_smart.jpg"), expected));
    EXPECT_TRUE(sameBytes(owner.pictures->get("color"), expected));
    EXPECT_NE(owner.frameOverlay->image(), nullptr);  // the clear layer of "no frame"
    EXPECT_EQ(vale->passesStarted(), 0);
}

TEST_F(ItemStripViews, TheNoneColourShowsTheUneditedPhotoAtOnceWhateverElseIsChosen) {
    StripOwner owner({320, 240});
    *owner.slots = {"beauty_vale.jpg", "sp.png", "fr.png", kNone};
    // A colour result is stored first, so the last check shows whether the none touch drops it.
    owner.pictures->set("color", photo(5, 5));
    auto none = owner.item<colorView>(kNone, owner.colourMarks);
    touch(*none);
    EXPECT_EQ(none->passesStarted(), 0);
    EXPECT_FALSE(overlayShown());
    // The photo view gets the origin picture object itself, with no pass and no overlay.
    EXPECT_EQ(owner.photoView->image(), owner.pictures->get("origin"));
    // The frame slot held a frame: the colour result stays.
    EXPECT_NE(owner.pictures->get("color"), nullptr);
}

TEST_F(ItemStripViews, ACachedColourRunsOnlyTheFrameWorkerWithoutOverlay) {
    StripOwner owner({320, 240});
    const auto cached = photo(64, 48);
    // The colour's result is already cached, so only the frame worker runs for this touch.
    owner.colours->set("beauty_smart.jpg", cached);
    auto smart = owner.item<colorView>("beauty_smart.jpg", owner.colourMarks);
    touch(*smart);
    EXPECT_EQ(smart->passesStarted(), 1);
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(smart->alterView(), nullptr);
    // Pointer equality: the worker shows the cached picture object itself.
    ASSERT_TRUE(driver_.pumpUntil([&] { return owner.photoView->image() == cached; }));
}

TEST_F(ItemStripViews, FramePicturesGiveTheirContainerSizes) {
    // Square, 4:3 and 3:4 frame pictures, each file named by a prefix before the shared key
    // fr.png.
    frameFile("11fr.png", 640, 640);
    frameFile("43fr.png", 640, 480);
    frameFile("34fr.png", 480, 640);
    struct Case {
        kit::Size photoView;
        kit::Size container;
    };
    // Square and 4:3 photos keep their size; the 240x320 photo's container becomes 319.5x426,
    // which is 3:4 like the 480x640 frame.
    for (const Case& c : {Case{{320, 320}, {320, 320}}, Case{{320, 240}, {320, 240}}, Case{{240, 320}, {319.5, 426}}}) {
        SCOPED_TRACE(c.photoView.width);
        StripOwner owner(c.photoView);
        const kit::Point centre = owner.allView->center();
        auto framed = owner.item<frameView>("fr.png", owner.frameMarks);
        touch(*framed);
        EXPECT_EQ((*owner.slots)[2], "fr.png");
        ASSERT_TRUE(settle());
        EXPECT_DOUBLE_EQ(owner.allView->frame().width(), c.container.width);
        EXPECT_DOUBLE_EQ(owner.allView->frame().height(), c.container.height);
        // The container resizes about its own centre, and the overlay and the photo view follow
        // it.
        EXPECT_EQ(owner.allView->center(), centre);
        EXPECT_EQ(owner.frameOverlay->frame(), owner.allView->frame());
        EXPECT_EQ(owner.photoView->center(), owner.frameOverlay->center());
        // The overlay's pixel width shows which file was read: 640 for the square and 4:3 frames,
        // 480 for the 3:4 one.
        EXPECT_EQ(owner.frameOverlay->image()->pixelWidth(), c.container.width == 320 ? 640 : 480);
        // The frame worker shows the colour result it made, kept for the next pass.
        EXPECT_EQ(owner.photoView->image(), owner.pictures->get("color"));
    }
}

TEST_F(ItemStripViews, TheBasePassNeedsExactlyFourSlots) {
    // Three slots and five slots each start no pass for either item type.
    for (size_t n : {3u, 5u}) {
        StripOwner owner({320, 240});
        owner.slots->resize(n, kNone);
        auto special = owner.item<SpecialView>("sp.png", owner.specialMarks);
        special->dealImage();
        EXPECT_EQ(special->passesStarted(), 0) << n;
        owner.frameMarks->clear();
        auto framed = owner.item<frameView>("fr.png", owner.frameMarks);
        framed->dealImage();
        EXPECT_EQ(framed->passesStarted(), 0) << n;
    }
    EXPECT_FALSE(overlayShown());
}

TEST_F(ItemStripViews, GoneSharedFieldsOrAnAbandonedItemChangeNoView) {
    StripOwner owner({320, 240});
    auto smart = owner.item<colorView>("beauty_smart.jpg", owner.colourMarks);
    auto slots = owner.slots;
    owner.slots.reset();
    slots.reset();  // the owner let go of its slots: a touch is a logged failure
    touch(*smart);
    EXPECT_EQ(smart->passesStarted(), 0);

    StripOwner second({320, 240});
    auto vale = second.item<colorView>("beauty_vale2.jpg", second.colourMarks);
    (*second.slots)[0] = kNone;
    touch(*vale);
    ASSERT_EQ(vale->passesStarted(), 1);
    // The item is marked abandoned while its pass runs; the test expects the finished pass to
    // leave the photo view without a picture.
    vale->setMemoryLeak(true);
    ASSERT_TRUE(settle());
    EXPECT_EQ(second.photoView->image(), nullptr);
}

TEST_F(ItemStripViews, ASlowOlderPassNeverOverwritesANewerOne) {
    StripOwner owner({320, 240});
    std::mutex mutex;
    std::condition_variable cv;
    bool open = false;
    // The gate runs inside each pass with the item's key and holds only the smart pass until open
    // is set under the mutex.
    BaseImageView::setPassGate([&](const std::string& item) {
        std::unique_lock lock(mutex);
        if (item == "beauty_smart.jpg") cv.wait(lock, [&] { return open; });  // only the older pass waits
    });
    auto first = owner.item<colorView>("beauty_smart.jpg", owner.colourMarks);
    auto second = owner.item<colorView>("beauty_vale.jpg", owner.colourMarks);
    (*owner.slots)[0] = kNone;
    touch(*first);
    touch(*second);
    const auto newer = dealImagePart::afterDealImageWithSpecialColorFrame(owner.pictures->get("origin"), kNone,
                                                                         "beauty_vale.jpg", kNone, kit::Size{320, 240});
    // The newer vale pass finishes first while smart waits at the gate; a null alter view marks it
    // done.
    ASSERT_TRUE(driver_.pumpUntil([&] { return second->alterView() == nullptr; }));
    EXPECT_TRUE(sameBytes(owner.photoView->image(), newer));
    {
        std::lock_guard lock(mutex);
        open = true;
        cv.notify_all();
    }
    // Once released, the older smart pass finishes, but the picture, the overlay and slot 0 stay
    // as the newer pass left them.
    ASSERT_TRUE(driver_.pumpUntil([&] { return first->alterView() == nullptr; }));
    EXPECT_TRUE(sameBytes(owner.photoView->image(), newer));
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ((*owner.slots)[0], "beauty_vale.jpg");
}

TEST_F(ItemStripViews, AMultiPhotoViewGoesThroughTheMultiPhotoWorker) {
    // The photo view holds a container of two 310x155 image views, one above the other, one for
    // each tile.
    StripOwner owner({310, 310});
    auto container = kit::View::make(kit::Rect(0, 0, 310, 310));
    for (int i = 0; i < 2; ++i) container->addSubview(kit::View::make<kit::ImageView>(kit::Rect(0, i * 155.0, 310, 155)));
    owner.photoView->addSubview(container);
    *owner.tiles = {photo(62, 31), photo(62, 31)};
    auto special = owner.item<SpecialView>("sp.png", owner.specialMarks);
    touch(*special);
    ASSERT_TRUE(settle());
    ASSERT_NE(owner.photoView->image(), nullptr);
    // The worker puts a 640-pixel-wide result on the photo view and hides the tiled container.
    EXPECT_EQ(owner.photoView->image()->pixelWidth(), 640);
    EXPECT_TRUE(container->isHidden());
    EXPECT_EQ(container->frame(), kit::Rect(0, 0, 310, 310));  // its frame is given back
    EXPECT_EQ(container->subviews()[1]->frame(), kit::Rect(0, 155, 310, 155));
    // The first tile view has been given a picture.
    EXPECT_NE(static_cast<kit::ImageView*>(container->subviews()[0].get())->image(), nullptr);
}

// Records each delegate call in order, with the key for set_img_string.
struct Placer : createDecorateDelegate {
    std::vector<std::string> calls;
    void set_img_string(const std::string& key) override { calls.push_back("set " + key); }
    void create_decorate(const void*) override { calls.push_back("create"); }
    void delete_all_decorate(const void*) override { calls.push_back("delete all"); }
};

TEST_F(ItemStripViews, DecorationTouchesTellTheDelegate) {
    struct Case {
        std::string key;
        bool alreadyMarked;
        std::vector<std::string> calls;
    };
    // Smoke and bishua keys are set on the delegate but only smoke is also created; none deletes
    // all decorations; an item already marked tells the delegate nothing.
    const Case cases[] = {
        {"beauty_decorate_pic_smoke_1.png", false, {"set beauty_decorate_pic_smoke_1.png", "create"}},
        {"beauty_decorate_bishua_3.png", false, {"set beauty_decorate_bishua_3.png"}},
        {kNone, false, {"delete all"}},
        {"beauty_decorate_pic_smoke_1.png", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        StripOwner owner({320, 240});
        auto placer = std::make_shared<Placer>();
        auto ids = std::make_shared<std::map<std::string, std::string>>();
        (*ids)["beauty_decorate_pic_smoke_1.png"] = "109101";
        auto other = owner.item<beauty_decorate>("other.png", owner.decorationMarks);
        auto item = owner.item<beauty_decorate>(c.key, owner.decorationMarks);
        // A decoration item takes the single decoration marks map instead of the colour, special
        // and frame marks.
        item->setButtonArray(owner.decorationMarks);
        item->setPushId(ids);
        item->setDelegate(placer);
        (*owner.decorationMarks)["other.png"]->setHidden(false);
        (*owner.decorationMarks)[c.key]->setHidden(!c.alreadyMarked);
        touch(*item);
        EXPECT_EQ(placer->calls, c.calls);
        EXPECT_FALSE((*owner.decorationMarks)[c.key]->isHidden());
        // The other item's mark is hidden after a touch on an unmarked item and stays shown when
        // the touched item was already marked.
        EXPECT_EQ((*owner.decorationMarks)["other.png"]->isHidden(), !c.alreadyMarked);
        // None of the decoration cases starts an image pass.
        EXPECT_EQ(item->passesStarted(), 0);
    }
}

}  // namespace
