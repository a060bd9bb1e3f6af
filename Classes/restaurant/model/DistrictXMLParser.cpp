/*
 * Reads District records from the "area" entries of area.php, filling key, name and next. The
 * districts of a city are asked for with cd alone, and the areas of a district with cd and lid,
 * each value escaped on its own.
 */
#include "Classes/restaurant/model/DistrictXMLParser.h"

#include "kit/foundation/Log.h"
#include "kit/net/UrlEncoding.h"

DistrictXMLParser::DistrictXMLParser()
    : CatalogueReader<District>(
          {"area", {{"key", &Location::key}, {"name", &Location::name}, {"next", &Location::next}}, &makeRecord}) {}

std::shared_ptr<DistrictXMLParser> DistrictXMLParser::create() {
    return std::shared_ptr<DistrictXMLParser>(new DistrictXMLParser());
}

std::string DistrictXMLParser::urlForDistricts(const std::string& cityKey) {
    return feedUrl("food_iphone/area.php?cd=" + kit::url::escapeValue(cityKey));
}

std::string DistrictXMLParser::urlForAreas(const std::string& cityKey, const std::string& districtKey) {
    return feedUrl("food_iphone/area.php?cd=" + kit::url::escapeValue(cityKey) +
                   "&lid=" + kit::url::escapeValue(districtKey));
}

void DistrictXMLParser::getDistrictList(const std::string& cityKey) { downloadAndParse(urlForDistricts(cityKey)); }

void DistrictXMLParser::getAreaList(const std::string& cityKey, const std::string& districtKey) {
    const std::string url = urlForAreas(cityKey, districtKey);
    kit::Log::debug("更多地域：" + url);
    downloadAndParse(url);
}

// Takes no keys: it downloads one fixed search query and reads it with the same area-entry format.
void DistrictXMLParser::start() {
    downloadAndParse(feedUrl("MobileAPI/FoodSearch/search.php?lid=101029001006003&cd=101029001&limit='0,10'"));
}
