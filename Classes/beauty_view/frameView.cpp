#include "Classes/beauty_view/frameView.h"

void frameView::dealImage() {
    auto list = effectArray.lock();
    if (!list || list->size() != 4) return;
    const Keys keys{(*list)[1], (*list)[0], (*list)[2]};
    // A multi-photo view has no single picture to frame: its photos go through again.
    if (isMultiPhoto()) {
        startWorker(Worker::Multi, keys, nullptr, true);
    } else {
        startWorker(Worker::Frame, keys, origin(), true);
    }
}
