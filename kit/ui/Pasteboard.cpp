/*
 * Stores items as maps from type to data. setData replaces all items with a single one,
 * dataForType returns the data of the first item that holds the type, and each setter raises
 * changeCount by one.
 */
#include "kit/ui/Pasteboard.h"

#include "kit/ui/Application.h"

namespace kit {

Pasteboard& Pasteboard::generalPasteboard() { return Application::shared().generalPasteboard(); }

void Pasteboard::setData(std::string data, const std::string& type) {
    items_.clear();
    items_.push_back(Item{{type, std::move(data)}});
    ++changeCount_;
}

std::optional<std::string> Pasteboard::dataForType(const std::string& type) const {
    for (const auto& item : items_) {
        if (auto it = item.find(type); it != item.end()) return it->second;
    }
    return std::nullopt;
}

void Pasteboard::setItems(std::vector<Item> items) {
    items_ = std::move(items);
    ++changeCount_;
}

}  // namespace kit
