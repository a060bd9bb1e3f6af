#pragma once
// A decoration pack's manager in its least form (smoke, words, cartoon, poster decorations
// and collage backgrounds share it): it keeps what its maker gives it, reads the pack's
// catalogue (reused from the disk cache for three days once a reply has been read) and
// queues at its download host an icon downloader for every item of download type 1. It
// builds no strip yet. The catalogue is read on a worker and looked at from the main thread,
// so it sits behind a lock.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Classes/down_load_code/MaterialCatalogue.h"
#include "Classes/down_load_code/tubiao_down_load.h"
#include "kit/ui/View.h"

class add_down_load_delegate;
class scroll_base_view_change_delegate;

class decorate_main_manager : public tubiao_down_load_delegate,
                              public std::enable_shared_from_this<decorate_main_manager> {
public:
    static constexpr const char* kNoDecoration = "beauty_SourcePicture.jpg";

    // init_with_download_xml_link:with_delegate:with_class:with_base_url: — `tableClass` names
    // the pack's material table ("beauty_decorate_smoke", ...); the host is not owned.
    static std::shared_ptr<decorate_main_manager> create(std::string xmlLink,
                                                         std::weak_ptr<add_down_load_delegate> host,
                                                         std::string tableClass, std::string baseUrl);

    // The pack's strips; none is built yet.
    kit::ViewPtr init_special_decorate_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                              const std::string& key);
    kit::ViewPtr init_decorate_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                      const std::string& key, const std::string& cls);
    // Reads the catalogue on the calling thread (a worker); without one, all stays as it was.
    void down_load_by_xml();
    void clear_decorate_scroll_view();

    const std::string& xmlLink() const { return xmlLink_; }
    const std::string& tableClass() const { return tableClass_; }
    const std::string& baseUrl() const { return baseUrl_; }
    std::shared_ptr<add_down_load_delegate> host() const { return host_.lock(); }
    std::string currentKey() const;
    std::optional<std::vector<material_catalogue::DecorationItem>> catalogue() const;
    std::string err_msg() const;

private:
    decorate_main_manager(std::string xmlLink, std::weak_ptr<add_down_load_delegate> host, std::string tableClass,
                          std::string baseUrl);
    // The body from the cache, else from the host (cached once it reads as a catalogue).
    std::optional<std::vector<material_catalogue::DecorationItem>> readCatalogue(std::string& why);

    const std::string xmlLink_;
    const std::string tableClass_;
    const std::string baseUrl_;
    const std::weak_ptr<add_down_load_delegate> host_;
    mutable std::mutex mutex_;  // guards the fields below (the worker reads, the main thread looks)
    std::optional<std::vector<material_catalogue::DecorationItem>> catalogue_;
    std::string current_key = kNoDecoration;
    std::string err_msg_;
    kit::ViewPtr decorate_scrl;
};
