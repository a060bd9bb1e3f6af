#pragma once
// A downloader: fetches the files of one material item on the calling thread (the download
// host's worker) into the material folder and reports to the pack manager that made it.
// The download panel showing the item may be its progress delegate and lend it a bar.
// Neither is owned. The host sets the bar and the progress delegate on the main thread while
// the worker reads them, so both sit behind one lock and a reader holds the delegate alive
// for its call.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class UIProgressBar;

// Runs fn now on the main thread, else queues it there. Workers never wait for the main
// thread: queued work keeps its order, and a worker never blocks the process's end.
void down_load_on_main(std::function<void()> fn);

// What a downloader reports to its manager; each kind of downloader adds its own reports.
class down_load_base_delegate {
public:
    virtual ~down_load_base_delegate() = default;
};

// What a download panel hears about an item it shows (on the download worker).
class down_load_data_for_change_progress {
public:
    virtual ~down_load_data_for_change_progress() = default;
    virtual void down_load_change_state_end(const std::string& key) { (void)key; }
    virtual void down_load_change_state_fail(const std::string& key) { (void)key; }
};

class down_load_base {
public:
    // An icon shorter than this is no icon.
    static constexpr size_t kMinIconBytes = 100;
    // Steps taken after the last file, before the success is reported.
    static constexpr int kClosingSteps = 6;

    // init_with_img:with_array:with_url: — none when the key or the folder URL is empty, or
    // the key is no plain file name (every file it writes is named after it).
    template <typename T>
    static std::shared_ptr<T> init_with_img(const std::string& key, std::vector<std::string> files,
                                            const std::string& baseUrl) {
        if (!validKey(key) || baseUrl.empty()) return nullptr;
        return std::make_shared<T>(key, std::move(files), baseUrl);
    }

    down_load_base(std::string key, std::vector<std::string> files, std::string baseUrl);
    virtual ~down_load_base();
    down_load_base(const down_load_base&) = delete;
    down_load_base& operator=(const down_load_base&) = delete;

    // Runs the whole download on the calling thread; the base has nothing to fetch.
    virtual void down_load() {}
    // The reports a subclass passes on to its manager; nothing in the base.
    virtual void down_load_success(const std::string& key) { (void)key; }
    virtual void down_load_success(const std::string& key, const std::string& flag) {
        (void)key;
        (void)flag;
    }
    virtual void down_load_fail(const std::string& key) { (void)key; }

    // The item's key: its icon's file name and the stem of its other files.
    const std::string& return_down_load_img_str() const { return _down_load_img_str; }
    const std::string& baseUrl() const { return _down_load_base_url; }
    const std::vector<std::string>& fileNames() const { return _down_load_img_array; }

    // Keeps the bar and shows it; none is ignored. Main thread.
    void set_progressed_view(const std::shared_ptr<UIProgressBar>& bar);
    std::shared_ptr<UIProgressBar> _return_progressed_view() const;
    void setProgress_delegate(std::weak_ptr<down_load_data_for_change_progress> d);
    // The panel to tell, kept alive by the caller for the length of its call; none when cleared
    // or gone.
    std::shared_ptr<down_load_data_for_change_progress> progress_delegate() const;
    void setDelegate(std::weak_ptr<down_load_base_delegate> d);
    std::shared_ptr<down_load_base_delegate> delegate() const;

    // One progress step: the count grows, the bar shows count / total (hidden once they meet;
    // full when no name counts). Main thread.
    void increment_progress_view();
    int downLoadCount() const;
    // Names longer than five characters: the steps that fill the bar.
    int progressTotal() const;

    static bool validKey(const std::string& key);
    // A file name's length in characters (the rules on short names count those).
    static size_t characters(const std::string& text);

protected:
    // The body of base URL + name (the name percent-encoded), or nothing: a failed or short
    // reply, an empty body, or — when `picture` — bytes that are no picture.
    std::optional<std::string> fetch(const std::string& name, bool picture) const;
    // Writes the bytes as the plain name in the material folder; false when it cannot.
    static bool store(const std::string& name, const std::string& bytes);
    static bool inMaterialFolder(const std::string& name);
    // The icon in the material folder: already there, or fetched (at least 100 bytes of a
    // picture) and written now.
    bool ensureIcon() const;
    // A progress step counted here and shown on the main thread.
    void stepOnMain();
    // The failure report: the panel first, then the manager.
    void reportFailure();
    // The success path: six more steps, the report, then the panel.
    template <typename Report>
    void reportSuccess(Report report) {
        for (int i = 0; i < kClosingSteps; ++i) stepOnMain();
        report();
        if (auto panel = progress_delegate()) panel->down_load_change_state_end(_down_load_img_str);
    }

    template <typename D>
    std::shared_ptr<D> delegateAs() const {
        return std::dynamic_pointer_cast<D>(delegate());
    }

private:
    const std::string _down_load_img_str;
    const std::string _down_load_base_url;
    const std::vector<std::string> _down_load_img_array;
    mutable std::mutex mutex_;  // guards the links and the count below (main thread and the worker)
    int _down_load_count = 0;
    std::weak_ptr<down_load_base_delegate> delegate_;
    std::weak_ptr<down_load_data_for_change_progress> progress_delegate_;
    std::shared_ptr<UIProgressBar> _request_progress_view;
};
