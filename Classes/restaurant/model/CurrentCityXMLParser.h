#pragma once
// The city of a position: "food_iphone/getCityByGPS.php". The city's name comes from the
// element "address"; an element "name" in the entry is not read.
#include <memory>
#include <string>

#include "Classes/restaurant/model/CatalogueXMLParser.h"

class CurrentCityXMLParser : public CatalogueReader<City> {
public:
    static std::shared_ptr<CurrentCityXMLParser> create();

    // Coordinates as the caller formats them (the city list uses "%f"); each is escaped on
    // its own before it joins the query.
    void getCityWithLatitude(const std::string& latitude, const std::string& longitude);

    static std::string urlFor(const std::string& latitude, const std::string& longitude);

protected:
    CurrentCityXMLParser();
};
using CurrentCityXMLParserPtr = std::shared_ptr<CurrentCityXMLParser>;
