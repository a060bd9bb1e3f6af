#pragma once
// The frame packs' manager: it builds the frame strip from the frame tables, reads the frame
// catalogue and fetches the icons of frames listed at once, splits the catalogue into what
// the download panel offers and what it lists for deletion, queues the downloads on its
// download host and turns every result into a table write, a strip update and, after a
// series with failures, one alert.
//
// Threads: its maker's worker (creation, catalogue reads), the main thread (strips, panels,
// deletions), a worker per listed cell tapped, and the host's worker (every job result). One
// lock guards the pending list, the catalogue and the maps; no call leaves it held.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Classes/HttpOperator/HttpOperator.h"
#include "Classes/down_load_code/database_manager/material_store.h"
#include "Classes/down_load_code/down_load_base_view.h"
#include "Classes/down_load_code/down_load_xml_base.h"
#include "Classes/down_load_code/frame_down_load.h"
#include "Classes/down_load_code/material_strip.h"
#include "kit/ui/View.h"

class add_down_load_delegate;
class beauty_frame_db;
class scroll_base_view_change_delegate;

class frame_main_manager : public frame_tubiao_down_load_delegate,
                           public frame_sub_down_load_delegate,
                           public frame_youhuo_down_load_delegate,
                           public frame_power_down_load_delegate,
                           public down_load_frame_xml_dic_delegate,
                           public frame_show_down_load_view_delegate,
                           public frame_down_load_delegate,
                           public std::enable_shared_from_this<frame_main_manager> {
public:
    static constexpr const char* kCurrentKey = "beauty_SourcePicture.jpg";
    static constexpr const char* kPanelTitle = "边框";
    static constexpr const char* kFailureFormat = "有%d个边框下载失败";
    static constexpr const char* kPanelClosed = "down_load_base_will_remove_from_superview";

    // init_with_download_xml_link:with_delegate:with_base_url: (the host is not owned).
    static std::shared_ptr<frame_main_manager> create(std::string xmlLink, std::weak_ptr<add_down_load_delegate> host,
                                                      std::string baseUrl);
    ~frame_main_manager() override;

    // --- catalogue (the calling thread: a worker)
    void down_load_by_xml();
    void down_load_xml(const std::string& url);
    void down_load_xml_by_url(const std::string& url);

    // --- strip (main thread)
    kit::ViewPtr init_frame_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate, const std::string& key,
                                   int type);
    void reset_frame_scrl();
    void clear_frame_scroll_view();
    // A strip from maps the caller gives; its flag map is kept as the big-frame flags, which
    // the job results then keep in step. The no-source variant asks for the strip without
    // its frame cell.
    kit::ViewPtr init_bs_frame_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                      const material_store::PlaceMap& pos, const material_store::TextMap& name,
                                      const material_store::TextMap& flag, const std::string& key);
    kit::ViewPtr init_bs_frame_no_source_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                                const material_store::PlaceMap& pos,
                                                const material_store::TextMap& name,
                                                const material_store::TextMap& flag, const std::string& key);
    // Only for a key the big-frame flags already hold.
    void set_bs_flag_for_key(const std::string& key, const std::string& flag);
    std::optional<material_store::TextMap> bsFlagMap() const;
    int return_download_able_count();

    // --- panel and downloads
    void show_frame_down_load() override;
    void download_frame_img_with_key(const std::string& key) override;
    void downloading_frame_img_with_key(const std::string& key);
    void down_load_frame(const std::vector<std::string>& keys) override;
    void delete_down_load_frame(const std::vector<std::string>& keys) override;
    void down_load_base_will_remove_from_superview() override;
    void down_load_frame_xml_over(const std::optional<FrameCatalogue>& dic, const std::vector<std::string>* thumb,
                                  const std::vector<std::string>* big_thumb) override;

    // --- job results (the host's worker)
    void down_load_frame_tubiao_success(const std::string& key) override;
    void frame_down_load_succece(const std::string& key, const std::string& flag) override;
    void frame_down_load_fail(const std::string& key) override;
    void frame_youhuo_down_load_succece(const std::string& key, const std::string& flag) override;
    void frame_youhuo_down_load_fail(const std::string& key) override;
    void frame_power_down_load_succece(const std::string& key, const std::string& flag) override;

    // The process-wide count of failed new-frame downloads since the last strip build.
    static int failureCount();
    static void show_down_fail_count(int count);

    std::shared_ptr<add_down_load_delegate> down_and_view_delegate() const { return host_.lock(); }
    void setDown_and_view_delegate(std::weak_ptr<add_down_load_delegate> host);
    const std::string& xmlLink() const { return _xml_url; }
    const std::string& baseUrl() const { return _base_url; }
    std::optional<FrameCatalogue> return_frame_xml_dic() const;
    // Lookups in the loaded maps: "无" for a key without a name, "00" (or none) without an id.
    std::string frame_name_by_key(const std::string& key) const;
    std::string return_frame_id_by_key(const std::string& key) const;
    std::optional<std::string> _return_frame_id_by_name(const std::string& key) const;
    material_store::TextMap return_push_id() const;
    // Loads the flags of every frame row.
    void reset_frame_all();
    std::vector<std::string> pendingDownloads() const;
    material_store::TextMap flagMap() const;
    material_store::TextMap allFlagMap() const;
    // The words of the last failed catalogue read.
    std::string err_msg() const;
    // The type the last strip was asked for; 0 without a strip.
    int lastStripType() const;
    bool hasStrip() const;

private:
    frame_main_manager(std::string xmlLink, std::weak_ptr<add_down_load_delegate> host, std::string baseUrl);
    // Reloads the strip maps for the type (type 2: the full load, else the piece frames).
    void reset_frame_db();
    void refreshMaps(bool withAllFlags);
    std::shared_ptr<material_strip> strip() const;
    void removePending(const std::string& key);
    std::optional<std::string> firstPending() const;
    void markFirstPending();
    // The row of a finished download, written again from the catalogue when it has gone.
    bool markDownloaded(const std::string& key, const std::string& count);
    kit::ViewPtr buildGivenStrip(std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                 const material_store::PlaceMap& pos, const material_store::TextMap& name,
                                 const material_store::TextMap& flag, const std::string& key);
    std::optional<size_t> catalogueIndex(const FrameCatalogue& dic, const std::string& key) const;
    // Shows the order's strip; given big-frame flags are kept with it and zero the failures.
    kit::ViewPtr showStrip(material_strip_order& order, std::weak_ptr<scroll_base_view_change_delegate> delegate,
                           const std::string& key, const std::optional<material_store::TextMap>& bsFlags);

    const std::string _xml_url;
    const std::string _base_url;
    const std::shared_ptr<beauty_frame_db> frame_db;
    mutable std::mutex mutex_;  // guards every field below
    std::weak_ptr<add_down_load_delegate> host_;
    std::weak_ptr<material_strip> frame_scrl;
    std::vector<std::string> _frame_down_load_array;
    std::optional<FrameCatalogue> _frame_down_load_xml_dic;
    std::shared_ptr<down_load_frame_xml_dic> frame_xml;
    material_store::PlaceMap posMap_;
    material_store::TextMap nameMap_, flagMap_, allFlagMap_, idMap_, pushIdMap_;
    std::optional<material_store::TextMap> _bs_flag_dic;
    int _frame_type = 0;
    std::string err_msg_;
};
