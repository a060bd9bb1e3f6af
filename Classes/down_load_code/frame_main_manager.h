#pragma once
// The frame packs' manager: it builds the frame strip from the frame tables, reads the frame
// catalogue and fetches the icons of frames listed at once, splits the catalogue into what
// the download panel offers and what it lists for deletion, queues the downloads on its
// download host and turns every result into a table write, a strip update and, after a
// series with failures, one alert.
//
// Threads: its maker's worker (creation, catalogue reads), the main thread (strips, panels,
// deletions), a worker per listed cell tapped, and the host's worker (every job result). One
// lock (the base's) guards the pending list, the catalogue and the maps; no call leaves it held.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/HttpOperator/HttpOperator.h"
#include "Classes/down_load_code/database_manager/material_store.h"
#include "Classes/down_load_code/down_load_base_view.h"
#include "Classes/down_load_code/down_load_xml_base.h"
#include "Classes/down_load_code/frame_down_load.h"
#include "Classes/down_load_code/material_pack_manager.h"
#include "Classes/down_load_code/material_strip.h"
#include "kit/ui/View.h"

class add_down_load_delegate;
class beauty_frame_db;
class scroll_base_view_change_delegate;

class frame_main_manager : public material_pack_manager<frame_main_manager, FrameCatalogue>,
                           public frame_tubiao_down_load_delegate,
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

    std::shared_ptr<add_down_load_delegate> down_and_view_delegate() const { return host(); }
    void setDown_and_view_delegate(std::weak_ptr<add_down_load_delegate> host);
    std::optional<FrameCatalogue> return_frame_xml_dic() const;
    // Lookups in the loaded maps: "无" for a key without a name, "00" (or none) without an id.
    std::string frame_name_by_key(const std::string& key) const;
    std::string return_frame_id_by_key(const std::string& key) const;
    std::optional<std::string> _return_frame_id_by_name(const std::string& key) const;
    material_store::TextMap return_push_id() const;
    // Loads the flags of every frame row.
    void reset_frame_all();
    material_store::TextMap allFlagMap() const;
    // The type the last strip was asked for; 0 without a strip.
    int lastStripType() const;

private:
    frame_main_manager(std::string xmlLink, std::weak_ptr<add_down_load_delegate> host, std::string baseUrl);
    // Reloads the strip maps for the type (type 2: the full load, else the piece frames).
    void reset_frame_db();
    void refreshMaps(bool withAllFlags);
    // The row of a finished download, written again from the catalogue when it has gone.
    bool markDownloaded(const std::string& key, const std::string& count);
    // A finished download's row, flags and big-frame flag; false on a table error.
    bool storeDownloaded(const std::string& key, const std::string& count);
    // A series on the strip ended with failures: rebuild, then one alert with their count.
    void reportFailures(int failures);
    kit::ViewPtr buildGivenStrip(std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                 const material_store::PlaceMap& pos, const material_store::TextMap& name,
                                 const material_store::TextMap& flag, const std::string& key);
    // Shows the order's strip; given big-frame flags are kept with it and zero the failures.
    kit::ViewPtr showStrip(material_strip_order& order, std::weak_ptr<scroll_base_view_change_delegate> delegate,
                           const std::string& key, const std::optional<material_store::TextMap>& bsFlags);

    // What the shared steps ask of a manager.
    friend class material_pack_manager<frame_main_manager, FrameCatalogue>;
    using icon_job = frame_tubiao_down_load;
    using new_job = frame_down_load;
    using listed_job = frame_youhuo_down_load;
    using panel_view = frame_down_load_view;
    // Catalogue item i's row with the given count and flag: insertFrame's result.
    int insertRow(const FrameCatalogue& dic, size_t i, const std::string& count, const std::string& flag);
    // The provisional row ("00") of catalogue item i.
    bool insertProvisional(const FrameCatalogue& dic, size_t i);
    static std::vector<std::string> piecesOf(const FrameCatalogue& dic, size_t i);

    const std::shared_ptr<beauty_frame_db> frame_db;
    // Guarded by the base's lock, as the maps are.
    std::weak_ptr<material_strip> frame_scrl;
    std::vector<std::string> _frame_down_load_array;
    std::optional<FrameCatalogue> _frame_down_load_xml_dic;
    std::shared_ptr<down_load_frame_xml_dic> frame_xml;
    material_store::TextMap allFlagMap_, idMap_;
    std::optional<material_store::TextMap> _bs_flag_dic;
    int _frame_type = 0;

    static constexpr material_pack_parts<frame_main_manager, FrameCatalogue, beauty_frame_db, down_load_frame_xml_dic>
        packParts{&frame_main_manager::_frame_down_load_array, &frame_main_manager::_frame_down_load_xml_dic,
                  &frame_main_manager::frame_scrl, &frame_main_manager::frame_db, &frame_main_manager::frame_xml,
                  &HttpOperator::translate_vexa_camera_frame_JSON, &frame_main_manager::reset_frame_scrl};
};
