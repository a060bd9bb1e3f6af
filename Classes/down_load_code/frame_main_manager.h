#pragma once
// The frame pack's manager in its least form: it keeps what its maker gives it, reads the
// frame catalogue and queues at its download host an icon downloader for every item of
// download type 1. It builds no strip yet. The catalogue is read on a worker and looked at
// from the main thread, so it sits behind a lock.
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

class frame_main_manager : public tubiao_down_load_delegate, public std::enable_shared_from_this<frame_main_manager> {
public:
    // init_with_download_xml_link:with_delegate:with_base_url: (the host is not owned).
    static std::shared_ptr<frame_main_manager> create(std::string xmlLink, std::weak_ptr<add_down_load_delegate> host,
                                                      std::string baseUrl);

    // The strip for the key; type 1 on a spliced collage, 2 otherwise. None is built yet.
    kit::ViewPtr init_frame_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate, const std::string& key,
                                   int type);
    // Reads the catalogue on the calling thread (a worker); without one, all stays as it was.
    void down_load_by_xml();
    void clear_frame_scroll_view();

    const std::string& xmlLink() const { return xmlLink_; }
    const std::string& baseUrl() const { return baseUrl_; }
    std::shared_ptr<add_down_load_delegate> host() const { return host_.lock(); }
    std::optional<std::vector<material_catalogue::FrameItem>> catalogue() const;
    // The words of the last failed read.
    std::string err_msg() const;
    // The type the last strip was asked for; 0 before any.
    int lastStripType() const;

private:
    frame_main_manager(std::string xmlLink, std::weak_ptr<add_down_load_delegate> host, std::string baseUrl);

    const std::string xmlLink_;
    const std::string baseUrl_;
    const std::weak_ptr<add_down_load_delegate> host_;
    mutable std::mutex mutex_;  // guards the fields below (the worker reads, the main thread looks)
    std::optional<std::vector<material_catalogue::FrameItem>> catalogue_;
    std::string err_msg_;
    int stripType_ = 0;
    kit::ViewPtr frame_scrl;
};
