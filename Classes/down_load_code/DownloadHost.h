#pragma once
// The download host's machinery, one per host screen (the editor, the material centre, the
// free collage): a first-in first-out queue of downloaders run strictly one after another by
// one worker, the panel being shown, and the two walks that connect the queued downloads to
// that panel's progress bars and let go of it.
//
// The queue exists exactly while a worker drains it. The worker keeps this component and its
// owner (the host screen) alive until the queue is empty, so a host that closes still
// finishes its downloads. Appends come from any thread; the panel operations and both walks
// run on the main thread.
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "kit/foundation/NotificationCenter.h"

class down_load_base;
class down_load_base_view;
class down_load_base_view_removeFromView;
namespace kit {
class View;
}

class DownloadHost : public std::enable_shared_from_this<DownloadHost> {
public:
    using Queue = std::vector<std::shared_ptr<down_load_base>>;

    struct Options {
        // Where a shown panel goes; empty (or answering none): the key window.
        std::function<std::shared_ptr<kit::View>()> panelParent;
        // False: a shown panel is only added to the screen; it is not recorded and the host is
        // not its remove delegate.
        bool recordsPanel = true;
        // True: the shown panel is one slot shared by every host with this option (the
        // editors'), else the host's own.
        bool sharedPanelSlot = false;
        // True: a recorded panel that leaves the screen by any path (its manager broadcasts
        // "down_load_base_will_remove_from_superview") runs the release walk.
        bool observesPanelClosing = true;
    };

    // The owner is held strongly by a running worker only.
    static std::shared_ptr<DownloadHost> create(std::weak_ptr<void> owner, Options options);
    DownloadHost(const DownloadHost&) = delete;
    DownloadHost& operator=(const DownloadHost&) = delete;

    // down_load_all_info: appends; the first append to an absent queue starts a worker.
    void down_load_all_info(const std::shared_ptr<down_load_base>& downloader);
    // show_down_load_view: records the panel (weakly), makes the remove delegate its
    // remove delegate and adds it on top of the parent.
    void show_down_load_view(const std::shared_ptr<down_load_base_view>& panel,
                             std::weak_ptr<down_load_base_view_removeFromView> removeDelegate);
    // The wiring walk: with a panel shown and a queue, each queued downloader the panel has a
    // bar for gets the bar and the panel as its progress delegate.
    void down_load_view_did_need_to_update();
    // The release walk: every queued downloader loses its progress delegate, then the panel
    // is forgotten. The downloads go on.
    void down_load_base_view_removeFromSuperView();

    // The shown panel; none once it has gone.
    std::shared_ptr<down_load_base_view> currentPanel() const;
    // A copy of the queue; none while no worker runs.
    std::optional<Queue> _all_down_load_info() const;
    // Workers started so far (one per time the queue came into being).
    size_t workersStarted() const;
    // Told on the worker's thread right after it found the queue empty and dropped it.
    void setWorkerEndedHook(std::function<void()> hook);

private:
    DownloadHost(std::weak_ptr<void> owner, Options options);
    // down_load_fshb: drains the queue.
    void runQueue(std::shared_ptr<void> keepOwner);
    std::weak_ptr<down_load_base_view>& panelSlot();
    const std::weak_ptr<down_load_base_view>& panelSlot() const;

    const std::weak_ptr<void> owner_;
    const Options options_;
    mutable std::mutex queueLock_;  // guards queue_, workers_ and workerEnded_
    std::optional<Queue> queue_;
    size_t workers_ = 0;
    std::function<void()> workerEnded_;
    std::weak_ptr<down_load_base_view> panel_;  // main thread only
    kit::Observation panelClosing_;
};
