/*
 * Builds the shared pieces of the two city screens. It styles the search bar, makes and reuses the
 * single-label rows, builds the section headers, and saves the chosen city through the
 * user-location service. CityTableView forwards each touch to onTouch before the normal table
 * handling, so a touch anywhere on the table ends search editing.
 */
#include "Classes/restaurant/CityScreens.h"

#include "Classes/widgets/UserLocationManager.h"
#include "VexaImage/face/ImageUtil.h"
#include "kit/foundation/Device.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"

namespace citylist {

namespace {

const kit::Color kGrey = kit::Color::fromWords(102, 102, 102);
const char* const kPlaceholder = "输入城市名或首字母查询";

// Compares the system version number against 7.0; the placeholder text depends on this.
bool isSeven() { return kit::Device::systemVersionNumber() >= 7.0; }

// Walks every subview at any depth, so buttons nested inside the search bar get the same
// background in both normal and highlighted states.
void styleButtons(kit::View& view, const kit::ImagePtr& image) {
    for (const auto& sub : view.subviews()) {
        if (auto button = std::dynamic_pointer_cast<kit::Button>(sub)) {
            button->setBackgroundImage(image, kit::ControlStates::Normal);
            button->setBackgroundImage(image, kit::ControlStates::Highlighted);
        }
        styleButtons(*sub, image);
    }
}

}  // namespace

void CityTableView::touchesBegan(const kit::Touches& t, const kit::Event& e) {
    if (onTouch) onTouch();
    // The base class still handles the touch, so row selection keeps working.
    kit::TableView::touchesBegan(t, e);
}

std::shared_ptr<kit::SearchBar> makeSearchBar() {
    auto bar = std::make_shared<kit::SearchBar>(kit::Rect(0, 0, 320, 44));
    // On 7.0 and later the placeholder is padded with 22 spaces after the text.
    bar->setPlaceholder(isSeven() ? std::string(kPlaceholder) + std::string(22, ' ') : std::string(kPlaceholder));
    const kit::Color colour = kit::Color::fromWords(245, 244, 232);
    bar->setBackgroundColor(colour);
    bar->setTintColor(colour);
    // The mask is 640 by 88, twice the bar's 320 by 44 points.
    bar->setBackgroundImage(ImageUtil::CreateMask(640, 88, colour));
    styleButtons(*bar, kit::Image::named("otherImage.png"));
    return bar;
}

kit::TableViewCellPtr makeCell(kit::TableView* table, const std::string& text) {
    // Cells are reused under "s"; a reused cell is expected to carry its label under tag 100.
    kit::TableViewCellPtr cell = table ? table->dequeueReusableCellWithIdentifier("s") : nullptr;
    kit::Label* label = cell ? dynamic_cast<kit::Label*>(cell->contentView().viewWithTag(100)) : nullptr;
    if (!cell) {
        cell = std::make_shared<kit::TableViewCell>(kit::TableViewCellStyle::Default, "s");
        cell->setBackgroundColor(kit::Color::clear());
        cell->setSelectionStyle(kit::TableViewCellSelectionStyle::Gray);
    }
    // A new cell, or a reused one without the tagged label, gets a fresh label. Each cell
    // therefore ends up with one label, which is re-texted on every call.
    if (!label) {
        auto made = std::make_shared<kit::Label>(kit::Rect(10, 0, 300, 44));
        made->setFont(kit::Font::boldSystemFont(16));
        made->setTextAlignment(kit::TextAlignment::Left);
        made->setTextColor(kGrey);
        made->setHighlightedTextColor(kit::Color::white());
        made->setBackgroundColor(kit::Color::clear());
        made->setTag(100);
        cell->contentView().addSubview(made);
        label = made.get();
    }
    // Only the text changes per row; the font, colours and frame set at creation are kept.
    label->setText(text);
    return cell;
}

kit::ViewPtr makeHeader(const std::string& title, double height, double labelY) {
    auto header = std::make_shared<kit::View>(kit::Rect(0, 0, 320, height));
    auto label = std::make_shared<kit::Label>(kit::Rect(20, labelY, 280, 20));
    label->setFont(kit::Font::boldSystemFont(18));
    label->setTextColor(kGrey);
    label->setBackgroundColor(kit::Color::clear());
    label->setText(title);
    header->addSubview(label);
    return header;
}

void saveChosenCity(const std::string& key, const std::string& name) {
    UserLocationManager::sharedInstance()->saveCurrentCity(key, name);
}

}  // namespace citylist
