#pragma once
// Pieces shared by the city list and the all-cities screen: the search bar, the rows and
// section headers, the table that reports a touch, and the saving of a chosen city.
#include <functional>
#include <memory>
#include <string>

#include "kit/ui/SearchBar.h"
#include "kit/ui/TableView.h"

namespace citylist {

// The table of the city screens: a touch on it or on one of its rows first tells `onTouch`
// (which ends the search bar's editing), then behaves as any table.
class CityTableView : public kit::TableView {
public:
    using kit::TableView::TableView;
    std::function<void()> onTouch;
    void touchesBegan(const kit::Touches& t, const kit::Event& e) override;
};

// The search bar 320 x 44 at the top of both screens.
std::shared_ptr<kit::SearchBar> makeSearchBar();

// A row showing one text (reuse identifier "s"; its label has tag 100).
kit::TableViewCellPtr makeCell(kit::TableView* table, const std::string& text);

// A section header: a view of `height` points with the title in a label at (20, labelY).
kit::ViewPtr makeHeader(const std::string& title, double height, double labelY);

// Saves the chosen city through the city service ("CurrentCity", [key, name]).
void saveChosenCity(const std::string& key, const std::string& name);

}  // namespace citylist
