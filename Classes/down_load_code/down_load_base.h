#pragma once
// A downloader: fetches the files of one material item on the calling thread (the download
// host's worker). The pack manager that made it is its delegate; the download panel showing
// the item may be its progress delegate and give it a progress bar. Neither is owned.
// The host sets the bar and the progress delegate on the main thread while the worker reads
// them, so both sit behind one lock and a reader holds the delegate alive for its call.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kit {
class ProgressView;
}

// What a downloader reports to its manager; each kind of downloader adds its own reports.
class down_load_base_delegate {
public:
    virtual ~down_load_base_delegate() = default;
};

// What a download panel hears about an item it shows.
class down_load_data_for_change_progress {
public:
    virtual ~down_load_data_for_change_progress() = default;
    virtual void down_load_change_state_end(const std::string& key) { (void)key; }
    virtual void down_load_change_state_fail(const std::string& key) { (void)key; }
};

class down_load_base {
public:
    virtual ~down_load_base();
    down_load_base(const down_load_base&) = delete;
    down_load_base& operator=(const down_load_base&) = delete;

    // Runs the whole download on the calling thread; the base has nothing to fetch.
    virtual void down_load() {}

    // The item's key: its main file name.
    const std::string& return_down_load_img_str() const { return _down_load_img_str; }
    const std::string& baseUrl() const { return _down_load_base_url; }
    const std::vector<std::string>& fileNames() const { return _down_load_img_array; }

    // Keeps the bar and shows it; none is ignored. Main thread.
    void set_progressed_view(const std::shared_ptr<kit::ProgressView>& bar);
    std::shared_ptr<kit::ProgressView> _return_progressed_view() const;
    void setProgress_delegate(std::weak_ptr<down_load_data_for_change_progress> d);
    // The panel to tell, kept alive by the caller for the length of its call; none when cleared
    // or gone.
    std::shared_ptr<down_load_data_for_change_progress> progress_delegate() const;
    void setDelegate(std::weak_ptr<down_load_base_delegate> d);
    std::shared_ptr<down_load_base_delegate> delegate() const;

protected:
    // The key and the folder URL must not be empty (the makers check).
    down_load_base(std::string key, std::vector<std::string> files, std::string baseUrl);

private:
    const std::string _down_load_img_str;
    const std::string _down_load_base_url;
    const std::vector<std::string> _down_load_img_array;
    mutable std::mutex mutex_;  // guards the three links below (main thread and the worker)
    std::weak_ptr<down_load_base_delegate> delegate_;
    std::weak_ptr<down_load_data_for_change_progress> progress_delegate_;
    std::shared_ptr<kit::ProgressView> _request_progress_view;
};
