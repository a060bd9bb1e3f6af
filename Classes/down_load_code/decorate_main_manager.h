#pragma once
// A decoration pack's manager (smoke, words, cartoon, poster decorations, and the collage
// backgrounds): the frame manager's twin over the kind's table. What differs: rows carry no
// name and no id, an item in progress is not offered again, choosing a listed-only item with
// a strip shown also lowers the strip's badge, and the failure counter, shared by every
// decoration kind, is zeroed only by a strip rebuild.
//
// Threads and the lock as for frames.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Classes/HttpOperator/HttpOperator.h"
#include "Classes/down_load_code/database_manager/material_store.h"
#include "Classes/down_load_code/decorate_down_load.h"
#include "Classes/down_load_code/down_load_base_view.h"
#include "Classes/down_load_code/down_load_xml_base.h"
#include "Classes/down_load_code/material_strip.h"
#include "kit/ui/View.h"

class add_down_load_delegate;
class beauty_decorate_db;
class scroll_base_view_change_delegate;

class decorate_main_manager : public decorate_tubiao_down_load_delegate,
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
    static constexpr const char* kPanelClosed = "down_load_base_will_remove_from_superview";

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
    void down_load_base_will_remove_from_superview() override;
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

    const std::string& xmlLink() const { return _xml_url; }
    const std::string& tableClass() const { return tableClass_; }
    const std::string& baseUrl() const { return _base_url; }
    std::shared_ptr<add_down_load_delegate> host() const;
    std::string currentKey() const { return kNoDecoration; }
    std::optional<DecorateCatalogue> return_decorate_xml_dic() const;
    std::vector<std::string> pendingDownloads() const;
    material_store::TextMap flagMap() const;
    std::string err_msg() const;
    bool hasStrip() const;

private:
    decorate_main_manager(std::string xmlLink, std::weak_ptr<add_down_load_delegate> host, std::string tableClass,
                          std::string baseUrl);
    void refreshMaps();
    kit::ViewPtr buildStrip(material_strip_kind kind, const kit::Rect& frame,
                            std::weak_ptr<scroll_base_view_change_delegate> delegate, const std::string& key,
                            bool counted = true);
    std::shared_ptr<material_strip> strip() const;
    void removePending(const std::string& key);
    std::optional<std::string> firstPending() const;
    void markFirstPending();
    bool markDownloaded(const std::string& key);
    static std::optional<size_t> catalogueIndex(const DecorateCatalogue& dic, const std::string& key);
    std::shared_ptr<down_load_base_delegate> asDelegate();

    const std::string _xml_url;
    const std::string tableClass_;
    const std::string _base_url;
    const std::shared_ptr<beauty_decorate_db> decorate_db;
    mutable std::mutex mutex_;  // guards every field below
    std::weak_ptr<add_down_load_delegate> host_;
    std::weak_ptr<material_strip> decorate_scrl;
    std::vector<std::string> _decorate_down_load_array;
    std::optional<DecorateCatalogue> _decorate_down_load_xml_dic;
    std::shared_ptr<down_load_decorate_xml_dic> decorate_xml;
    material_store::PlaceMap posMap_;
    material_store::TextMap nameMap_, flagMap_, pushIdMap_;
    bool _show_special_type_flag = false;
    std::string err_msg_;
};
