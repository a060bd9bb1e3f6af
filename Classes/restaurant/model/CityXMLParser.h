/*
 * Declares the city list reader, which is built only through create() and started by
 * getCityList(), which downloads the URL that urlForCityList() gives.
 */
#pragma once
// The city catalogue feed: "food_iphone/city.php".
#include <memory>

#include "Classes/restaurant/model/CatalogueXMLParser.h"

class CityXMLParser : public CatalogueReader<City> {
public:
    static std::shared_ptr<CityXMLParser> create();
    void getCityList();
    static std::string urlForCityList();

protected:
    CityXMLParser();
};
using CityXMLParserPtr = std::shared_ptr<CityXMLParser>;
