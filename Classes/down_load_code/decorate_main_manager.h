#pragma once
// A decoration pack's manager (smoke, words, cartoon, poster decorations, and the collage
// backgrounds): the frame manager's twin over the kind's table. What differs: rows carry no
// name and no id, an item in progress is not offered again, choosing a listed-only item with
// a strip shown also lowers the strip's badge, and the failure counter, shared by every
// decoration kind, is zeroed only by a strip rebuild.
//
// Threads and the lock as for frames.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/HttpOperator/HttpOperator.h"
#include "Classes/down_load_code/database_manager/material_store.h"
#include "Classes/down_load_code/decorate_down_load.h"
#include "Classes/down_load_code/down_load_base_view.h"
#include "Classes/down_load_code/down_load_xml_base.h"
#include "Classes/down_load_code/material_pack_manager.h"
#include "Classes/down_load_code/material_strip.h"
#include "kit/ui/View.h"

class add_down_load_delegate;
class beauty_decorate_db;
class scroll_base_view_change_delegate;

class decorate_main_manager : public material_pack_manager<decorate_main_manager, DecorateCatalogue>,
                              public decorate_tubiao_down_load_delegate,
                              public decorate_sub_down_load_delegate,
                              public decorate_youhuo_down_load_delegate,
                              public decorate_power_down_load_delegate,
                              public down_load_decorate_xml_dic_delegate,
                              public decorate_show_down_load_view_delegate,
                              public decorate_down_load_delegate,
                              public std::enable_shared_from_this<decorate_main_manager> {
public:
    static constexpr const char* kNoDecoration = "beauty_SourcePicture.jpg";
    static constexpr const char* kFailureFormat = "有%d个下载失败";

    // init_with_download_xml_link:with_delegate:with_class:with_base_url: — `tableClass`
    // names the kind's table class ("beauty_decorate_smoke", ...); the host is not owned.
    static std::shared_ptr<decorate_main_manager> create(std::string xmlLink,
                                                         std::weak_ptr<add_down_load_delegate> host,
                                                         std::string tableClass, std::string baseUrl);
    ~decorate_main_manager() override;

    // The panel title of a table class; none for a class it does not know.
    static std::optional<std::string> getTitleTextFromDBObject(const std::string& tableClass);

    // --- catalogue (the calling thread)
    void down_load_by_xml();
    void down_load_xml(const std::string& url);
    void down_load_xml_by_url(const std::string& url);

    // --- strips (main thread)
    kit::ViewPtr init_special_decorate_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                              const std::string& key);
    kit::ViewPtr init_decorate_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate, const std::string& key,
                                      const std::string& cls);
    kit::ViewPtr init_decorate_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate, const std::string& key);
    // The collage background strip asked for without its source cell (afterwards a series
    // of downloads ends in a rebuild), and the one without its download-more cell.
    kit::ViewPtr init_decorate_no_source_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                                const std::string& key);
    kit::ViewPtr init_decorate_no_scroll(std::weak_ptr<scroll_base_view_change_delegate> delegate,
                                         const std::string& key);
    bool showsSpecialType() const;
    void reset_decorate_scrl();
    void clear_decorate_scroll_view();
    int return_download_able_count();

    // --- panel and downloads
    void show_decorate_down_load() override;
    void download_decorate_img_with_key(const std::string& key) override;
    void downloading_decorate_img_with_key(const std::string& key);
    void down_load_decorate(const std::vector<std::string>& keys) override;
    void delete_down_load_decorate(const std::vector<std::string>& keys) override;
    void down_load_decorate_xml_over(const std::optional<DecorateCatalogue>& dic, const std::vector<std::string>* thumb,
                                     const std::vector<std::string>* big_thumb) override;

    // --- job results (the host's worker)
    void down_load_decorate_tubiao_success(const std::string& key) override;
    void decorate_down_load_succece(const std::string& key) override;
    void decorate_down_load_fail(const std::string& key) override;
    void decorate_youhuo_down_load_succece(const std::string& key) override;
    void decorate_youhuo_down_load_fail(const std::string& key) override;
    void decorate_power_down_load_succece(const std::string& key) override;

    // The failures of every decoration kind since the last strip rebuild.
    static int failureCount();

    const std::string& tableClass() const { return tableClass_; }
    std::string currentKey() const { return kNoDecoration; }
    std::optional<DecorateCatalogue> return_decorate_xml_dic() const;

private:
    decorate_main_manager(std::string xmlLink, std::weak_ptr<add_down_load_delegate> host, std::string tableClass,
                          std::string baseUrl);
    void refreshMaps();
    kit::ViewPtr buildStrip(material_strip_kind kind, const kit::Rect& frame,
                            std::weak_ptr<scroll_base_view_change_delegate> delegate, const std::string& key,
                            bool counted = true);
    bool markDownloaded(const std::string& key);

    // What the shared steps ask of a manager.
    friend class material_pack_manager<decorate_main_manager, DecorateCatalogue>;
    using icon_job = decorate_tubiao_down_load;
    using new_job = decorate_down_load;
    using listed_job = decorate_youhuo_down_load;
    using panel_view = decorate_down_load_view;
    // The provisional row ("00") of catalogue item i.
    bool insertProvisional(const DecorateCatalogue& dic, size_t i);
    static std::vector<std::string> piecesOf(const DecorateCatalogue& dic, size_t i);

    const std::string tableClass_;
    const std::shared_ptr<beauty_decorate_db> decorate_db;
    // Guarded by the base's lock, as the maps are.
    std::weak_ptr<material_strip> decorate_scrl;
    std::vector<std::string> _decorate_down_load_array;
    std::optional<DecorateCatalogue> _decorate_down_load_xml_dic;
    std::shared_ptr<down_load_decorate_xml_dic> decorate_xml;
    bool _show_special_type_flag = false;

    static constexpr material_pack_parts<decorate_main_manager, DecorateCatalogue, beauty_decorate_db,
                                         down_load_decorate_xml_dic>
        packParts{&decorate_main_manager::_decorate_down_load_array,
                  &decorate_main_manager::_decorate_down_load_xml_dic,
                  &decorate_main_manager::decorate_scrl,
                  &decorate_main_manager::decorate_db,
                  &decorate_main_manager::decorate_xml,
                  &HttpOperator::translate_beauty_decorate_class_not_check_JSON,
                  &decorate_main_manager::reset_decorate_scrl};
};
