/*
 * Reads City records from the "city" entries of the city list feed, taking their "key" and "name"
 * elements. create() uses new because the constructor is protected.
 */
#include "Classes/restaurant/model/CityXMLParser.h"

CityXMLParser::CityXMLParser()
    : CatalogueReader<City>({"city", {{"key", &Location::key}, {"name", &Location::name}}, &makeRecord}) {}

std::shared_ptr<CityXMLParser> CityXMLParser::create() { return std::shared_ptr<CityXMLParser>(new CityXMLParser()); }

std::string CityXMLParser::urlForCityList() { return feedUrl("food_iphone/city.php"); }

void CityXMLParser::getCityList() { downloadAndParse(urlForCityList()); }
