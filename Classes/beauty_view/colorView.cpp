/*
 * Runs the colour pass of a colour item, either from its own touch with the effect slots or from
 * borrowMe with given keys. It picks the multi-photo worker, the single-photo worker, or the frame
 * worker when the colour result is already cached.
 */
#include "Classes/beauty_view/colorView.h"

#include "Classes/widgets/VexaUtil.h"
#include "kit/foundation/Log.h"

void colorView::touchesBegan(const kit::Touches&, const kit::Event&) { touchItem(0, colorArray, "colorView"); }

void colorView::dealImage() {
    auto list = slots(3);
    if (!list) return;
    // The slots are ordered colour, special, frame, while Keys takes special first, then colour,
    // then frame.
    const Keys keys{(*list)[1], (*list)[0], (*list)[2]};
    auto pictures = imageDic.lock();
    if (!pictures) {
        kit::Log::warning("colorView " + imgStringId + ": the shared pictures are gone");
        return;
    }
    // With no frame chosen, the shared "color" picture is dropped before the pass runs.
    if (keys.frame == kNone) pictures->erase("color");
    colourPass(keys, true);
}

void colorView::borrowMe(const std::string& colour, const std::string& special, const std::string& frame) {
    auto list = effectArray.lock();
    if (!list || list->empty()) return;
    colourPass(Keys{special, colour, frame}, false);
}

void colorView::colourPass(const Keys& keys, bool fromTouch) {
    bool started = true;
    if (isMultiPhoto()) {
        started = startWorker(Worker::Multi, keys, nullptr, true);
    } else if (fromTouch && imgStringId == kNone) {
        showNow(origin());
        return;
    } else {
        auto colours = colorImageDic.lock();
        if (!colours) {
            kit::Log::warning("colorView " + imgStringId + ": the colour results are gone");
            return;
        }
        const bool cached = colours->contains(keys.colour);
        // A cached colour result needs only the frame worker, and passing !cached runs it without
        // the overlay.
        started = startWorker(cached ? Worker::Frame : Worker::Single, keys, origin(), !cached);
    }
    // A worker that could not start is reported as a memory-allocation error.
    if (!started) VexaUtil::showMenAllocError();
}
