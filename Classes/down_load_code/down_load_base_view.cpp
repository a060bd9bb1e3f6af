#include "Classes/down_load_code/down_load_base_view.h"

#include "kit/graphics/Text.h"
#include "kit/ui/Button.h"
#include "kit/ui/Controls.h"
#include "kit/ui/Label.h"

down_load_base_view::down_load_base_view(const kit::Rect& frame, std::string title) : kit::View(frame), title_(std::move(title)) {
    setBackgroundColor(kit::Color::fromWords(248, 239, 212));
    setUserInteractionEnabled(true);
    titleLabel_ = kit::View::make<kit::Label>(kit::Rect(10, 10, frame.width() - 90, 30));
    titleLabel_->setText(title_);
    titleLabel_->setFont(kit::Font::boldSystemFont(17));
    titleLabel_->setBackgroundColor(kit::Color::clear());
    addSubview(titleLabel_);
    closeButton_ = kit::Button::withType(kit::ButtonType::Custom, kit::Rect(frame.width() - 70, 10, 60, 30));
    closeButton_->setTitle(kCloseTitle);
    closeButton_->setTitleColor(kit::Color::rgba(0.4, 0.4, 0.4));
    closeButton_->setFont(kit::Font::systemFont(15));
    addSubview(closeButton_);
}

std::shared_ptr<down_load_base_view> down_load_base_view::create(const kit::Rect& frame, std::string title) {
    auto panel = kit::View::make<down_load_base_view>(frame, std::move(title));
    std::weak_ptr<down_load_base_view> weak = panel;
    panel->closeButton_->addAction([weak] {
        if (auto p = weak.lock()) p->close();
    }, kit::ControlEvent::TouchUpInside);
    return panel;
}

std::shared_ptr<kit::ProgressView> down_load_base_view::return_progress_view_by_key(const std::string& key) {
    (void)key;
    return nullptr;
}

void down_load_base_view::close() {
    auto keep = self();
    if (auto d = delegate_.lock()) d->down_load_base_will_remove_from_superview();
    const bool wasShown = superview() != nullptr;
    removeFromSuperview();
    auto host = remove_delegate.lock();
    remove_delegate.reset();
    if (wasShown && host) host->down_load_base_view_removeFromSuperView();
}
