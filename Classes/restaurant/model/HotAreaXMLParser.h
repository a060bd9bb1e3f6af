#pragma once
// Hot areas (business circles) of a city: "food_iphone/circle.php".
#include <memory>
#include <string>

#include "Classes/restaurant/model/CatalogueXMLParser.h"

class HotAreaXMLParser : public CatalogueReader<Area> {
public:
    static std::shared_ptr<HotAreaXMLParser> create();

    void getHotArea(const std::string& cityKey);
    // Only the top-ranked areas.
    void getTopHotArea(const std::string& cityKey);

    static std::string urlForHotAreas(const std::string& cityKey, bool topOnly);

protected:
    HotAreaXMLParser();
};
using HotAreaXMLParserPtr = std::shared_ptr<HotAreaXMLParser>;
