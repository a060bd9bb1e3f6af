/*
 * Builds the strip a material_strip_order asks for, by its kind: a frame strip (with or without an
 * item count), a paged decoration grid, or a decoration strip. Each strip first gets the order's
 * delegates, then its positions, names, flags and key. installStrips registers makeStrip as the
 * maker.
 */
#include "Classes/beauty_view/material_strip_maker.h"

#include "Classes/beauty_view/special_decorate.h"

namespace material_strips {

std::shared_ptr<material_strip> makeStrip(const material_strip_order& order) {
    switch (order.kind) {
    case material_strip_kind::frame:
    case material_strip_kind::frame_without_more: {
        auto strip = kit::View::make<frame_scroll_view>(order.frame);
        strip->setStripDelegate(order.delegate);
        strip->setShow_delegate(order.frame_show);
        // Only the frame kind passes the count; frame_without_more uses the overload without it.
        if (order.kind == material_strip_kind::frame)
            strip->initWithFrame(order.pos, order.name, order.flag, order.count, order.key);
        else
            strip->initWithFrame(order.pos, order.name, order.flag, order.key);
        return strip;
    }
    case material_strip_kind::special_decorate: {
        // Laid out on the 320-point grid, then moved to the screen's own rectangle.
        auto grid = kit::View::make<special_decorate>(kit::Rect(0, 50, 320, 330));
        grid->setStripDelegate(order.delegate);
        grid->setShow_delegate(order.decorate_show);
        grid->initWithFrame(order.pos, order.name, order.flag, order.count, order.key);
        // setFrame comes after initWithFrame, so the items are laid out on the grid rectangle
        // before the view moves to the order's frame.
        grid->setFrame(order.frame);
        grid->setShowsHorizontalScrollIndicator(false);
        grid->setShowsVerticalScrollIndicator(false);
        grid->setPagingEnabled(true);
        grid->setUserInteractionEnabled(true);
        grid->setDirectionalLockEnabled(true);
        grid->setBounces(true);
        return grid;
    }
    case material_strip_kind::decorate: {
        auto strip = kit::View::make<decorate_scroll_view>(order.frame);
        strip->setStripDelegate(order.delegate);
        strip->setShow_delegate(order.decorate_show);
        strip->initWithFrame(order.pos, order.name, order.flag, order.count, order.key);
        return strip;
    }
    }
    // Reached only for a kind value that matches none of the enumerators handled above.
    return nullptr;
}

void installStrips() { setMaker(&makeStrip); }

}  // namespace material_strips
