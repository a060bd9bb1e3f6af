#pragma once
// The download panel of a material pack: a titled panel on the application frame with a
// close button. Its pack manager fills it with item tiles; in this form it shows none, so it
// has no progress bar for any item. When it leaves the screen it tells its remove delegate
// (the download host), once. It is the progress delegate of the items it shows. Main thread
// only, except the progress calls, which come on the download worker.
#include <memory>
#include <string>

#include "Classes/down_load_code/down_load_base.h"
#include "kit/ui/View.h"

namespace kit {
class Button;
class Label;
class ProgressView;
}  // namespace kit

class down_load_base_view;

// The host's side: the panel has left the screen.
class down_load_base_view_removeFromView {
public:
    virtual ~down_load_base_view_removeFromView() = default;
    virtual void down_load_base_view_removeFromSuperView() = 0;
};

// The manager's side of its panel.
class down_load_base_view_delegate {
public:
    virtual ~down_load_base_view_delegate() = default;
    // Every path by which the panel leaves the screen passes here first.
    virtual void down_load_base_will_remove_from_superview() {}
};

class down_load_base_view : public kit::View, public down_load_data_for_change_progress {
public:
    static constexpr const char* kCloseTitle = "关闭";

    down_load_base_view(const kit::Rect& frame, std::string title);
    // The close button is wired here (it needs the panel shared).
    static std::shared_ptr<down_load_base_view> create(const kit::Rect& frame, std::string title);

    const std::string& title() const { return title_; }
    void setRemove_delegate(std::weak_ptr<down_load_base_view_removeFromView> d) { remove_delegate = std::move(d); }
    std::shared_ptr<down_load_base_view_removeFromView> removeDelegate() const { return remove_delegate.lock(); }
    void setDelegate(std::weak_ptr<down_load_base_view_delegate> d) { delegate_ = std::move(d); }

    // The bar of the item's tile by main file name; none when the panel has no such tile.
    virtual std::shared_ptr<kit::ProgressView> return_progress_view_by_key(const std::string& key);

    // The close button: the manager hears it, the panel leaves, the remove delegate is told.
    void close();
    const std::shared_ptr<kit::Button>& closeButton() const { return closeButton_; }

private:
    std::string title_;
    std::shared_ptr<kit::Label> titleLabel_;
    std::shared_ptr<kit::Button> closeButton_;
    std::weak_ptr<down_load_base_view_removeFromView> remove_delegate;
    std::weak_ptr<down_load_base_view_delegate> delegate_;
};
