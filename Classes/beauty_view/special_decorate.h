#pragma once
// The decoration tool's sticker picker of one kind: a paged grid of 65-point cells, three
// columns and four rows a page (five on the 4-inch screen). Slot 0 is the download button
// with its count badge, slot 1 the no-decoration cell, then the pack's items in the order
// the strip adds them. Chosen keys go to the strip's delegate, downloads to the pack
// manager. Placement is the base strip's: on the main thread only.
#include <memory>
#include <string>

#include "Classes/beauty_view/scroll_view_base.h"

class special_decorate : public decorate_scroll_view {
public:
    static constexpr const char* kDownloadPicture = "decorate_dynamic_download_logo.png";
    static constexpr double kCell = 65;

    using decorate_scroll_view::decorate_scroll_view;

    // initWithFrame:with_pos:with_name:with_flag:with_count:with_key:
    void initWithFrame(const PlaceMap& pos, const TextMap& name, const TextMap& flag, int count,
                       const std::string& key) override;
    std::string return_source_str() const override { return "beauty_noframe.png"; }
    std::string return_source_name() const override { return ""; }

    // The older download button with a square badge (nothing calls it).
    void add_decorate_upload(int count);
    // The item before or after the chosen one (nothing calls these).
    void decorate_change_left();
    void decorate_change_right();

    // Slots a page holds on this screen, and a slot's centre in points.
    static int slotsPerPage();
    static kit::Point slotCentre(int slot);

protected:
    void addCell(const std::string& name, const std::string& key, const std::string& flag,
                 kit::ImagePtr thumb) override;
    void add_upload(int count) override;

private:
    std::shared_ptr<kit::Button> makeButton(const kit::Rect& badge, double labelY, int count);
    void placed();
};
