#pragma once
// What a pack manager asks of its download host (never owned by the manager). A host runs
// the downloaders it is given one after another on one worker of its own; the panel
// operations are optional, a host that leaves them out keeps the defaults.
#include <memory>

class down_load_base;
class down_load_base_view;

class add_down_load_delegate {
public:
    virtual ~add_down_load_delegate() = default;
    // Queues a downloader; none is ignored. Any thread.
    virtual void down_load_all_info(const std::shared_ptr<down_load_base>& downloader) = 0;
    // A manager's panel is ready to be shown. Main thread.
    virtual void show_down_load_view(const std::shared_ptr<down_load_base_view>& panel) { (void)panel; }
    // Downloaders for items chosen in the shown panel were just queued. Main thread.
    virtual void down_load_view_did_need_to_update() {}
};
