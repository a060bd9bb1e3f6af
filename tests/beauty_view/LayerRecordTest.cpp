#include <gtest/gtest.h>

#include <cmath>

#include "Classes/beauty_view/model/decorate_xy_tran.h"
#include "kit/ui/View.h"

namespace {

// A layer as the editor turns it: a quarter turn and twice the size.
std::shared_ptr<kit::View> turnedLayer() {
    auto layer = kit::View::make(kit::Rect(10, 40, 300, 400));
    layer->setTransform(kit::AffineTransform::scale(2, 2).rotated(M_PI / 2));
    return layer;
}

void expectNear(const kit::Rect& a, const kit::Rect& b) {
    EXPECT_NEAR(a.x(), b.x(), 1e-6);
    EXPECT_NEAR(a.y(), b.y(), 1e-6);
    EXPECT_NEAR(a.width(), b.width(), 1e-6);
    EXPECT_NEAR(a.height(), b.height(), 1e-6);
}

}  // namespace

TEST(LayerRecord, KeepsWhatItWasMadeWithWhenTheViewMovesOn) {
    auto layer = turnedLayer();
    const decorate_xy_tran full(layer->center(), layer->transform(), layer->frame());
    const decorate_xy_tran bare(layer->center(), layer->transform());
    const kit::Rect frameThen = layer->frame();

    layer->setCenter({0, 0});
    layer->setTransform(kit::AffineTransform::identity());
    layer->setFrame(kit::Rect(1, 2, 3, 4));

    for (const auto* r : {&full, &bare}) {
        EXPECT_EQ(r->return_cp_x(), 160.0f);
        EXPECT_EQ(r->return_cp_y(), 240.0f);
        EXPECT_EQ(r->return_xy_trans(), kit::AffineTransform::scale(2, 2).rotated(M_PI / 2));
    }
    ASSERT_TRUE(full.return_xy_tran_frame());
    EXPECT_EQ(*full.return_xy_tran_frame(), frameThen);
    EXPECT_FALSE(bare.return_xy_tran_frame());
    // The centre is handed out in place: the same float on every call.
    EXPECT_EQ(&full.return_cp_x(), &full.return_cp_x());
}

TEST(LayerRecord, PutsAScaledTurnedLayerBackWhereItStood) {
    auto layer = turnedLayer();
    const decorate_xy_tran record(layer->center(), layer->transform(), layer->frame());

    // A new screen's layer, built at its own size, placed by the record as the layer
    // layout does: the transform, then the frame, then the centre.
    auto restored = kit::View::make(kit::Rect(0, 0, 320, 427));
    restored->setTransform(record.return_xy_trans());
    restored->setFrame(*record.return_xy_tran_frame());
    restored->setCenter({record.return_cp_x(), record.return_cp_y()});
    EXPECT_NEAR(restored->bounds().size.width, 300, 1e-6);
    EXPECT_NEAR(restored->bounds().size.height, 400, 1e-6);
    expectNear(restored->frame(), layer->frame());

    // A decoration's record has no frame: only the transform and the centre are given.
    const decorate_xy_tran deco(layer->center(), layer->transform());
    auto sticker = kit::View::make(kit::Rect(0, 0, 60, 30));
    sticker->setTransform(deco.return_xy_trans());
    sticker->setCenter({deco.return_cp_x(), deco.return_cp_y()});
    EXPECT_EQ(sticker->bounds().size, (kit::Size{60, 30}));
    EXPECT_EQ(sticker->center(), (kit::Point{160, 240}));
}
