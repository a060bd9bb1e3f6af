/*
 * Builds the request URLs for a city's hot areas and hands them to the catalogue reader, which
 * turns each "circle" element into an Area with its key and name.
 */
#include "Classes/restaurant/model/HotAreaXMLParser.h"

#include "kit/net/UrlEncoding.h"

HotAreaXMLParser::HotAreaXMLParser()
    : CatalogueReader<Area>({"circle", {{"key", &Location::key}, {"name", &Location::name}}, &makeRecord}) {}

std::shared_ptr<HotAreaXMLParser> HotAreaXMLParser::create() {
    return std::shared_ptr<HotAreaXMLParser>(new HotAreaXMLParser());
}

// For example, cityKey "010" with topOnly gives feedUrl("food_iphone/circle.php?cd=010&rank=1");
// without topOnly the rank parameter is left off.
std::string HotAreaXMLParser::urlForHotAreas(const std::string& cityKey, bool topOnly) {
    return feedUrl("food_iphone/circle.php?cd=" + kit::url::escapeValue(cityKey) + (topOnly ? "&rank=1" : ""));
}

void HotAreaXMLParser::getHotArea(const std::string& cityKey) { downloadAndParse(urlForHotAreas(cityKey, false)); }

void HotAreaXMLParser::getTopHotArea(const std::string& cityKey) { downloadAndParse(urlForHotAreas(cityKey, true)); }
