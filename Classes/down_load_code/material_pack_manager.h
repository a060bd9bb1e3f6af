#pragma once
// What the frame and decoration pack managers do alike: hold the catalogue, queue jobs on
// the host and keep the pending list, the maps and the strip in step with the job results.
// The manager keeps its own pending list, catalogue, strip handle, table object and fetcher
// and names them to this base in `packParts`, with its catalogue read and its strip rebuild;
// it also names its job kinds (`icon_job`, `new_job`, `listed_job`, `panel_view`) and gives
// `insertProvisional` and `piecesOf`.
//
// Threads as for the managers. `mutex_` guards the maps, the host and the manager's fields
// named in `packParts`; no call leaves it held.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Classes/down_load_code/database_manager/material_store.h"
#include "Classes/down_load_code/down_load_base_view.h"
#include "Classes/down_load_code/down_load_xml_base.h"
#include "Classes/down_load_code/material_strip.h"

class HttpOperator;
class add_down_load_delegate;
class down_load_base;

template <class Manager, class Catalogue, class Table, class Fetcher>
struct material_pack_parts {
    std::vector<std::string> Manager::*pending;
    std::optional<Catalogue> Manager::*catalogue;
    std::weak_ptr<material_strip> Manager::*strip;
    std::shared_ptr<Table> const Manager::*table;
    std::shared_ptr<Fetcher> Manager::*fetcher;
    std::optional<Catalogue> (HttpOperator::*read)(const std::string& url);
    void (Manager::*rebuild)();
};

template <class Manager, class Catalogue>
class material_pack_manager : public virtual down_load_base_view_delegate {
public:
    static constexpr const char* kPanelClosed = "down_load_base_will_remove_from_superview";

    // The panel closes: posts kPanelClosed, with no object.
    void down_load_base_will_remove_from_superview() override;
    std::shared_ptr<add_down_load_delegate> host() const;
    const std::string& xmlLink() const { return _xml_url; }
    const std::string& baseUrl() const { return _base_url; }
    std::vector<std::string> pendingDownloads() const;
    material_store::TextMap flagMap() const;
    // The words of the last failed catalogue read.
    std::string err_msg() const;
    bool hasStrip() const;

protected:
    material_pack_manager(std::string xmlLink, std::weak_ptr<add_down_load_delegate> host, std::string baseUrl);
    ~material_pack_manager() override = default;

    struct held_item {
        Catalogue dic;
        size_t i;
    };

    std::shared_ptr<material_strip> strip() const;
    // Takes the table object's maps at once; `alsoLocked` runs under the same lock.
    void holdMaps(material_store::PlaceMap pos, material_store::TextMap names, material_store::TextMap flags,
                  material_store::TextMap pushIds, const std::function<void()>& alsoLocked = {});
    std::optional<Catalogue> catalogue() const;
    void holdCatalogue(const Catalogue& dic);
    static std::optional<size_t> catalogueIndex(const Catalogue& dic, const std::string& key);
    // The key's first place in the held catalogue.
    std::optional<held_item> catalogueItem(const std::string& key) const;
    bool isListed(const std::string& key) const;
    // The catalogue entries the flags have as listed only ("4") or not at all; a key listed
    // twice counts twice.
    static int offerCount(const Catalogue& dic, const material_store::TextMap& flags);

    void removePending(const std::string& key);
    std::optional<std::string> firstPending() const;
    // The strip shows the first pending key loading, on the main thread.
    void markFirstPending();

    // Reads the catalogue from `url`; on failure keeps the old one and the failure's words.
    std::optional<Catalogue> readCatalogue(const std::string& url);
    // Holds a catalogue just read, writes its places and queues an icon job for each item
    // the catalogue marks for listing (download type 1).
    void takeCatalogue(const Catalogue& dic);
    // The panel's chosen keys, in order: a key in the held catalogue whose provisional row
    // goes in gets its job, then `shown` runs with the strip, when one is shown. Without a
    // strip the host hands the panel's progress bars to the queued jobs (`tellHostEach`: also
    // after each one) and the result is false.
    using shown_step = std::function<void(material_strip& strip, const Catalogue& dic, size_t i, bool listed)>;
    bool queueChosenKeys(const std::vector<std::string>& keys, const shown_step& shown, bool tellHostEach);
    // A listed cell tapped on the strip: a worker job runs queueListedItem.
    void postListedItem(const std::string& key);
    // The first matching catalogue item whose provisional row goes in is queued; without
    // any catalogue the cell fails.
    void queueListedItem(const std::string& key);

    // Job results, after the table step; the strip part is a no-op without a strip.
    // A new item is ready, or failed and lost its row; true when that ended a series shown
    // on a strip (nothing pending).
    bool newItemEnded(const std::string& key, bool ready);
    // A listed item is ready, or back to listed only.
    void listedItemEnded(const std::string& key, bool ready);

    // Deleted rows leave the flag map; a shown strip is rebuilt.
    void forgetDeleted(const std::vector<std::string>& keys);
    // The shown strip is refilled from the maps with its count and the given selection.
    void reinitStrip(const std::string& key);
    static void showFailureAlert(const char* format, int count);

    // The panel's fetcher: a new one replaces (and detaches) the held one, then starts.
    template <class Fetcher>
    void startFetcher(const std::shared_ptr<Fetcher>& fetcher);
    void dropFetcher();
    // Shows a panel with the lists (the base URL is added) and the title, if any.
    void showPanel(down_load_base_view::Lists lists, const std::optional<std::string>& title);

    const std::string _xml_url;
    const std::string _base_url;
    mutable std::mutex mutex_;  // guards every field below and the manager's named fields
    std::weak_ptr<add_down_load_delegate> host_;
    material_store::PlaceMap posMap_;
    material_store::TextMap nameMap_, flagMap_, pushIdMap_;
    std::string err_msg_;

private:
    Manager& self() { return static_cast<Manager&>(*this); }
    const Manager& self() const { return static_cast<const Manager&>(*this); }
    std::shared_ptr<down_load_base_delegate> jobDelegate();
    // Queues the job with this manager as its delegate and makes the key pending; false
    // without a job or a host.
    bool queueJob(const std::shared_ptr<down_load_base>& job, const std::shared_ptr<add_down_load_delegate>& host,
                  const std::string& key);
    // A chosen item's job: the listed-item download for a listed key, else the new-item one.
    bool queueChosen(const Catalogue& dic, size_t i, bool listed, const std::shared_ptr<add_down_load_delegate>& host);
};

template <class Manager, class Catalogue>
template <class Fetcher>
void material_pack_manager<Manager, Catalogue>::startFetcher(const std::shared_ptr<Fetcher>& fetcher) {
    if (!fetcher) return;
    fetcher->setDelegate(std::static_pointer_cast<base_delegate>(self().shared_from_this()));
    {
        std::lock_guard lock(mutex_);
        auto& held = self().*Manager::packParts.fetcher;
        if (held) held->setDelegate({});
        held = fetcher;
    }
    fetcher->start();
}
