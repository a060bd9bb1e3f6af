/*
 * Handles a touch on a decoration item. It shows only this item's mark among the strip's marks. It
 * then tells the delegate either to place the chosen decoration, reporting a statistics event
 * unless the item is a brush, or, for the none item, to delete every decoration.
 */
#include "Classes/beauty_view/beauty_decorate.h"

#include <charconv>

#include "Classes/ExceptionReportting/Reporting.h"
#include "kit/foundation/Log.h"

void beauty_decorate::touchesBegan(const kit::Touches&, const kit::Event&) {
    auto mark = button.lock();
    // A mark that is already showing means this item is the current choice, so touching it again
    // does nothing.
    if (mark && !mark->isHidden()) return;
    if (auto marks = _button_array.lock())
        for (const auto& [key, m] : *marks)
            if (m) m->setHidden(true);
    if (mark) mark->setHidden(false);

    auto d = delegate.lock();
    if (!d) return;
    if (imgStringId != kNone) {
        d->set_img_string(imgStringId);
        if (imgStringId.rfind(kBrushPrefix, 0) == 0) return;
        const std::string eventKey = "beauty_decorate_pic_smoke_" + std::to_string(mark ? mark->tag() : 0) + ".png";
        auto ids = pushIdDic.lock();
        auto it = ids ? ids->find(eventKey) : decltype(ids->end()){};
        int event = 0;
        if (ids && it != ids->end()) {
            const std::string& text = it->second;
            // from_chars accepts a leading decimal prefix, so "12x" reports event 12, while "x12"
            // reports nothing.
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), event);
            if (ec == std::errc()) Reporting::sharedInstance()->pushEvent(event, "");
        } else {
            kit::Log::info("decoration " + imgStringId + ": no event id for " + eventKey);
        }
        d->create_decorate(nullptr);
    } else {
        d->delete_all_decorate(nullptr);
    }
}
