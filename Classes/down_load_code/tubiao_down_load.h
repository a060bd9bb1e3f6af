#pragma once
// The icon downloader: fetches one catalogue item's icon into the material folder under the
// item's key, unless a file of that name is there already. The reply lands under a temporary
// name and takes the key's name only when it is a complete 200 reply of a picture that
// decodes; anything else leaves the folder as it was.
#include <atomic>
#include <memory>
#include <string>

#include "Classes/down_load_code/down_load_base.h"

// The manager's side: told when the item's icon is in the material folder (worker thread).
class tubiao_down_load_delegate : public down_load_base_delegate {
public:
    virtual void down_load_tubiao_success(const std::string& key) { (void)key; }
};

class tubiao_down_load : public down_load_base {
public:
    static constexpr double kTimeOutSeconds = 80;
    // Shorter replies are no icon.
    static constexpr uint64_t kMinBytes = 100;
    static constexpr uint64_t kMaxBytes = 4ull << 20;

    // None unless the key is a plain file name and the folder URL is given.
    static std::shared_ptr<tubiao_down_load> create(const std::string& key, const std::string& baseUrl);

    void down_load() override;
    // Whether the last run left the icon in the folder.
    bool succeeded() const { return succeeded_.load(); }

private:
    tubiao_down_load(std::string key, std::string baseUrl);
    bool fetch(const std::string& target);

    std::atomic<bool> succeeded_{false};
};
