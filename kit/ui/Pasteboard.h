#pragma once
// A pasteboard: items of typed data ("public.png", "public.utf8-plain-text", ...). The
// general one lives on the application, so tests read what a screen copied.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class Pasteboard {
public:
    static constexpr const char* kTypeText = "public.utf8-plain-text";
    static constexpr const char* kTypePng = "public.png";

    // The application's general pasteboard.
    static Pasteboard& generalPasteboard();

    // Replaces every item with one item holding the data under the type.
    void setData(std::string data, const std::string& type);
    std::optional<std::string> dataForType(const std::string& type) const;
    void setString(std::string text) { setData(std::move(text), kTypeText); }
    std::optional<std::string> string() const { return dataForType(kTypeText); }
    // One map of type to data per item.
    using Item = std::map<std::string, std::string>;
    const std::vector<Item>& items() const { return items_; }
    void setItems(std::vector<Item> items);
    bool containsType(const std::string& type) const { return dataForType(type).has_value(); }
    // Grows by one on every change.
    int changeCount() const { return changeCount_; }

private:
    std::vector<Item> items_;
    int changeCount_ = 0;
};

}  // namespace kit
